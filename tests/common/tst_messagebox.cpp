/*
 * Tests messagebox::show and messagebox::confirm without a user. A ModalScript from the test
 * support stands in for each modal dialog's run: it passes the QDialog to a callback, and the
 * callback inspects the dialog and returns a result code as if a button had been pressed. The
 * script also records what was shown (class name, title, text and icon). Data-driven slots then
 * compare that record, the button captions, the default and escape buttons, and the returned
 * Button or Answer with each row.
 */
#include "common/MessageBox.h"
#include "support/TestSupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using messagebox::Answer;
using messagebox::Button;
using messagebox::Buttons;
using messagebox::Icon;
using testsupport::ModalScript;

// QTest::addColumn and QFETCH can carry these enum types as column values only after they are
// declared as metatypes.
Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(Buttons)
Q_DECLARE_METATYPE(Icon)
Q_DECLARE_METATYPE(Answer)

namespace {

// The buttons of a box as the user sees them: caption, and whether it is
// the default and the escape button.
struct Seen {
    QStringList captions;
    QString defaultCaption;
    QString escapeCaption;
};

Seen look(QMessageBox &box)
{
    Seen seen;
    for (QAbstractButton *b : box.buttons())
        seen.captions.append(b->text());
    // Sorting makes the comparison ignore the order in which the box lists its buttons. The
    // expected lists in the data rows are sorted the same way.
    seen.captions.sort();
    // A box with no default or escape button gives an empty caption here instead of dereferencing
    // a null pointer.
    seen.defaultCaption = box.defaultButton() ? box.defaultButton()->text() : QString();
    seen.escapeCaption = box.escapeButton() ? box.escapeButton()->text() : QString();
    return seen;
}

}   // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    // The box is a real QMessageBox with the title, text and icon asked for,
    // the program's captions on its question buttons, and the default and
    // escape buttons set.
    void showsTheBoxAskedFor_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Button>("defaultButton");
        QTest::addColumn<Icon>("icon");
        // The expected Qt icon is stored as an int, and the recorded icon is cast to int before
        // the two are compared.
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("defaultCaption");
        QTest::addColumn<QString>("escapeCaption");
        const QString yes = QStringLiteral("はい(&Y)");
        const QString no = QStringLiteral("いいえ(&N)");
        const QString cancel = QStringLiteral("キャンセル");
        QStringList three{yes, no, cancel};
        // Sorted to match look(), which sorts the captions it reads from the box.
        three.sort();
        QStringList two{yes, no};
        two.sort();
        QTest::newRow("yes, no, cancel; yes first") << Buttons::YesNoCancel << Button::Yes << Icon::Question
                                                    << int(QMessageBox::Question) << three << yes << cancel;
        QTest::newRow("yes, no, cancel; no first") << Buttons::YesNoCancel << Button::No << Icon::Question
                                                   << int(QMessageBox::Question) << three << no << cancel;
        // The escape button is the last button of the set: Cancel in a three-button box, No in a
        // yes/no box, and OK when it stands alone.
        QTest::newRow("yes, no") << Buttons::YesNo << Button::Yes << Icon::Warning << int(QMessageBox::Warning) << two
                                 << yes << no;
        // Icon::Error is expected to become QMessageBox::Critical, and Icon::None to become
        // QMessageBox::NoIcon.
        QTest::newRow("error") << Buttons::Ok << Button::Ok << Icon::Error << int(QMessageBox::Critical)
                               << QStringList{QStringLiteral("OK")} << QStringLiteral("OK") << QStringLiteral("OK");
        QTest::newRow("plain") << Buttons::Ok << Button::Ok << Icon::None << int(QMessageBox::NoIcon)
                               << QStringList{QStringLiteral("OK")} << QStringLiteral("OK") << QStringLiteral("OK");
    }
    void showsTheBoxAskedFor()
    {
        QFETCH(Buttons, buttons);
        QFETCH(Button, defaultButton);
        QFETCH(Icon, icon);
        QFETCH(int, qtIcon);
        QFETCH(QStringList, captions);
        QFETCH(QString, defaultCaption);
        QFETCH(QString, escapeCaption);
        Seen seen;
        QWidget parent;
        QWidget *parentSeen = nullptr;
        ModalScript script([&](QDialog &d) {
            // The cast assumes the dialog is a QMessageBox; the className check after show()
            // confirms it.
            auto &box = static_cast<QMessageBox &>(d);
            seen = look(box);
            parentSeen = box.parentWidget();
            // This slot checks only what was shown, so any accepted code does as the answer.
            return int(QMessageBox::Ok);
        });
        messagebox::show(&parent, {QStringLiteral("題"), QStringLiteral("本文"), icon, buttons, defaultButton});
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].className, QStringLiteral("QMessageBox"));
        QCOMPARE(script.shown()[0].title, QStringLiteral("題"));
        QCOMPARE(script.shown()[0].text, QStringLiteral("本文"));
        QCOMPARE(int(script.shown()[0].icon), qtIcon);
        // The box must be parented to the widget that was passed to show().
        QCOMPARE(parentSeen, &parent);
        QCOMPARE(seen.captions, captions);
        QCOMPARE(seen.defaultCaption, defaultCaption);
        QCOMPARE(seen.escapeCaption, escapeCaption);
    }

    // The button pressed comes back; Escape, closing the box and anything
    // else count as its last button.
    void returnsTheButtonPressed_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<Button>("expected");
        QTest::newRow("yes") << Buttons::YesNoCancel << int(QMessageBox::Yes) << Button::Yes;
        QTest::newRow("no") << Buttons::YesNoCancel << int(QMessageBox::No) << Button::No;
        QTest::newRow("cancel") << Buttons::YesNoCancel << int(QMessageBox::Cancel) << Button::Cancel;
        // QDialog::Rejected stands for Escape or closing the box, and it maps to the box's last
        // button: Cancel here, No in the next row, and OK for an OK-only box.
        QTest::newRow("closed, with cancel") << Buttons::YesNoCancel << int(QDialog::Rejected) << Button::Cancel;
        QTest::newRow("closed, without cancel") << Buttons::YesNo << int(QDialog::Rejected) << Button::No;
        QTest::newRow("yes of two") << Buttons::YesNo << int(QMessageBox::Yes) << Button::Yes;
        QTest::newRow("OK") << Buttons::Ok << int(QMessageBox::Ok) << Button::Ok;
        QTest::newRow("OK box closed") << Buttons::Ok << int(QDialog::Rejected) << Button::Ok;
    }
    void returnsTheButtonPressed()
    {
        QFETCH(Buttons, buttons);
        QFETCH(int, pressed);
        QFETCH(Button, expected);
        ModalScript script([pressed](QDialog &) { return pressed; });
        // The default button must be one of the box's buttons, so an OK-only box gets Ok and every
        // other box gets Yes.
        const Button got = messagebox::show(nullptr, {QString(), QStringLiteral("?"), Icon::None, buttons,
                                                      buttons == Buttons::Ok ? Button::Ok : Button::Yes});
        QCOMPARE(got, expected);
    }

    // The program's question: "確認", the question icon, and the answer.
    void confirmAsksTheProgramsQuestion_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Answer>("defaultAnswer");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<Answer>("expected");
        QTest::addColumn<QString>("defaultCaption");
        QTest::newRow("yes") << Buttons::YesNoCancel << Answer::Yes << int(QMessageBox::Yes) << Answer::Yes
                             << QStringLiteral("はい(&Y)");
        QTest::newRow("no, no first") << Buttons::YesNoCancel << Answer::No << int(QMessageBox::No) << Answer::No
                                      << QStringLiteral("いいえ(&N)");
        // Closing a confirm box gives Answer::Cancel when Cancel is offered and Answer::No when it
        // is not.
        QTest::newRow("closed") << Buttons::YesNoCancel << Answer::Yes << int(QDialog::Rejected) << Answer::Cancel
                                << QStringLiteral("はい(&Y)");
        QTest::newRow("closed, without cancel") << Buttons::YesNo << Answer::Yes << int(QDialog::Rejected) << Answer::No
                                                << QStringLiteral("はい(&Y)");
    }
    void confirmAsksTheProgramsQuestion()
    {
        QFETCH(Buttons, buttons);
        QFETCH(Answer, defaultAnswer);
        QFETCH(int, pressed);
        QFETCH(Answer, expected);
        QFETCH(QString, defaultCaption);
        QString defaultSeen;
        // The callback captures by reference, so defaultSeen is filled in while the box is still
        // up and can be compared after confirm() returns.
        ModalScript script([&](QDialog &d) {
            defaultSeen = look(static_cast<QMessageBox &>(d)).defaultCaption;
            return pressed;
        });
        QCOMPARE(messagebox::confirm(nullptr, QStringLiteral("保存しますか？"), buttons, defaultAnswer), expected);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, QStringLiteral("確認"));
        QCOMPARE(script.shown()[0].text, QStringLiteral("保存しますか？"));
        // confirm() takes no icon or title argument, yet the box must always carry the question
        // icon and the fixed title.
        QCOMPARE(script.shown()[0].icon, QMessageBox::Question);
        QCOMPARE(defaultSeen, defaultCaption);
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
