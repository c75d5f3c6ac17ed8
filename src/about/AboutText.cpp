#include "about/AboutText.h"

#include <QStringList>

namespace abouttext {

QUrl makerUrl()
{
    const QUrl url(QString::fromUtf8(VELKAN_MAKER_URL), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

QString makerSite()
{
    return QString::fromUtf8(VELKAN_MAKER_SITE);
}

QString makerMail()
{
    return QString::fromUtf8(VELKAN_MAKER_MAIL);
}

QString aboutText()
{
    const QStringList lines = {
        QStringLiteral("【このソフトについて】"),
        QStringLiteral("このたびは「Velkan」をダウンロードしていただき、ありがとうございます。"),
        QStringLiteral("Velkanは、ほかのどのウィンドウよりも手前にメモを表示したまま"),
        QStringLiteral("作業できるので、仕事や調べものの合間にちょっとしたメモを取るのに"),
        QStringLiteral("向いています。ウィンドウは半透明にもできます。"),
        QStringLiteral("選択した文字列のWeb検索、改行の削除、検索、置換、先頭行・末尾への移動、"),
        QStringLiteral("日付・時刻・引用符・スペースの挿入、選択範囲だけの印刷、行頭文字の挿入、"),
        QStringLiteral("選択範囲を括弧で囲む機能など、日本語の文章作りに便利な機能をそろえました。"),
        QStringLiteral("Linuxのデスクトップで動く、プレーンテキストのメモ帳です。"),
        QStringLiteral("皆さまのお役に立てれば幸いです。"),
        QStringLiteral("雑誌などへの掲載をご希望の方は、最後に記載したメールアドレスまで"),
        QStringLiteral("ご連絡ください。"),
        QString(),
        QStringLiteral("\u3000【\u3000主\u3000な\u3000特\u3000徴\u3000】"),
        QString(),
        QStringLiteral("①選択した文字列を右クリックメニューまたは「Google」ボタンで"),
        QStringLiteral("\u3000Web検索できます。下の入力欄に書いた語句も検索できます。"),
        QString(),
        QStringLiteral("②全行または選択した行の行頭に、引用符「＞」やスペースを挿入できます。"),
        QStringLiteral("\u3000行数がとても多いときは、終わるまで少し時間がかかります。"),
        QString(),
        QStringLiteral("③ウィンドウの幅に合わせた長さの区切り線を挿入できます（Ctrl+L）。"),
        QString(),
        QStringLiteral("④空白行の削除（Ctrl+K）と行中の空白の削除（Ctrl+P）ができます。"),
        QStringLiteral("\u3000選択範囲だけを対象にすることもできます。"),
        QString(),
        QStringLiteral("⑤スライダーと「非透明／半透明」ボタンでウィンドウを半透明にできます。"),
        QString(),
        QStringLiteral("⑥「最前面表示／通常表示」ボタンまたはメニューで、ほかのウィンドウの"),
        QStringLiteral("\u3000手前に表示するかどうかを切り替えられます。"),
        QString(),
        QStringLiteral("⑦背景色、文字の色、フォントとフォントサイズを変えられます。"),
        QString(),
        QStringLiteral("⑧設定はプログラムと同じフォルダの「Velkan2018.ini」に保存されます。"),
        QStringLiteral("\u3000そのフォルダに書き込めないときは ~/.config/Velkan2018/ に保存します。"),
        QString(),
        QStringLiteral("⑨テキストファイルをウィンドウにドラッグ＆ドロップして開けます。"),
        QString(),
        QStringLiteral("⑩選択した範囲の行だけを印刷できます。"),
        QString(),
        QStringLiteral("⑪フォントサイズをショートカットで変えられます"),
        QStringLiteral("\u3000（拡大 Ctrl+Shift+B、縮小 Ctrl+Shift+S）。"),
        QString(),
        QStringLiteral("⑫選択した文字列を【】「」『』[ ]（ ）で囲めます。"),
        QString(),
        QStringLiteral("⑬右クリックメニューから、Web検索、選択したURLを開く、改行の挿入、"),
        QStringLiteral("\u3000選択文字列の削除ができます。"),
        QString(),
        QStringLiteral("⑭カレンダーから日付を入力できます。ドラッグで期間を選んで"),
        QStringLiteral("\u3000「期間を挿入」を押すと「2018/08/01～2018/08/18」のように入ります。"),
        QString(),
        QStringLiteral("＜バージョンアップ履歴＞"),
        QStringLiteral("ver1.10\u3000Linux版として最初のリリース。"),
        QStringLiteral("\u3000Qt 6で作り直し、X11のデスクトップで最前面表示と半透明に対応しました。"),
        QStringLiteral("\u3000UTF-8とShift_JIS（CP932）のテキストファイルを読み書きできます。"),
        QStringLiteral("\u3000保存は一時ファイルを経由し、失敗しても元のファイルを壊しません。"),
        QStringLiteral("\u3000カレンダーは今日の日付で開きます。"),
        QStringLiteral("\u3000"),
        makerUrl().isEmpty() ? QString::fromUtf8(VELKAN_MAKER_URL) : makerUrl().toString(),
        makerSite(),
        makerMail(),
        QString(),
        QStringLiteral("【新しい機能のご要望は上記のアドレスまでお寄せください。"),
        QStringLiteral("\u3000ご提案として承りますが、必ず実現するお約束はできませんので"),
        QStringLiteral("\u3000あらかじめご了承ください。】"),
    };
    return lines.join(u'\n');
}

} // namespace abouttext
