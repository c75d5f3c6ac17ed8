/*
 * Drives the main window's document commands (open, drop, reload, new, save, save as, exit and
 * close) through scripted modal dialogs, then checks the memo text, caption, modified flag,
 * detected encoding and bytes on disk. An Answers object queues one Step per dialog the test
 * expects, and each Step returns the result a user would give; chooser steps point a file dialog
 * at a path. The data-driven slots pair a _data function that builds rows with a test of the same
 * name that fetches them. Most tests write fresh input files through file() into a temporary
 * folder made once per run. Background loading is forced with setBackgroundLoadFrom and awaited
 * with qWaitFor for up to kLoadWaitMs.
 */
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/FailureBoundary.h"
#include "common/NativePath.h"
#include "document/DocumentController.h"
#include "document/TextEncoding.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::parts;

using testsupport::makeWindow;
using testsupport::ModalScript;
using testsupport::readFile;
using testsupport::writeFile;
using textencoding::Encoding;

// How long a test waits for a load in the background: long enough for the
// sanitizer build on a busy machine.
constexpr int kLoadWaitMs = 60'000;

// Lets Encoding values sit in QTest data columns and come back through QFETCH; addColumn<Encoding>
// needs the type registered as a metatype.
Q_DECLARE_METATYPE(Encoding)

namespace {

// Counts the paintings of a widget that happen while a condition holds.
class PaintCounter : public QObject {
public:
    // The filter is installed on the widget, so every event for it passes through eventFilter
    // first; the condition is evaluated at each paint, not once here.
    PaintCounter(QWidget *widget, std::function<bool()> condition)
        : m_condition(std::move(condition))
    {
        widget->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    // Returning false passes every event on to the widget, so counting never changes what gets
    // drawn.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_condition())
            ++m_count;
        return false;
    }

private:
    // Read at each Paint event; in backgroundLoad it returns the loading flag, so only paints
    // during a load are counted.
    std::function<bool()> m_condition;
    // Starts at zero and only grows.
    int m_count = 0;
};

// The exact save prompt text; Answers counts message boxes with this text to tell save prompts
// apart from error and other boxes.
const QString kSavePrompt = QStringLiteral("変更されています。保存しますか？");

// Builds the system's message for an errno value through strerror and the local 8-bit codec, so
// expected error texts match whatever locale the test runs under.
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file of japanese/, made by japanese/make-files.sh.
QByteArray japaneseFile(const char *name)
{
    // QFINDTESTDATA yields an empty path when it finds nothing; that case and an unopenable file
    // stop the whole run with qFatal instead of feeding empty bytes into a data row.
    const QString path = QFINDTESTDATA(QStringLiteral("japanese/") + QLatin1String(name));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        qFatal("test file japanese/%s is missing", name);
    return file.readAll();
}

// Writes each UTF-16 code unit as two bytes in the chosen order with no byte order mark; because
// it walks QChars, a lone surrogate goes out as is, which the unpaired-surrogate rows need.
// Example: "a" (0x0061) gives 61 00 little-endian and 00 61 big-endian.
QByteArray utf16(QStringView text, bool littleEndian)
{
    QByteArray out;
    for (QChar c : text) {
        // High and low byte of the 16-bit code unit.
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        out.append(littleEndian ? lo : hi);
        out.append(littleEndian ? hi : lo);
    }
    return out;
}

// Answers the modal dialogs in order, one step each, as a user would.
using Step = std::function<int(QDialog &)>;

// The step accepts a file dialog with path selected; any other dialog gets Rejected, so a chooser
// that meets a message box cancels it instead of answering.
Step choose(const QString &path)
{
    return [path](QDialog &d) {
        auto *dialog = qobject_cast<QFileDialog *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        // As a user types the name: from a folder that exists, whichever
        // one the dialog happened to start in.
        QString folder = QFileInfo(path).absolutePath();
        // Climbs to the nearest ancestor that exists, so a path inside a missing folder (the
        // save-failure rows) can still be selected in a dialog that needs a real start folder.
        while (!QFileInfo(folder).isDir())
            folder = QFileInfo(folder).absolutePath();
        dialog->setDirectory(folder);
        dialog->selectFile(path);
        return int(QDialog::Accepted);
    };
}

// A step for a message box: the button value is returned as the dialog's result, whatever box is
// shown.
Step press(QMessageBox::StandardButton button)
{
    return [button](QDialog &) { return int(button); };
}

// Rejected for any dialog, the same result a Cancel or the close button gives.
Step cancelDialog()
{
    return [](QDialog &) { return int(QDialog::Rejected); };
}

}   // namespace

// Needed for the QList<Step> columns of closeSequence_data and replacingUnsavedText_data.
Q_DECLARE_METATYPE(Step)

namespace {

// Records every modal dialog shown while it lives and answers each with the next queued step. With
// the queue empty, message boxes get Ok and any other dialog Rejected, so an unexpected dialog
// never blocks a test. The lambda captures this, so the object must stay where it was built while
// dialogs can appear.
class Answers {
public:
    // m_script is declared last, so m_steps and m_fileDialogs are already built when its lambda is
    // created and can be handed a dialog.
    explicit Answers(QList<Step> steps = {})
        : m_steps(std::move(steps)), m_script([this](QDialog &d) {
              // The accept mode of each file dialog is logged before its step runs, so tests can
              // count dialogs and tell an open dialog from a save dialog.
              if (auto *f = qobject_cast<QFileDialog *>(&d))
                  m_fileDialogs.append(f->acceptMode());
              // Steps are used strictly in order, one per dialog; a step written for the wrong
              // kind of dialog answers it anyway.
              if (!m_steps.isEmpty())
                  return m_steps.takeFirst()(d);
              return qobject_cast<QMessageBox *>(&d) ? int(QMessageBox::Ok) : int(QDialog::Rejected);
          })
    {
    }
    // True once every queued step was consumed, i.e. at least as many dialogs came as were
    // scripted.
    bool allUsed() const { return m_steps.isEmpty(); }
    // Exact match against every text the script recorded, so a prompt with extra words is not
    // counted.
    int count(const QString &text) const { return int(m_script.texts().count(text)); }
    int savePrompts() const { return count(kSavePrompt); }
    // What the message boxes said (file dialogs say nothing).
    QStringList texts() const
    {
        QStringList out;
        // Compares the exact class name, so only plain QMessageBox dialogs are listed.
        for (const testsupport::ShownDialog &d : m_script.shown()) {
            if (d.className == QLatin1String("QMessageBox"))
                out.append(d.text);
        }
        return out;
    }
    const QList<QFileDialog::AcceptMode> &fileDialogs() const { return m_fileDialogs; }

private:
    // Consumed front to back, one per dialog shown.
    QList<Step> m_steps;
    // Accept mode of each file dialog, in the order the dialogs appeared.
    QList<QFileDialog::AcceptMode> m_fileDialogs;
    ModalScript m_script;
};

// Puts an empty selection at the end of the text and replaces it, so the text is appended as
// typing would add it; the tests rely on this setting the modified flag.
void edit(MainWindow &window, const QString &text)
{
    parts(window).memo.setSelectionStart(parts(window).memo.textLength());
    parts(window).memo.replaceSelection(text);
}

// A drag from the desktop's file manager, dropped on a widget of the window
// the way the window system delivers it.
void dropOn(QWidget *target, const QList<QUrl> &urls)
{
    // The URL list and a newline-joined text copy go into the same MIME data, so the target has to
    // prefer the files over pasting their names.
    QMimeData data;
    data.setUrls(urls);
    QStringList asText;
    for (const QUrl &u : urls)
        asText << u.toString();
    data.setText(asText.join(u'\n'));
    const QPoint at(10, 10);
    // Enter and drop are delivered synchronously at the same fixed point inside the widget;
    // processEvents then runs any work the drop queued before the caller checks results.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
}

}   // namespace

