/*
 * Builds the text of the about box as one string, joined from fixed Japanese lines and three maker
 * strings taken from build-time macros. makerUrl parses its macro strictly and keeps it only when
 * it has a host and an http or https scheme. aboutText shows that parsed URL when it passes and
 * the raw macro text when it does not. The site and mail strings go in as they are, with no check.
 */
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
    // Converts the macro's UTF-8 bytes as they are; nothing checks them, unlike makerUrl.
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
        QStringLiteral("このたびは「Velkan」をダウンロードして"),
        QStringLiteral("いただき、ありがとうございます。"),
        QStringLiteral("Velkanは、ほかのどのウィンドウよりも手前に"),
        QStringLiteral("メモを表示したまま作業できるので、仕事や"),
        QStringLiteral("調べものの合間のちょっとしたメモに向いて"),
        QStringLiteral("います。ウィンドウは半透明にもできます。"),
        QStringLiteral("選択文字列のWeb検索、改行の削除、検索、置換、"),
        QStringLiteral("先頭行・末尾への移動、日付・時刻・引用符・"),
        QStringLiteral("スペースの挿入、選択範囲だけの印刷、行頭文字、"),
        QStringLiteral("選択範囲を括弧で囲む機能などをそろえました。"),
        QStringLiteral("皆さまのお役に立てれば幸いです。"),
        QStringLiteral("雑誌などへの掲載をご希望の方は、最後に記載"),
        QStringLiteral("したメールアドレスまでご連絡ください。"),
        QString(),
        QStringLiteral("\u3000【\u3000主\u3000な\u3000特\u3000徴\u3000】"),
        QString(),
        QStringLiteral("①選択した文字列を右クリックメニューまたは"),
        QStringLiteral("\u3000「Google」ボタンでWeb検索できます。"),
        QStringLiteral("\u3000下の入力欄に書いた語句も検索できます。"),
        QString(),
        QStringLiteral("②全行または選択した行の行頭に、引用符「＞」"),
        QStringLiteral("\u3000やスペースを挿入できます。行数がとても"),
        QStringLiteral("\u3000多いときは、終わるまで少し時間がかかります。"),
        QString(),
        QStringLiteral("③ウィンドウの幅に合わせた長さの区切り線を"),
        QStringLiteral("\u3000挿入できます（Ctrl+L）。"),
        QString(),
        QStringLiteral("④空白行の削除（Ctrl+K）と行中の空白の削除"),
        QStringLiteral("\u3000（Ctrl+P）ができます。選択範囲だけを対象"),
        QStringLiteral("\u3000にすることもできます。"),
        QString(),
        QStringLiteral("⑤スライダーと「非透明／半透明」ボタンで"),
        QStringLiteral("\u3000ウィンドウを半透明にできます。"),
        QString(),
        QStringLiteral("⑥ボタンまたはメニューで、ほかのウィンドウ"),
        QStringLiteral("\u3000の手前に表示するかどうかを切り替えられます。"),
        QString(),
        QStringLiteral("⑦背景色、文字の色、フォントとフォントサイズ"),
        QStringLiteral("\u3000を変えられます。"),
        QString(),
        QStringLiteral("⑧設定はプログラムと同じフォルダの"),
        QStringLiteral("\u3000「Velkan2018.ini」に保存されます。そこに"),
        QStringLiteral("\u3000書き込めないときは ~/.config/Velkan2018/"),
        QStringLiteral("\u3000に保存します。"),
        QString(),
        QStringLiteral("⑨テキストファイルをウィンドウにドラッグ＆"),
        QStringLiteral("\u3000ドロップして開けます。"),
        QString(),
        QStringLiteral("⑩選択した範囲の行だけを印刷できます。"),
        QString(),
        QStringLiteral("⑪フォントサイズをショートカットで変えられます"),
        QStringLiteral("\u3000（拡大 Ctrl+Shift+B、縮小 Ctrl+Shift+S）。"),
        QString(),
        QStringLiteral("⑫選択した文字列を【】「」『』[ ]（ ）で"),
        QStringLiteral("\u3000囲めます。"),
        QString(),
        QStringLiteral("⑬右クリックメニューから、Web検索、選択した"),
        QStringLiteral("\u3000URLを開く、改行の挿入、選択文字列の削除が"),
        QStringLiteral("\u3000できます。"),
        QString(),
        QStringLiteral("⑭カレンダーから日付を入力できます。ドラッグ"),
        QStringLiteral("\u3000で期間を選んで「期間を挿入」を押すと"),
        QStringLiteral("\u3000「2018/08/01～2018/08/18」のように入ります。"),
        QString(),
        QStringLiteral("＜バージョンアップ履歴＞"),
        QStringLiteral("ver1.10\u3000Linux版として最初のリリース。"),
        QStringLiteral("\u3000Qt 6で作り直し、X11のデスクトップで"),
        QStringLiteral("\u3000最前面表示と半透明に対応しました。"),
        QStringLiteral("\u3000UTF-8とShift_JIS（CP932）のテキスト"),
        QStringLiteral("\u3000ファイルを読み書きできます。"),
        QStringLiteral("\u3000保存は一時ファイルを経由し、失敗しても"),
        QStringLiteral("\u3000元のファイルを壊しません。"),
        QStringLiteral("\u3000カレンダーは今日の日付で開きます。"),
        QStringLiteral("\u3000"),
        makerUrl().isEmpty() ? QString::fromUtf8(VELKAN_MAKER_URL) : makerUrl().toString(),
        makerSite(),
        makerMail(),
        QString(),
        QStringLiteral("【新しい機能のご要望は上記のアドレスまで"),
        QStringLiteral("\u3000お寄せください。ご提案として承りますが、"),
        QStringLiteral("\u3000必ず実現するお約束はできません。】"),
    };
    // Joining with '\n' puts no newline after the last line. Each empty entry adds one more
    // newline, which leaves an empty line between its neighbours.
    return lines.join(u'\n');
}

}   // namespace abouttext
