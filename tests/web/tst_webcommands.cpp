/*
 * Drives the web commands through a shown main window: searching the bottom bar's note field by
 * Enter or by button, searching the memo's selection from the context menu, and opening a selected
 * address. Handlers for http and https route every opened address into the Browser object, which
 * records it fully encoded instead of launching anything, so tests compare lists of addresses.
 * ModalScript captures the refusal messages, and each test builds its own window with fresh
 * settings.
 */
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using testsupport::parts;

using testsupport::ModalScript;

namespace {

// Every expected opening begins with this prefix; alone, it is the address for an empty query.
const QString kSearch = QStringLiteral("https://www.google.com/search?hl=ja&output=search&q=");

}   // namespace

// Stands in for the desktop's browser: every address handed over lands here.
class Browser : public QObject {
    Q_OBJECT
public:
    // Addresses in the order handed over; init() empties the list before each test function and
    // each data row.
    QStringList opened;
public slots:
    // FullyEncoded keeps percent escapes as they are, so expected addresses are written in encoded
    // form.
    void open(const QUrl &url) { opened.append(url.toString(QUrl::FullyEncoded)); }
};

class TestWebCommands : public QObject {
    Q_OBJECT

    Browser m_browser;

    // A window that never becomes active only logs a warning, so the test goes on and its own
    // checks decide; the memo text is set after showing.
    std::unique_ptr<MainWindow> shownForm(const QString &memoText)
    {
        auto window = testsupport::makeWindow();
        if (!testsupport::showActive(*window))
            qWarning("the main window did not become active");
        parts(*window).memo.setText(memoText);
        return window;
    }

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Velkan2018"));
        // The handler is called by slot name with the QUrl, so open must stay a slot taking a
        // const QUrl reference.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
    }
    void cleanupTestCase()
    {
        // Unsetting leaves no handler pointing at m_browser, which is destroyed with the test
        // object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // Runs before each function and row, so one test's openings never show up in the next.
    void init() { m_browser.opened.clear(); }

    void enterInTheFieldSearches_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // Every Enter variant, with or without modifiers and from the keypad, must search.
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void enterInTheFieldSearches()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        auto window = shownForm(QStringLiteral("memo"));
        parts(*window).bottomBar.noteField()->setFocus();
        // The words arrive as an input-method commit and a typed A follows; neither opens
        // anything, which the check below confirms.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("東京 天気"));
        QApplication::sendEvent(parts(*window).bottomBar.noteField(), &typed);
        QTest::keyClick(parts(*window).bottomBar.noteField(), Qt::Key_A);
        QVERIFY(m_browser.opened.isEmpty());
        QTest::keyClick(parts(*window).bottomBar.noteField(), Qt::Key(key), modifiers);
        // The whole field is searched once: the blank becomes '+' and the typed a comes last.
        QCOMPARE(m_browser.opened, QStringList{kSearch + "%E6%9D%B1%E4%BA%AC+%E5%A4%A9%E6%B0%97a"});
        // Enter leaves the field as typed and does not touch the memo.
        QCOMPARE(parts(*window).bottomBar.noteField()->text(), QStringLiteral("東京 天気a"));
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("memo"));
    }

    void theGoogleButtonSearchesTheField()
    {
        auto window = shownForm(QString());
        parts(*window).bottomBar.noteField()->setText(QStringLiteral("C++ & Qt/6"));
        QTest::mouseClick(parts(*window).bottomBar.googleButton(), Qt::LeftButton);
        // Clicking with an empty field still opens the bare search address, so the button does not
        // refuse an empty query.
        parts(*window).bottomBar.noteField()->clear();
        QTest::mouseClick(parts(*window).bottomBar.googleButton(), Qt::LeftButton);
        // For example, "C++ & Qt/6" turns + into %2B, the blank into +, & into %26 and / into %2F.
        QCOMPARE(m_browser.opened, (QStringList{kSearch + "C%2B%2B+%26+Qt%2F6", kSearch}));
    }

    void searchingTheSelection()
    {
        ModalScript script;
        auto window = shownForm(QStringLiteral("abc   x\r\nyz"));
        EditSurface *memo = &parts(*window).memo;
        QAction *item = parts(*window).action(MenuId::ContextSearchGoogle);

        // Nothing selected: refused with the message, nothing opens.
        memo->setSelectionStart(2);
        // A caret at 2 with no length counts as nothing selected, so a message shows and nothing
        // opens.
        item->trigger();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, QStringLiteral("情報"));
        QCOMPARE(script.shown()[0].text, QStringLiteral("Googleで検索する文字列が選択されていません！"));
        QCOMPARE(script.shown()[0].icon, QMessageBox::Critical);
        QVERIFY(m_browser.opened.isEmpty());

        // Blanks only, then a line break: searched, and the caret goes to the selection's start.
        memo->setSelectionStart(3);
        // In "abc   x\r\nyz", units 3 to 5 are the three blanks, and units 6 to 9 are x, CR, LF
        // and y.
        memo->setSelectionLength(3);
        item->trigger();
        // After a search the selection collapses to a caret at its start.
        QCOMPARE(memo->selectionStart(), 3);
        QCOMPARE(memo->selectionLength(), 0);
        memo->setSelectionStart(6);
        memo->setSelectionLength(4);
        item->trigger();
        QCOMPARE(m_browser.opened, (QStringList{kSearch + "+++", kSearch + "x%0D%0Ay"}));
        QCOMPARE(memo->selectionStart(), 6);
        QCOMPARE(memo->selectionLength(), 0);
        // Still only the first dialog, so both searches went through without a message.
        QCOMPARE(script.shown().size(), 1);
        // Searching never edits the memo text.
        QCOMPARE(memo->text(), QStringLiteral("abc   x\r\nyz"));
    }

    void openingTheSelectedAddress_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        const QString notAnAddress = QStringLiteral("有効なURLではありません(http https wwwを含んでいないとエラーになります)");
        QTest::newRow("nothing selected") << ""
                                          << ""
                                          << "URLが選択されていません";
        QTest::newRow("http") << "http://example.com/a?b=1#c"
                              << "http://example.com/a?b=1#c"
                              << "";
        QTest::newRow("https") << "https://example.com/%E6%9D%B1"
                               << "https://example.com/%E6%9D%B1"
                               << "";
        QTest::newRow("www") << "www.example.com/path"
                             << "http://www.example.com/path"
                             << "";
        QTest::newRow("capital scheme") << "HTTP://EXAMPLE.COM"
                                        << "" << notAnAddress;
        QTest::newRow("a local file") << "/etc/passwd"
                                      << "" << notAnAddress;
        QTest::newRow("file address") << "file:///etc/passwd"
                                      << "" << notAnAddress;
        // These rows expect neither an opened address nor a message.
        QTest::newRow("mark later in the text") << "see http://example.com"
                                                << ""
                                                << "";
        QTest::newRow("command after a mark") << "xdg-open www.example.com"
                                              << ""
                                              << "";
        QTest::newRow("no host") << "http://"
                                 << ""
                                 << "";
    }
    void openingTheSelectedAddress()
    {
        QFETCH(QString, selected);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        ModalScript script;
        // The selection sits between "> " and " <", so it starts at 2 and the neighbouring text
        // lies outside it.
        auto window = shownForm(QStringLiteral("> ") + selected + QStringLiteral(" <"));
        EditSurface *memo = &parts(*window).memo;
        memo->setSelectionStart(2);
        memo->setSelectionLength(int(selected.size()));
        parts(*window).action(MenuId::ContextOpenLink)->trigger();
        // At most one address opens and at most one message shows per row.
        QCOMPARE(m_browser.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A refusal uses the same title and error icon as the search refusal above.
        if (!message.isEmpty()) {
            QCOMPARE(script.shown()[0].title, QStringLiteral("情報"));
            QCOMPARE(script.shown()[0].icon, QMessageBox::Critical);
        }
        // The selection is left as it was.
        QCOMPARE(memo->selectionStart(), 2);
        // Compared with selected.size(), the length in UTF-16 units, just as it was set before the
        // trigger.
        QCOMPARE(memo->selectionLength(), selected.size());
    }
};

QTEST_MAIN(TestWebCommands)
#include "tst_webcommands.moc"