// QTest runs each private slot as a test in declaration order, feeding it the rows of the slot
// with the same name plus _data. Every file made during the run lives in m_dir, which is removed
// with the object.
class TestDocuments : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Makes file() names unique across the run: f1.txt, f2.txt and so on.
    int m_file = 0;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A fresh file for each use.
    QString file(const QByteArray &bytes, const QString &suffix = QStringLiteral(".txt"))
    {
        // Example: the third call with the default suffix writes f3.txt in the temporary folder
        // and returns its full path.
        const QString p = path(QStringLiteral("f%1%2").arg(++m_file).arg(suffix));
        writeFile(p, bytes);
        return p;
    }

    // A window whose memo shows a saved document, then an edit.
    std::unique_ptr<MainWindow> editedDocument(const QString &p)
    {
        // A command-line load leaves the memo modified (see commandLineFile), so the flag is
        // cleared before the edit; the only pending change is then the appended " edited".
        auto window = makeWindow({p});
        parts(*window).memo.setModified(false);
        edit(*window, QStringLiteral(" edited"));
        return window;
    }

private slots:
    // Runs once before every test; a temporary folder that cannot be created fails the run here
    // instead of in each test.
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Velkan2018"));
        QVERIFY(m_dir.isValid());
    }

    // Every kind of file comes back byte for byte when opened and saved
    // without an edit, apart from its line breaks, which become CR LF.
    void roundTripWithoutAnEdit_data()
    {
        // file is written to disk, saved is what Save must leave there, shown is the memo text and
        // encoding is what the load must detect.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("shown");   // null: not compared
        QTest::addColumn<Encoding>("encoding");
        // A null QString marks rows whose memo text is not compared; QString("") in the empty-file
        // rows is empty but not null, so those rows are still compared.
        const QString any;
        const QByteArray mark8("\xEF\xBB\xBF");
        const QByteArray le("\xFF\xFE");
        const QByteArray be("\xFE\xFF");
        // Identity, for rows whose saved bytes must equal the file's bytes exactly.
        const auto same = [](const QByteArray &b) { return b; };

        QByteArray row = mark8 + "一行目\r\n二行目\r\n";
        QTest::newRow("utf-8 mark, crlf, final break") << row << same(row) << QStringLiteral("一行目\r\n二行目\r\n") << Encoding::Utf8WithMark;
        QTest::newRow("utf-8, lf") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n") << Encoding::Utf8;
        row = "日本語\r\nend";
        QTest::newRow("utf-8, no final break") << row << same(row) << QStringLiteral("日本語\r\nend") << Encoding::Utf8;
        // A CR with no LF after it counts as a break and is written back as CR LF.
        QTest::newRow("lone cr") << QByteArray("a\rb") << QByteArray("a\r\nb") << any << Encoding::Utf8;
        QTest::newRow("mixed breaks") << QByteArray("a\r\nb\nc\rd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne") << any << Encoding::Utf8;
        row = QStringLiteral("a\u00A0b\u2028c\u2029d\uFFFEe").toUtf8();
        QTest::newRow("nbsp, separators, noncharacter") << row << same(row) << QString::fromUtf16(u"a\u00A0b\u2028c\u2029d\uFFFEe") << Encoding::Utf8;
        // The length 7 is passed explicitly, since the literal's NUL bytes would otherwise end it
        // early.
        row = QByteArray("a\0b\0\r\n\0", 7);
        QTest::newRow("nul bytes") << row << same(row) << QString::fromUtf16(u"a\0b\0\r\n\0", 7) << Encoding::Utf8;
        row = le + utf16(u"あいう\r\nabc", true);
        QTest::newRow("utf-16le") << row << same(row) << QStringLiteral("あいう\r\nabc") << Encoding::Utf16Le;
        QTest::newRow("utf-16le, lf") << le + utf16(u"a\n", true) << le + utf16(u"a\r\n", true) << any << Encoding::Utf16Le;
        // A high surrogate with nothing after it, which must survive the load and the save
        // unchanged.
        const QString unpaired = QChar(0xD800) + QStringLiteral("x");
        row = le + utf16(unpaired, true);
        QTest::newRow("utf-16le, unpaired surrogate") << row << same(row) << unpaired << Encoding::Utf16Le;
        row = be + utf16(u"\U0001F600\r\n\u00A0", false);
        QTest::newRow("utf-16be") << row << same(row) << QString::fromUtf16(u"\U0001F600\r\n\u00A0") << Encoding::Utf16Be;
        // Only the final bare LF changes on save; the CR LF in the middle is kept as it was.
        QTest::newRow("cp932") << QByteArray("\x93\xFA\x96\x7B\x8C\xEA\r\n\x83\x5C\x81\x60\\\n")
                               << QByteArray("\x93\xFA\x96\x7B\x8C\xEA\r\n\x83\x5C\x81\x60\\\r\n")
                               << QString::fromUtf16(u"日本語\r\nソ\uFF5E\\\r\n") << Encoding::Cp932;
        // Repeats the phrase until the array holds at least 4 MiB on a single line with no break.
        QByteArray line;
        while (line.size() < 4 * 1024 * 1024)
            line += "四メガバイトの一行 one line ";
        QTest::newRow("4 MB single line") << line << line << any << Encoding::Utf8;
        QTest::newRow("empty file") << QByteArray() << QByteArray() << QString("") << Encoding::Utf8;
        QTest::newRow("utf-8 mark only") << mark8 << mark8 << QString("") << Encoding::Utf8WithMark;
        QTest::newRow("utf-16le mark only") << le << le << QString("") << Encoding::Utf16Le;
        QTest::newRow("utf-16be mark only") << be << be << QString("") << Encoding::Utf16Be;
        row = be + utf16(QStringLiteral("a") + QChar(0xDC00), false);
        QTest::newRow("utf-16be, unpaired low surrogate") << row << same(row) << QStringLiteral("a") + QChar(0xDC00) << Encoding::Utf16Be;
        // The row name tells what these bytes are; the test only needs them written back
        // unchanged.
        row = QByteArray("\x81\xE0\x87\x54\xFA\x40\xFA\x5C\xF0\x40");
        QTest::newRow("cp932, standard forms of NEC and IBM characters, user-defined area") << row << same(row) << any << Encoding::Cp932;
        // Only the first mark counts as a byte order mark; the second is text, so the memo starts
        // with U+FEFF.
        row = mark8 + mark8 + "x";
        QTest::newRow("utf-8 mark, then U+FEFF") << row << same(row) << QChar(0xFEFF) + QStringLiteral("x") << Encoding::Utf8WithMark;

        // Japanese files as other programs wrote them (japanese/make-files.sh).
        row = japaneseFile("euc-jp-prose.txt");
        QTest::newRow("euc-jp prose, JIS X 0212 kanji, half-width katakana")
            << row << same(row)
            << QStringLiteral("吾輩は猫である。名前はまだ無い。\r\n"
                              "どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\r\n"
                              "森鷗外の「舞姫」を読む。丂と丄は補助漢字にある。\r\n"
                              "半角カナ：ｺﾝﾆﾁﾊ、ﾃﾞｰﾀﾍﾞｰｽ｡\r\n")
            << Encoding::EucJp;
        // Rows taken from files on disk keep their bytes exactly; only their detected encoding and
        // memo text are spelled out here.
        row = japaneseFile("euc-jp-windows.txt");
        QTest::newRow("euc-jp as Windows writes it, NEC's row 13")
            << row << same(row) << QStringLiteral("会議のお知らせ\r\n①日時：４月１日（月）10時～12時\r\n②場所：㈱山田商事　本社３階\r\n")
            << Encoding::EucJp;
        row = japaneseFile("euc-jp-from-cp932.txt");
        QTest::newRow("euc-jp by iconv from a Windows text, tilde in JIS X 0212")
            << row << same(row) << QStringLiteral("営業時間のご案内\r\n平日　10時～19時\r\n土日　11時～17時\r\n")
            << Encoding::EucJpUnix;
        row = japaneseFile("euc-jp-short.txt");
        QTest::newRow("euc-jp, a short note") << row << same(row) << QStringLiteral("日本語のメモ") << Encoding::EucJp;
        row = japaneseFile("iso-2022-jp-mail.txt");
        QTest::newRow("iso-2022-jp mail")
            << row << same(row)
            << QStringLiteral("Subject: meeting\r\nTo: tanaka@example.jp\r\n\r\n田中様\r\n\r\nいつもお世話になっております。\r\n"
                              "明日の会議は10時から、第2会議室です。\r\n資料は前日までにお送りします。\r\n\r\n"
                              "よろしくお願いいたします。\r\n--\r\n山田\r\n")
            << Encoding::Iso2022Jp;
        row = japaneseFile("iso-2022-jp-kana.txt");
        QTest::newRow("iso-2022-jp, half-width katakana by ESC ( I")
            << row << same(row) << QStringLiteral("ｶﾀｶﾅとカタカナ\r\nﾃﾞｰﾀﾍﾞｰｽ\r\n") << Encoding::Iso2022Jp;
        row = japaneseFile("iso-2022-jp-0212.txt");
        QTest::newRow("iso-2022-jp, JIS X 0212 by ESC $ ( D")
            << row << same(row) << QStringLiteral("森鷗外の「舞姫」\r\n") << Encoding::Iso2022Jp;
        row = japaneseFile("iso-2022-jp-old.txt");
        QTest::newRow("iso-2022-jp news, ESC $ @ and ESC ( J")
            << row << same(row)
            << QString::fromUtf16(u"From: yamada@example.jp\r\nNewsgroups: fj.rec.food\r\n\r\n昨日の昼食は\u00A5800でした。\r\n"
                                  u"美味しかったです。\r\n")
            << Encoding::Iso2022JpOldKanjiToRoman;
        row = japaneseFile("sjis-halfwidth.txt");
        QTest::newRow("shift_jis half-width katakana, valid euc-jp as well")
            << row << same(row) << QStringLiteral("ｶﾀｶﾅ ﾃﾞｰﾀ ｼｽﾃﾑ ｶｰﾄﾞ ﾓｰﾄﾞ ｻｲｽﾞ\r\nﾃﾞｰﾀ ｶﾀｶﾅ ｶｰﾄﾞ ｼｽﾃﾑ\r\n")
            << Encoding::Cp932;
        row = japaneseFile("sjis-prose.txt");
        QTest::newRow("shift_jis with NEC's and IBM's characters")
            << row << same(row) << QStringLiteral("髙橋さんへ\r\n①資料の確認　10時～12時\r\n②会議室の予約\r\n")
            << Encoding::Cp932;
    }
    // Opens through the open dialog, not the command line, because a command-line load sets the
    // modified flag and the test expects a clean memo after loading.
    void roundTripWithoutAnEdit()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        QFETCH(QString, shown);
        QFETCH(Encoding, encoding);
        const QString p = this->file(file);
        auto window = makeWindow();
        Answers answers({choose(p)});
        parts(*window).documents.open();
        // A big file loads in the background.
        QVERIFY(QTest::qWaitFor([&] { return !parts(*window).documents.loading(); }, kLoadWaitMs));
        QCOMPARE(window->windowTitle(), p);
        QVERIFY(!parts(*window).memo.modified());
        QCOMPARE(parts(*window).documents.state().encoding, encoding);
        if (!shown.isNull())
            QCOMPARE(parts(*window).memo.text(), shown);
        // Save, not Save As, so the single file dialog counted below is the open dialog from the
        // start.
        parts(*window).documents.save();
        QVERIFY(answers.allUsed());
        QCOMPARE(answers.fileDialogs().size(), 1);   // Save wrote to the file it had
        QCOMPARE(readFile(p), saved);
        QVERIFY(!parts(*window).memo.modified());
    }

    // The list stands for the program's arguments: the first entry is skipped, only the second is
    // opened and the third is ignored.
    void commandLineFile()
    {
        const QString p = file("command line");
        const QString previous = QDir::currentPath();
        // The relative name is resolved in the temporary folder; the current folder is then moved
        // before saving to prove the name was fixed at start.
        QDir::setCurrent(m_dir.path());
        auto window = makeWindow({QString(), QFileInfo(p).fileName(), QStringLiteral("ignored-second.txt")});
        QDir::setCurrent(QDir::tempPath());
        QCOMPARE(window->windowTitle(), QFileInfo(p).fileName());   // as it was passed
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("command line"));
        // A document opened from the command line starts out modified.
        QVERIFY(parts(*window).memo.modified());
        // The relative name stays the file it named at start.
        Answers answers;
        edit(*window, QStringLiteral("!"));
        parts(*window).documents.save();
        QDir::setCurrent(previous);
        QVERIFY(answers.fileDialogs().isEmpty());
        QCOMPARE(readFile(p), QByteArray("command line!"));
        QVERIFY(!parts(*window).memo.modified());
    }

    // A missing command-line file shows one box with the path and the system's ENOENT text,
    // including the space after it, then leaves an empty, unmodified memo under the default
    // caption.
    void commandLineFileMissing()
    {
        Answers answers;
        const QString p = path("not-there.txt");
        auto window = makeWindow({p});
        QCOMPARE(answers.texts(), QStringList(QStringLiteral("ファイル %1 は開けません。 %2 ").arg(p, systemMessage(ENOENT))));
        QCOMPARE(window->windowTitle(), QStringLiteral("Velkan"));
        QCOMPARE(parts(*window).memo.text(), QString());
        QVERIFY(!parts(*window).memo.modified());
    }

    // answer 0 means no prompt is expected; an empty caption means the caption must stay the
    // file's path.
    void newDocument_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");   // 0: no prompt expected
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("saved");
        QTest::newRow("unmodified") << false << 0 << "NewFile" << true << false;
        QTest::newRow("modified, No") << true << int(QMessageBox::No) << "NewText" << true << false;
        QTest::newRow("modified, Cancel") << true << int(QMessageBox::Cancel) << "" << false << false;
        // Yes saves to the open file but does not then clear the memo; the follow-up New in the
        // test clears it without asking.
        QTest::newRow("modified, Yes: saved, nothing more") << true << int(QMessageBox::Yes) << "" << false << true;
    }
    void newDocument()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(QString, caption);
        QFETCH(bool, cleared);
        QFETCH(bool, saved);
        const QString p = file("text");
        auto window = makeWindow({p});
        parts(*window).memo.setModified(false);
        if (modified)
            edit(*window, QStringLiteral(" more"));
        const QString text = parts(*window).memo.text();
        // One queued button when a prompt is expected, none otherwise; an unexpected prompt would
        // then get Ok and show up in savePrompts.
        Answers answers(answer ? QList<Step>{press(QMessageBox::StandardButton(answer))} : QList<Step>{});
        parts(*window).documents.newDocument();
        QCOMPARE(answers.savePrompts(), answer ? 1 : 0);
        QCOMPARE(window->windowTitle(), caption.isEmpty() ? p : caption);
        QCOMPARE(parts(*window).memo.text(), cleared ? QString() : text);
        // The memo stays modified only when the new document was refused (Cancel): cleared and
        // saved rows both end unmodified.
        QCOMPARE(parts(*window).memo.modified(), !cleared && !saved);
        QCOMPARE(readFile(p), saved ? QByteArray("text more") : QByteArray("text"));
        if (saved) {
            // The save went through: the next New asks nothing.
            parts(*window).documents.newDocument();
            QCOMPARE(answers.savePrompts(), 1);
            QCOMPARE(window->windowTitle(), QStringLiteral("NewFile"));
        }
    }

    // The first dialog New shows on a modified untitled memo must be the save prompt, which is why
    // the static_cast to QMessageBox holds here.
    void savePromptAsShown()
    {
        auto window = makeWindow();
        edit(*window, QStringLiteral("x"));
        QString title, text, yes, no, cancel;
        bool defaultYes = false, escapeCancel = false;
        ModalScript script([&](QDialog &d) {
            auto &box = static_cast<QMessageBox &>(d);
            title = box.windowTitle();
            text = box.text();
            yes = box.button(QMessageBox::Yes)->text();
            no = box.button(QMessageBox::No)->text();
            cancel = box.button(QMessageBox::Cancel)->text();
            defaultYes = box.defaultButton() == box.button(QMessageBox::Yes);
            escapeCancel = box.escapeButton() == box.button(QMessageBox::Cancel);
            // Cancel keeps the memo, so nothing else follows the prompt.
            return int(QMessageBox::Cancel);
        });
        parts(*window).documents.newDocument();
        QCOMPARE(title, QStringLiteral("確認"));
        QCOMPARE(text, kSavePrompt);
        QCOMPARE(yes, QStringLiteral("はい(&Y)"));
        QCOMPARE(no, QStringLiteral("いいえ(&N)"));
        QCOMPARE(cancel, QStringLiteral("キャンセル"));
        QVERIFY(defaultYes);
        QVERIFY(escapeCancel);
    }

    // The real box, shown modally and closed with its title bar's button.
    void closingTheRealSavePromptCancels()
    {
        // No script is active, so the box really runs its own event loop; the zero-delay timer
        // fires inside that loop, finds the active modal widget and closes it as the title bar's
        // button would.
        auto window = makeWindow();
        window->show();
        edit(*window, QStringLiteral("kept"));
        bool seen = false;
        // Queued before newDocument, this timer can only run once the prompt's loop starts
        // processing events.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = box->text() == kSavePrompt;
            box->close();
        });
        parts(*window).documents.newDocument();
        QVERIFY(seen);
        // Closing the box counts as Cancel: the text and the modified flag stay as they were.
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("kept"));
        QVERIFY(parts(*window).memo.modified());
    }

    // The close box and Exit on a modified memo.
    void closeSequence_data()
    {
        // viaExit picks Exit over the close box; hasFile picks a saved document over an untitled
        // memo, where Yes leads on to a Save As dialog.
        QTest::addColumn<bool>("viaExit");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        const Step yes = press(QMessageBox::Yes);
        const Step no = press(QMessageBox::No);
        const Step cancel = press(QMessageBox::Cancel);
        // A path inside a folder that does not exist, so the save after Yes fails and the window
        // must stay open.
        const Step nowhere = choose(path("no-such-folder/x.txt"));
        QTest::newRow("close box, Cancel") << false << true << QList<Step>{cancel} << false << false;
        QTest::newRow("close box, No") << false << true << QList<Step>{no} << true << false;
        QTest::newRow("close box, Yes") << false << true << QList<Step>{yes} << true << true;
        QTest::newRow("close box, Yes, Save As cancelled") << false << false << QList<Step>{yes, cancelDialog()} << false << false;
        QTest::newRow("close box, Yes, save fails") << false << false << QList<Step>{yes, nowhere} << false << false;
        QTest::newRow("Exit, Cancel") << true << true << QList<Step>{cancel} << false << false;
        QTest::newRow("Exit, No asks once") << true << true << QList<Step>{no} << true << false;
        QTest::newRow("Exit, Yes") << true << true << QList<Step>{yes} << true << true;
        QTest::newRow("Exit, Yes, Save As cancelled") << true << false << QList<Step>{yes, cancelDialog()} << false << false;
        QTest::newRow("Exit, Yes, save fails") << true << false << QList<Step>{yes, nowhere} << false << false;
    }
    void closeSequence()
    {
        QFETCH(bool, viaExit);
        QFETCH(bool, hasFile);
        QFETCH(QList<Step>, steps);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        const QString p = file("old");
        // Both kinds of window hold the text "old edited", so one check covers them; the file p is
        // only written to when hasFile is set.
        auto window = hasFile ? editedDocument(p) : makeWindow();
        if (!hasFile)
            edit(*window, QStringLiteral("old edited"));
        window->show();
        // Counts the window's terminated signal, which the test expects exactly once when the
        // window closes and never otherwise.
        QSignalSpy ended(window.get(), &MainWindow::terminated);
        Answers answers(steps);
        if (viaExit)
            failure::guard(window.get(), [&] { parts(*window).documents.exit(); });
        else
            window->close();
        QVERIFY(answers.allUsed());
        // Every row shows exactly one save prompt; No on Exit must not ask again while the window
        // goes on to close.
        QCOMPARE(answers.savePrompts(), 1);
        QCOMPARE(ended.count(), closed ? 1 : 0);
        QCOMPARE(window->isVisible(), !closed);
        // Untitled rows never touch p, so it still reads "old" there.
        QCOMPARE(readFile(p), saved ? QByteArray("old edited") : QByteArray("old"));
        // A close that was called off keeps the edited text and its modified flag.
        if (!closed) {
            QCOMPARE(parts(*window).memo.text(), QStringLiteral("old edited"));
            QVERIFY(parts(*window).memo.modified());
        }
    }

    // Open and a drop ask the save prompt before they replace unsaved text.
    void replacingUnsavedText_data()
    {
        // viaDrop picks a drop over Open; replaced tells whether the other file's text ends up in
        // the memo.
        QTest::addColumn<bool>("viaDrop");
        QTest::addColumn<QList<Step>>("steps");   // the open dialog's choice is added
        QTest::addColumn<bool>("replaced");
        const Step yes = press(QMessageBox::Yes);
        QTest::newRow("Open, Cancel") << false << QList<Step>{press(QMessageBox::Cancel)} << false;
        QTest::newRow("Open, No") << false << QList<Step>{press(QMessageBox::No)} << true;
        QTest::newRow("Open, Yes, Save As cancelled") << false << QList<Step>{yes, cancelDialog()} << false;
        QTest::newRow("drop, Cancel") << true << QList<Step>{press(QMessageBox::Cancel)} << false;
        QTest::newRow("drop, No") << true << QList<Step>{press(QMessageBox::No)} << true;
        QTest::newRow("drop, Yes, Save As cancelled") << true << QList<Step>{yes, cancelDialog()} << false;
    }
    void replacingUnsavedText()
    {
        QFETCH(bool, viaDrop);
        QFETCH(QList<Step>, steps);
        QFETCH(bool, replaced);
        const QString other = file("other");
        auto window = makeWindow();
        edit(*window, QStringLiteral("unsaved"));
        // The open dialog's choice is queued only where the prompt lets the open go on; in the
        // other rows an unused chooser would make allUsed fail.
        if (replaced && !viaDrop)
            steps << choose(other);
        Answers answers(steps);
        if (viaDrop)
            parts(*window).documents.openDroppedFiles({other});
        else
            parts(*window).documents.open();
        QVERIFY(answers.allUsed());
        QCOMPARE(answers.savePrompts(), 1);
        // Only Open shows an open dialog; a drop already names its file.
        QCOMPARE(answers.fileDialogs().contains(QFileDialog::AcceptOpen), replaced && !viaDrop);
        QCOMPARE(parts(*window).memo.text(), replaced ? QStringLiteral("other") : QStringLiteral("unsaved"));
        QCOMPARE(window->windowTitle(), replaced ? other : QStringLiteral("Velkan"));
        // A dropped file leaves the memo modified, unlike one chosen through Open; a refused
        // replacement keeps the earlier unsaved edit.
        QCOMPARE(parts(*window).memo.modified(), !replaced || viaDrop);
    }

    void openNeverAsksForAnUnmodifiedMemo()
    {
        const QString p = file("same");
        auto window = makeWindow();
        // setText leaves the memo unmodified, so the Open below shows no prompt.
        parts(*window).memo.setText(QStringLiteral("same"));
        Answers answers({choose(p)});
        parts(*window).documents.open();
        QCOMPARE(answers.savePrompts(), 0);
        QCOMPARE(window->windowTitle(), p);
        // Opening the text the memo holds leaves the modified flag as it was.
        parts(*window).memo.setModified(true);
        // No lets the open go ahead; the file holds the same text, and the flag set just before
        // survives the reload.
        Answers again({press(QMessageBox::No), choose(p)});
        parts(*window).documents.open();
        QVERIFY(parts(*window).memo.modified());
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("same"));
    }

    // A load that fails changes nothing: memo, caption, flag, memo encoding.
    void failedLoadChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");   // null: a folder or nothing
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("background");
        const QString unmappable = QStringLiteral("Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません");
        // Every case runs twice, in one step and in the background, and the row name says which.
        for (const bool background : {false, true}) {
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(QString::fromLatin1(what) + (background ? ", in the background" : "")));
            };
            row("missing") << "gone.txt" << QByteArray() << QStringLiteral("ファイル %1 は開けません。 %2 ").arg(path("gone.txt"), systemMessage(ENOENT)) << background;
            row("a folder") << "dir" << QByteArray() << QStringLiteral("ファイル %1 は開けません。 %2 ").arg(path("dir"), systemMessage(EISDIR)) << background;
            // The background round uses its own pipe name, because mkfifo fails on a name that
            // already exists.
            row("a pipe") << (background ? "pipe2" : "pipe") << QByteArray() << QStringLiteral("ファイル %1 は開けません。 %2 ").arg(path(background ? "pipe2" : "pipe"), systemMessage(ENOTSUP)) << background;
            // Bytes that do not decode give the same message as the one-byte-after-mark row.
            row("invalid utf-8 after the mark") << "bad.txt" << QByteArray("\xEF\xBB\xBF\x80") << unmappable << background;
            row("one byte after the utf-16 mark") << "odd.txt" << QByteArray("\xFE\xFF\x00", 3) << unmappable << background;
            // 4000 bytes is more than the capacity of 1000 set in the test.
            row("larger than the memo") << "big.txt" << QByteArray(4000, 'x') << QStringLiteral("テキストがメモの容量を超えています") << background;
        }
    }
    void failedLoadChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(bool, background);
        // Each row builds what it needs: a folder, a named pipe, or a file with the row's bytes;
        // the missing row creates nothing.
        if (name == QLatin1String("dir"))
            QDir(m_dir.path()).mkpath(name);
        else if (name.startsWith(QLatin1String("pipe")))
            QVERIFY(::mkfifo(QFile::encodeName(path(name)).constData(), 0600) == 0);
        else if (!bytes.isNull())
            writeFile(path(name), bytes);
        // The starting document is UTF-16LE "a", so a failed load that reset the encoding to UTF-8
        // or touched the text would be caught.
        const QString start = file(QByteArray("\xFF\xFE"
                                              "a\0",
                                              4));
        auto window = makeWindow();
        parts(*window).documents.setCapacity(1000);
        Answers answers({choose(start), choose(path(name))});
        parts(*window).documents.open();
        if (background) {
            // A threshold of 0 forces every later load into the background; it is set after the
            // first open so only the failing open runs there.
            parts(*window).documents.setBackgroundLoadFrom(0);
            QVERIFY(QTest::qWaitFor([&] { return !parts(*window).documents.loading(); }, kLoadWaitMs));
        }
        failure::guard(window.get(), [&] { parts(*window).documents.open(); });
        QVERIFY(QTest::qWaitFor([&] { return !parts(*window).documents.loading(); }, kLoadWaitMs));
        // A failed background load must hand the memo back: writable again and Save enabled.
        QVERIFY(!parts(*window).memoView.isReadOnly());
        QVERIFY(parts(*window).action(MenuId::FileSave)->isEnabled());
        QCOMPARE(answers.texts(), QStringList(failure::boxText(message)));
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("a"));
        QCOMPARE(window->windowTitle(), start);
        QVERIFY(!parts(*window).memo.modified());
        QCOMPARE(parts(*window).documents.state().encoding, Encoding::Utf16Le);
        // The drop and the command line fail the same way.
        failure::guard(window.get(), [&] { parts(*window).documents.openDroppedFiles({path(name)}); });
        QVERIFY(QTest::qWaitFor([&] { return !parts(*window).documents.loading(); }, kLoadWaitMs));
        // The drop shows one more box, two in all, and changes nothing else.
        QCOMPARE(answers.texts().size(), 2);
        QCOMPARE(window->windowTitle(), start);
        QVERIFY(!parts(*window).memo.modified());
        QCOMPARE(parts(*window).documents.state().encoding, Encoding::Utf16Le);
    }

    // A big file loads in the background: the window is live, the memo
    // takes no change and the commands wait, the status line counts up; at
    // the end everything is as after a load in one step.
    void backgroundLoad_data()
    {
        // The same checks run for a load started by Open, by a drop and by the reload offer.
        QTest::addColumn<QString>("way");
        for (const char *way : {"open", "drop", "reload"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void backgroundLoad()
    {
        QFETCH(QString, way);
        // Lines, and lines longer than a slice, in code page 932.
        QString text;
        // 3000 numbered lines, then a 70,000-character line, a 65,535-character line and a last
        // line with no break.
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("%1行目のテキスト line\r\n").arg(i);
        text += QString(70'000, u'長') + QStringLiteral("\r\n") + QString(65'535, u'x') + QStringLiteral("\r\nend");
        const QByteArray bytes = textencoding::encode(text, Encoding::Cp932);
        const QString p = file(bytes);
        auto window = makeWindow();
        QVERIFY(testsupport::showActive(*window));
        // A threshold of 0 sends the loads of this test to the background.
        parts(*window).documents.setBackgroundLoadFrom(0);
        // The chooser serves Open and Yes answers the reload offer; the drop shows no dialog, so
        // nothing is checked for unused steps.
        Answers answers({choose(p), press(QMessageBox::Yes)});
        if (way == u"open") {
            parts(*window).documents.open();
        } else if (way == u"drop") {
            parts(*window).documents.openDroppedFiles({p});
        } else {
            // 1 << 30 is 1,073,741,824 bytes, far above this file's size, so this first open loads
            // in one step before the threshold drops back to 0.
            parts(*window).documents.setBackgroundLoadFrom(1 << 30);
            parts(*window).documents.open();
            parts(*window).documents.setBackgroundLoadFrom(0);
            edit(*window, QStringLiteral("gone"));
            // The edit is marked unmodified so the reload offer has no unsaved text to protect,
            // and "gone" must vanish once the reload replaces it.
            parts(*window).memo.setModified(false);
            QTest::qWait(20);
            writeFile(p, bytes + "!");
            parts(*window).documents.offerReloadIfChangedOnDisk();
            // The expected memo text follows the rewritten file, which now ends in "!".
            text += u'!';
        }
        // The command has returned but the load is still running; the memo is read-only and Save
        // disabled in the meantime.
        QVERIFY(parts(*window).documents.loading());
        QVERIFY(parts(*window).memoView.isReadOnly());
        QVERIFY(!parts(*window).action(MenuId::FileSave)->isEnabled());
        // Commands that reach the memo some other way change nothing meanwhile,
        // the Undo snapshot included.
        parts(*window).textCommands.undoSnapshot().clear();
        parts(*window).textCommands.insertDate();
        parts(*window).textCommands.prefixAllLines(lineprefixes::kQuote);
        parts(*window).textCommands.removeEmptyLines(Scope::AllLines);
        parts(*window).textCommands.undo();
        QVERIFY(parts(*window).textCommands.undoSnapshot().isEmpty());
        QStringList progress;
        bool everModified = false;
        // The window keeps drawing while the file loads.
        const PaintCounter paintsWhileLoading(parts(*window).memoView.viewport(), [&] { return parts(*window).documents.loading(); });
        // Each poll records the status line and whether the memo was ever modified while still
        // loading; the loop ends when loading stops.
        QVERIFY(QTest::qWaitFor([&] {
            progress.append(parts(*window).bottomBar.statusLabel()->text());
            const bool loading = parts(*window).documents.loading();
            everModified = everModified || (loading && parts(*window).memo.modified());
            return !loading;
        },
                                kLoadWaitMs));
        QVERIFY(!everModified);
        QVERIFY(paintsWhileLoading.count() > 0);
        // The first recorded status is the loading message, showing progress appeared before the
        // load ended.
        QVERIFY(progress.first().startsWith(QStringLiteral("読み込み中")));
        QCOMPARE(parts(*window).memo.text(), text);
        QCOMPARE(parts(*window).documents.state().encoding, Encoding::Cp932);
        QCOMPARE(window->windowTitle(), p);
        // Only the drop leaves the memo modified, as with a drop in one step.
        QCOMPARE(parts(*window).memo.modified(), way == u"drop");
        QVERIFY(!parts(*window).memoView.isReadOnly());
        QVERIFY(parts(*window).action(MenuId::FileSave)->isEnabled());
        QVERIFY(parts(*window).bottomBar.statusLabel()->text().startsWith(QStringLiteral("文字数:")));
        // The caret ends at the start of the text.
        QCOMPARE(parts(*window).memo.selectionStart(), 0);
        QVERIFY(parts(*window).textCommands.undoSnapshot().isEmpty());
        // Saved unchanged, the file comes back byte for byte.
        parts(*window).memo.setModified(false);
        parts(*window).documents.save();
        QCOMPARE(readFile(p), textencoding::encode(text, Encoding::Cp932));
    }

    // Closing the window while a file loads closes it at once, without a
    // question, whether the file is being read or put in the memo.
    void closingDuringABackgroundLoad()
    {
        // 200,000 lines of 16 bytes, 3,200,000 bytes in all, big enough to still be loading when
        // the close arrives.
        const QString p = file(QByteArray("a line of text\r\n").repeated(200'000));
        // The first round closes while the file is still read, the second while its text is being
        // put into the memo.
        for (const bool reading : {true, false}) {
            auto window = makeWindow();
            window->show();
            parts(*window).documents.setBackgroundLoadFrom(0);
            Answers answers;
            std::optional<bool> loadingAtClose;
            bool closed = false;
            // Records the loading flag at the moment of the close and whether close() accepted it.
            const auto close = [&] {
                loadingAtClose = parts(*window).documents.loading();
                closed = window->close();
            };
            if (reading) {
                // The close comes straight after the drop, before the read can finish.
                parts(*window).documents.openDroppedFiles({p});
                close();
            } else {
                // The close comes as the user's would, as an event after the
                // text went in: its timer runs out before the memo's own that
                // tells the fill is done.
                QTimer closer;
                closer.setSingleShot(true);
                connect(&closer, &QTimer::timeout, window.get(), close);
                QMetaObject::Connection once;
                // The connection cuts itself on the first change that brings text, so the close is
                // scheduled only once.
                once = connect(&parts(*window).memo, &EditSurface::changed, window.get(), [&] {
                    // Changes made while the memo is still empty are skipped; the close must come
                    // after text went in.
                    if (parts(*window).memo.textLength() == 0)
                        return;
                    disconnect(once);
                    closer.start(0);
                });
                parts(*window).documents.openDroppedFiles({p});
                QVERIFY(QTest::qWaitFor([&] { return loadingAtClose.has_value(); }, kLoadWaitMs));
            }
            // Loading was still under way when the close came, in both rounds.
            QCOMPARE(loadingAtClose, true);
            QVERIFY(closed);
            // No save prompt or other box was shown on the way out.
            QVERIFY(answers.texts().isEmpty());
            // The close stops the load and leaves the memo empty, with no part of the file kept.
            QVERIFY(!parts(*window).documents.loading());
            QCOMPARE(parts(*window).memo.text(), QString());
        }
        // A window that goes away while its file is read takes nothing down with it.
        auto window = makeWindow();
        parts(*window).documents.setBackgroundLoadFrom(0);
        parts(*window).documents.openDroppedFiles({p});
        // The window is destroyed while its file is still being read.
        window.reset();
        // The wait lets any background work or queued events run after the window is gone, so a
        // problem with them shows up in this test.
        QTest::qWait(200);
    }

    void saveFollowsTheCaption()
    {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // Files named like the window's captions exist in the current folder; Save must not take a
        // caption for a file name and write to them.
        writeFile(path("NewFile"), "placeholder's namesake");
        writeFile(path("Velkan"), "placeholder's namesake");
        writeFile(path("NewText"), "placeholder's namesake");
        auto window = makeWindow();
        edit(*window, QStringLiteral("x"));
        {
            // Right after start, and after New: Save asks for a name.
            Answers answers({cancelDialog(), press(QMessageBox::No), cancelDialog()});
            parts(*window).documents.save();
            parts(*window).documents.newDocument();
            edit(*window, QStringLiteral("y"));
            parts(*window).documents.save();
            // Two save dialogs and nothing else: Save asked for a name both times, right after
            // start and after New.
            QCOMPARE(answers.fileDialogs(), QList<QFileDialog::AcceptMode>({QFileDialog::AcceptSave, QFileDialog::AcceptSave}));
            QCOMPARE(readFile(path("NewFile")), QByteArray("placeholder's namesake"));
            QVERIFY(parts(*window).memo.modified());   // a cancelled Save As changes nothing
            QCOMPARE(window->windowTitle(), QStringLiteral("NewText"));
        }
        QDir::setCurrent(previous);
        // A document whose file went away: Save asks for a name.
        const QString p = file("doc");
        // The file is removed after it was opened and edited; Save must then ask for a name rather
        // than create the file again.
        auto other = editedDocument(p);
        QFile::remove(p);
        Answers answers({cancelDialog()});
        parts(*other).documents.save();
        QCOMPARE(answers.fileDialogs().size(), 1);
        QVERIFY(!QFile::exists(p));
    }

    void fileDialogs()
    {
        auto window = makeWindow();
        edit(*window, QStringLiteral("body"));
        QStringList filters;
        QString selectedFilter, offered;
        bool nativeAllowed = false, confirms = false;
        QString suffix = QStringLiteral("unset");
        // Records the file dialog's filters, offered name and options; the static_cast holds
        // because every step using it is queued for a file dialog.
        const auto look = [&](QDialog &d) {
            auto &f = static_cast<QFileDialog &>(d);
            filters = f.nameFilters();
            selectedFilter = f.selectedNameFilter();
            offered = f.selectedFiles().value(0);
            nativeAllowed = !f.testOption(QFileDialog::DontUseNativeDialog);
            confirms = !f.testOption(QFileDialog::DontConfirmOverwrite);
            suffix = f.defaultSuffix();
        };
        const QString first = path("first.txt");
        const QString second = path("second");   // no extension is added
        {
            // Looks at the dialog and then answers it with first, so one step both inspects and
            // chooses.
            Answers answers({[&](QDialog &d) { look(d); return choose(first)(d); }});
            parts(*window).documents.saveAs();
        }
        QCOMPARE(filters, QStringList({QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("すべてのファイル(*)")}));
        QCOMPARE(selectedFilter, filters.first());
        // With no earlier name, Save As offers this default file name.
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("NewFile.txt"));
        QVERIFY(nativeAllowed);   // the desktop's own dialog wherever there is one
        QVERIFY(confirms);
        // An empty default suffix is why second is saved without an extension added.
        QCOMPARE(suffix, QString());
        QCOMPARE(window->windowTitle(), first);
        QCOMPARE(readFile(first), QByteArray("body"));
        QVERIFY(!parts(*window).memo.modified());

        // The open dialog offers nothing at first, then its own last name;
        // Save As goes on offering the save dialog's last name.
        {
            Answers answers({[&](QDialog &d) { look(d); return choose(first)(d); }});
            parts(*window).documents.open();
        }
        // The first open dialog offers no name, even though Save As has just used first.
        QCOMPARE(offered, QString());
        {
            Answers answers({[&](QDialog &d) { look(d); return choose(second)(d); }});
            parts(*window).documents.saveAs();
        }
        // Save As offers the name last chosen in a save dialog, here first.
        QCOMPARE(offered, first);
        QCOMPARE(readFile(second), QByteArray("body"));
        {
            Answers answers({[&](QDialog &d) { look(d); return int(QDialog::Rejected); }});
            parts(*window).documents.open();
        }
        // Open now offers the name the open dialog itself chose last, not second from Save As.
        QCOMPARE(offered, first);
        {
            Answers answers({[&](QDialog &d) { look(d); return int(QDialog::Rejected); }});
            parts(*window).documents.saveAs();
        }
        // Save As goes on offering second, its own last choice, after the cancelled open.
        QCOMPARE(offered, second);
    }

    // The open and the save dialog start in the document's folder; with no
    // document, where they chose last.
    void fileDialogsStartBesideTheDocument()
    {
        const QString a = path("beside-a");
        const QString b = path("beside-b");
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        writeFile(a + "/doc.txt", "doc");
        auto window = makeWindow({a + "/doc.txt"});
        parts(*window).memo.setModified(false);
        QString folder, offered;
        // Records the start folder and offered name, then cancels so nothing changes.
        const Step look = [&](QDialog &d) {
            auto &f = static_cast<QFileDialog &>(d);
            folder = f.directory().absolutePath();
            offered = f.selectedFiles().value(0);
            return int(QDialog::Rejected);
        };
        // Calls a DocumentController member through a pointer to member and returns
        // "folder|offered". Example: with a/doc.txt open, Open gives the path of a followed by "|"
        // and nothing.
        const auto shown = [&](auto command) {
            folder = offered = QStringLiteral("unset");
            Answers answers({look});
            (parts(*window).documents.*command)();
            return folder + u'|' + offered;
        };
        using Documents = DocumentController;
        QCOMPARE(shown(&Documents::open), a + u'|');
        // Save As starts beside the document and offers the default name there.
        QCOMPARE(shown(&Documents::saveAs), a + u'|' + a + "/NewFile.txt");

        {
            Answers answers({choose(b + "/x.txt")});
            parts(*window).documents.saveAs();
        }
        // After a Save As into b, the document lives in b and Open starts there.
        QCOMPARE(shown(&Documents::open), b + u'|');
        // A document dropped from elsewhere: its folder, the dialog's last name.
        writeFile(a + "/dropped.txt", "dropped");
        {
            Answers answers;
            parts(*window).documents.openDroppedFiles({a + "/dropped.txt"});
            QCOMPARE(window->windowTitle(), a + "/dropped.txt");
        }
        // The dropped document's folder with the save dialog's last name, x.txt.
        QCOMPARE(shown(&Documents::saveAs), a + u'|' + a + "/x.txt");
        // No document: where the dialog chose last.
        {
            Answers answers({press(QMessageBox::No)});
            parts(*window).documents.newDocument();
        }
        // With no document, the folder and name of the last save dialog choice, b/x.txt.
        QCOMPARE(shown(&Documents::saveAs), b + u'|' + b + "/x.txt");
    }

    void failedSaveChangesNothing()
    {
        auto window = makeWindow();
        edit(*window, QStringLiteral("text"));
        // A target inside a folder that does not exist, so creating the file fails with ENOENT.
        const QString nowhere = path("missing-folder/x.txt");
        Answers answers({choose(nowhere)});
        failure::guard(window.get(), [&] { parts(*window).documents.saveAs(); });
        QCOMPARE(answers.texts(),
                 QStringList(failure::boxText(QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(nowhere, systemMessage(ENOENT)))));
        // The caption keeps the default and the memo stays modified after the failed save.
        QCOMPARE(window->windowTitle(), QStringLiteral("Velkan"));
        QVERIFY(parts(*window).memo.modified());
    }

    // A full disk part-way through the write, in this very process.
    void writeFailureKeepsTheOldFile()
    {
        const QString p = file("old content");
        auto window = editedDocument(p);
        // 10,000 lines of 12 bytes, 120,000 bytes, far past the 16 KiB limit set below.
        edit(*window, QStringLiteral("0123456789\r\n").repeated(10000));
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        // With SIGXFSZ ignored, passing the file size limit makes the write fail with an error
        // instead of ending the process.
        const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        // The limit is 16,384 bytes for this process only; the old limit and handler are put back
        // right after the save.
        limited.rlim_cur = 16 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        Answers answers;
        failure::guard(window.get(), [&] { parts(*window).documents.save(); });
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, previousHandler);
        QCOMPARE(answers.texts(), QStringList(failure::boxText(QStringLiteral("ストリームへの書き込みエラー"))));
        // The old file keeps its bytes, so the write did not go to it directly.
        QCOMPARE(readFile(p), QByteArray("old content"));
        QCOMPARE(window->windowTitle(), p);
        QVERIFY(parts(*window).memo.modified());
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // is also caught.
        const QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(!left.join(u' ').contains(QStringLiteral(".velkan")));
    }

    void theMemoEncodingStaysForNewDocuments_data()
    {
        // opened is null when no file is opened; saved is what Save As must write for the text
        // "newあ".
        QTest::addColumn<QByteArray>("opened");   // null: nothing opened
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("at start: utf-8, no mark") << QByteArray() << QByteArray("newあ");
        QTest::newRow("after utf-16le") << QByteArray("\xFF\xFE") << QByteArray("\xFF\xFEn\0e\0w\0\x42\x30", 10);
        QTest::newRow("after utf-8 with its mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBFnewあ");
        QTest::newRow("after cp932") << QByteArray("\x82\xA0") << QByteArray("new\x82\xA0");
        QTest::newRow("after euc-jp") << japaneseFile("euc-jp-short.txt") << QByteArray("new\xA4\xA2");
        QTest::newRow("after iso-2022-jp, ESC $ @ and ESC ( J") << japaneseFile("iso-2022-jp-old.txt")
                                                                << QByteArray("new\x1B$@$\"\x1B(J");
    }
    void theMemoEncodingStaysForNewDocuments()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QByteArray, saved);
        // With a file opened from the command line, its detected encoding is the one that must
        // carry over to New.
        auto window = opened.isNull() ? makeWindow() : makeWindow({file(opened)});
        parts(*window).memo.setModified(false);
        // The data tag makes each row's target name unique.
        const QString target = path(QStringLiteral("enc-%1.txt").arg(QTest::currentDataTag()));
        Answers answers({choose(target)});
        // The memo is unmodified, so New shows no prompt and the only dialog is the Save As
        // chooser.
        parts(*window).documents.newDocument();
        edit(*window, QStringLiteral("newあ"));
        parts(*window).documents.saveAs();
        QCOMPARE(readFile(target), saved);
    }

    // Code page 932 lacks a character: the user decides.
    void unrepresentableCharacters_data()
    {
        // answer is the button pressed; encoding is the one the document has after the save.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<Encoding>("encoding");
        QTest::newRow("Yes: UTF-8") << int(QMessageBox::Yes) << QByteArray("日本😀") << Encoding::Utf8;
        QTest::newRow("No: replaced") << int(QMessageBox::No) << QByteArray("\x93\xFA\x96\x7B?") << Encoding::Cp932;
        QTest::newRow("Cancel: no save") << int(QMessageBox::Cancel) << QByteArray("\x93\xFA\x96\x7B") << Encoding::Cp932;
    }
    void unrepresentableCharacters()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, saved);
        QFETCH(Encoding, encoding);
        // Written as raw bytes; the load detects CP932, which the first check confirms.
        const QString p = file("\x93\xFA\x96\x7B");
        auto window = makeWindow({p});
        QCOMPARE(parts(*window).documents.state().encoding, Encoding::Cp932);
        edit(*window, QStringLiteral("😀"));
        QString title;
        QString text;
        // A bare ModalScript, not Answers, so the box's title and text can be captured and any box
        // answered with the row's button.
        ModalScript script([&](QDialog &d) {
            title = d.windowTitle();
            text = static_cast<QMessageBox &>(d).text();
            return answer;
        });
        failure::guard(window.get(), [&] { parts(*window).documents.save(); });
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(title, QStringLiteral("確認"));
        // The question names the encoding, the character and its code point.
        QVERIFY2(text.contains(QStringLiteral("Shift_JIS")) && text.contains(QStringLiteral("😀"))
                     && text.contains(QStringLiteral("U+1F600")),
                 qPrintable(text));
        QCOMPARE(readFile(p), saved);
        QCOMPARE(parts(*window).documents.state().encoding, encoding);
        // Cancel saves nothing, so only that row keeps the modified flag.
        QCOMPARE(parts(*window).memo.modified(), answer == int(QMessageBox::Cancel));
    }

    // EUC-JP and ISO-2022-JP lack characters too: the same question, naming
    // the encoding; いいえ writes "?" in their place, in the file's encoding.
    void unrepresentableInTheJapaneseEncodings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        // A character the file's encoding cannot hold, with the name the question must show.
        QTest::newRow("euc-jp, wave dash") << japaneseFile("euc-jp-short.txt") << QString::fromUtf16(u"\u301C") << "EUC-JP";
        QTest::newRow("iso-2022-jp, emoji") << japaneseFile("iso-2022-jp-0212.txt") << QStringLiteral("😀") << "ISO-2022-JP";
    }
    void unrepresentableInTheJapaneseEncodings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        const QString p = this->file(file);
        auto window = makeWindow({p});
        edit(*window, typed);
        Answers answers({press(QMessageBox::No)});
        failure::guard(window.get(), [&] { parts(*window).documents.save(); });
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY2(answers.texts()[0].contains(QStringLiteral("(%1)").arg(name)), qPrintable(answers.texts()[0]));
        // No writes "?" for the character; the file's own bytes are written back unchanged before
        // it.
        QCOMPARE(readFile(p), file + "?");
    }

    // A file whose bytes a save cannot give back as they were: the user
    // hears of it before anything is written, and only once.
    void bytesASaveCannotKeep_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QByteArray>("saved");
        const QString strayByte = QStringLiteral("このファイルの最後の 1 バイトは UTF-16 の文字にならないため、保存すると失われます。\n保存しますか？");
        const QString secondForm = QStringLiteral(
            "このファイルには、保存すると元とは違うバイト列で書かれる文字 (NEC・IBM 拡張文字の重複分など) があります。\n保存しますか？");
        // An odd final byte cannot form a UTF-16 unit and is dropped on save, so the saved file is
        // one byte shorter.
        QTest::newRow("utf-16le, final odd byte") << QByteArray("\xFF\xFE"
                                                                "a\0b",
                                                                5)
                                                  << strayByte << QByteArray("\xFF\xFE"
                                                                             "a\0",
                                                                             4);
        QTest::newRow("utf-16be, final odd byte") << QByteArray("\xFE\xFF\0a\0", 5) << strayByte << QByteArray("\xFE\xFF\0a", 4);
        // The row names describe these bytes; what matters is that saving changes them and the
        // question says so first.
        QTest::newRow("cp932, second form of a symbol") << QByteArray("\x87\x90\x82\xA0") << secondForm << QByteArray("\x81\xE0\x82\xA0");
        QTest::newRow("invalid utf-8 read in cp932") << QByteArray("\xED\x95\x9C\xB1") << secondForm << QByteArray("\xFA\xB1\x9C\xB1");
    }
    void bytesASaveCannotKeep()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, question);
        QFETCH(QByteArray, saved);
        const QString p = this->file(file);
        auto window = makeWindow();
        QStringList buttons;
        QString escape;
        // Collects every button's label and the escape button's, then answers No.
        const Step look = [&](QDialog &d) {
            auto &box = static_cast<QMessageBox &>(d);
            for (QAbstractButton *b : box.buttons())
                buttons << b->text();
            escape = box.escapeButton() ? box.escapeButton()->text() : QString();
            return int(QMessageBox::No);
        };
        Answers answers({choose(p), look});
        parts(*window).documents.open();
        failure::guard(window.get(), [&] { parts(*window).documents.save(); });
        QCOMPARE(answers.texts(), QStringList(question));
        buttons.sort();
        QCOMPARE(buttons, QStringList({QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
        QCOMPARE(escape, QStringLiteral("いいえ(&N)"));
        // Nothing is written after No, and the prompt appears on save, not on open.
        QCOMPARE(readFile(p), file);   // No: nothing written
        {
            // Yes shows the same question again and writes the changed bytes.
            Answers yes({press(QMessageBox::Yes)});
            parts(*window).documents.save();
            QCOMPARE(yes.texts(), QStringList(question));
            QCOMPARE(readFile(p), saved);
            QVERIFY(!parts(*window).memo.modified());
        }
        {
            // Written once, the file comes back as it is now.
            Answers none;
            parts(*window).documents.save();
            QVERIFY(none.texts().isEmpty());
            QCOMPARE(readFile(p), saved);
        }
        // A new document has no file's bytes to keep.
        Answers again({choose(p), choose(path(QStringLiteral("new-%1.txt").arg(QTest::currentDataTag())))});
        // The original bytes are restored and reopened; New then drops them, so Save As of the new
        // text asks nothing.
        writeFile(p, file);
        parts(*window).documents.open();
        parts(*window).documents.newDocument();
        edit(*window, QStringLiteral("x"));
        parts(*window).documents.saveAs();
        QVERIFY(again.texts().isEmpty());
        QVERIFY(again.allUsed());
    }

    // A file whose name is not UTF-8 (an old Latin-1 name) opens from the
    // command line and from a drop under its own bytes, and Save writes
    // that very file.
    void aNameThatIsNoUtf8()
    {
        // The last part of the name is a raw byte that is not valid UTF-8.
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/caf\xE9.txt";
        // Reads through a POSIX descriptor opened from the raw bytes, so no name conversion stands
        // between the test and the file.
        const auto content = [&name] {
            QFile file;
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            QByteArray bytes;
            if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                bytes = file.readAll();
            return bytes;
        };
        // Created with open(2) for the same reason: the name reaches the system exactly as these
        // bytes.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "latin", 5), ssize_t(5));
        ::close(fd);
        // Listed before the save, so a second file made under a converted name would show up as a
        // difference.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);

        auto window = makeWindow({nativepath::decode(name)});   // as the program reads its arguments
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("latin"));
        edit(*window, QStringLiteral(" saved"));
        parts(*window).documents.save();
        QCOMPARE(content(), QByteArray("latin saved"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);

        auto dropped = makeWindow();
        dropped->show();
        // Percent-encodes the raw name bytes, keeping slashes, so the URL carries the same bytes
        // as the name.
        const QUrl url = QUrl::fromEncoded("file://" + name.toPercentEncoding("/"));
        dropOn(parts(*dropped).memoView.viewport(), {url});
        QCOMPARE(parts(*dropped).memo.text(), QStringLiteral("latin saved"));
    }

    void dropOnTheMemo()
    {
        const QString p = file("dropped");
        auto window = makeWindow();
        window->show();
        // Cancel is for the save prompt the later drop on the note field brings up.
        Answers answers({press(QMessageBox::Cancel)});
        dropOn(parts(*window).memoView.viewport(), {QUrl::fromLocalFile(p)});
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("dropped"));   // opened, not pasted as its name
        QCOMPARE(window->windowTitle(), p);
        // A dropped file leaves the memo modified, and its path becomes the document's path.
        QVERIFY(parts(*window).memo.modified());
        QCOMPARE(parts(*window).documents.state().path, p);

        // Two files at once: nothing happens and nothing is shown.
        const QString q = file("second");
        // Dropping two files is ignored entirely: no open, no prompt, no box.
        dropOn(parts(*window).memoView.viewport(), {QUrl::fromLocalFile(q), QUrl::fromLocalFile(p)});
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("dropped"));
        QCOMPARE(window->windowTitle(), p);
        QVERIFY(answers.texts().isEmpty());

        // The one-line field passes files on to the window too.
        dropOn(parts(*window).bottomBar.noteField(), {QUrl::fromLocalFile(q)});
        // The memo is still modified after the first drop, so this drop asks once; Cancel keeps
        // the memo and caption.
        QCOMPARE(answers.savePrompts(), 1);   // the memo holds the dropped file, unsaved
        QCOMPARE(window->windowTitle(), p);
        // The field does not receive the file's name as text.
        QVERIFY(parts(*window).bottomBar.noteField()->text().isEmpty());

        // A drag of plain text is still the memo's.
        QMimeData plain;
        plain.setText(QStringLiteral("words"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(parts(*window).memoView.viewport(), &enter);
        QVERIFY(enter.isAccepted());
    }
};

// Creates the QApplication the window tests need and runs every test slot of TestDocuments.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
