// Find and replace on a big memo: Replace All with many occurrences against
// one whole-text write, and Find Next that has to walk the whole snapshot.
#include "Bench.h"
#include "app/MainWindow.h"
#include "common/ModalDialogs.h"
#include "editor/EditSurface.h"
#include "search/SearchController.h"
#include "search/SearchDialogs.h"
#include "search/TextSearch.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using testsupport::parts;

namespace {

// The target number of tokens to insert. On a text shorter than this plus one, fewer can fit,
// which is why the Replace All row counts the tokens actually present.
constexpr int kOccurrences = 100'000;
const QString kToken = QStringLiteral("#@#");

// The generated text with the token spread evenly through it, never between CR and LF.
QString textWithTokens(qsizetype characters)
{
    const QString base = bench::generateText(characters);
    // The spacing between insertions. For example, a 1,000,001-character base gives 1,000,001 /
    // 100,001 = 9, so tokens go at 9, 18, … and the cap is reached near 900,009. The step is
    // clamped to 1 so that the loop still advances on a short base.
    const qsizetype step = std::max<qsizetype>(1, base.size() / (kOccurrences + 1));
    QString text;
    text.reserve(base.size() + kOccurrences * kToken.size());
    int placed = 0;
    qsizetype from = 0;
    for (qsizetype at = step; placed < kOccurrences && at < base.size(); at += step) {
        // If the cut would fall just after a CR, it moves one place on, past the LF, so that the
        // token never splits a CRLF pair.
        if (base[at - 1] == u'\r')
            ++at;
        // Copies the base from the previous cut up to this one. Because from then moves to at, no
        // base character is repeated or dropped, and the tail is added after the loop.
        text.append(QStringView(base).mid(from, at - from));
        text.append(kToken);
        from = at;
        ++placed;
    }
    text.append(QStringView(base).mid(from));
    return text;
}

void searchRows(const bench::Config &config, bench::Table &table)
{
    MainWindow window({});
    const testsupport::WindowParts w = parts(window);
    bench::showWith(window, config);
    EditSurface *memo = &w.memo;
    // Every dialog that goes through the modal hook is answered with 0 at once, so the timed
    // clicks below never wait for a user. The hook is cleared at the end.
    modal::setHook([](QDialog &) { return 0; });

    const QString text = textWithTokens(config.characters);
    // This is the reference for the ratio row: Replace All is divided by this single write.
    const double write = bench::ms([&] { memo->setText(text); });
    table.add(QStringLiteral("reference: write the whole text"), config, bench::millis(write));
    // Lets the work queued by the write run now, so that it is not counted in the Replace All
    // timing.
    QCoreApplication::processEvents();

    w.search.openReplace();
    w.search.replaceDialog()->findEdit->setText(kToken);
    w.search.replaceDialog()->replaceEdit->setText(QStringLiteral("置換"));
    // Times the pure replacement on the same text and discards the result, which separates working
    // out the text from the cost of the click as a whole.
    table.add(QStringLiteral("  of which: working out the result"), config, bench::millis(bench::ms([&] {
                  (void)search::replaceAll(text, kToken, QStringLiteral("置換"));
              })));
    const double replaceAll = bench::ms([&] { w.search.replaceDialog()->replaceAllButton->click(); });
    const qsizetype replaced = text.count(kToken);
    table.add(QStringLiteral("Replace All, %1 occurrences").arg(replaced), config, bench::millis(replaceAll),
              QStringLiteral("<= 1000 ms at 100k"));
    // For example, 800 ms for Replace All against a 400 ms write gives "2.00 x".
    table.add(QStringLiteral("Replace All / whole-text write"), config,
              QStringLiteral("%1 x").arg(replaceAll / write, 0, 'f', 2));
    QCoreApplication::processEvents();

    // One occurrence, at the very end.
    memo->setText(bench::generateText(config.characters) + QStringLiteral("終わり"));
    QCoreApplication::processEvents();
    table.add(QStringLiteral("Find command (takes the snapshot)"), config,
              bench::millis(bench::ms([&] { w.search.openFind(); })));
    w.search.findDialog()->findEdit->setText(QStringLiteral("終わり"));
    {
        // A local walk searches the dialog's snapshot directly. The block ends it before the
        // dialog's own Find Next is timed.
        search::FindWalk walk;
        table.add(QStringLiteral("  of which: the search"), config,
                  bench::millis(bench::ms([&] { (void)walk.next(w.search.findSnapshot(), QStringLiteral("終わり")); })));
    }
    table.add(QStringLiteral("Find Next at the end of the snapshot"), config,
              bench::millis(bench::ms([&] { w.search.findDialog()->findNextButton->click(); })));
    // The single occurrence was found by the previous click, so this one finds nothing, and the
    // hook answers any dialog that this raises.
    table.add(QStringLiteral("Find Next, none left"), config,
              bench::millis(bench::ms([&] { w.search.findDialog()->findNextButton->click(); })));
    // The replace dialog is still there from openReplace; its fields are set again for the new end
    // marker.
    w.search.replaceDialog()->findEdit->setText(QStringLiteral("終わり"));
    w.search.replaceDialog()->replaceEdit->setText(QStringLiteral("end"));
    table.add(QStringLiteral("Replace, one occurrence at the end"), config,
              bench::millis(bench::ms([&] { w.search.replaceDialog()->replaceButton->click(); })));
    modal::setHook({});
}

const bench::Registrar registrar("search", searchRows);

}   // namespace
