#pragma once

#include <QString>

class QWidget;

// The program's question box: titled "確認", with はい / いいえ and, when
// asked for, キャンセル. Closing the box counts as キャンセル (as いいえ
// when there is no キャンセル).
namespace confirmbox {

enum class Answer { Yes, No, Cancel };

Answer ask(QWidget *parent, const QString &text, Answer defaultAnswer = Answer::Yes, bool withCancel = true);

} // namespace confirmbox
