// The memo view as a screen reader reads it: the queries it asks around the
// caret, and what typing costs with and without a screen reader listening.
#include "Bench.h"
#include "common/AppTexts.h"
#include "editor/MemoAccessible.h"
#include "editor/MemoView.h"

#include <QAccessible>
#include <QApplication>
#include <QRandomGenerator>
#include <QTest>

// Accessibility is switched on as a screen reader's bridge does (Qt's
// private API: the offscreen platform has no bridge of its own).
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace {

// Target for rows where each query or keystroke should cost no more than a millisecond.
const QString kNoLag = QStringLiteral("<= 1 ms");

void setAccessibilityActive(bool active)
{
    // Dereferences both the platform integration and its accessibility object without a check, so
    // the platform must provide one.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

void accessibleRows(const bench::Config &config, bench::Table &table)
{
    // Runs before the view exists and before any accessible interface for it is queried.
    MemoAccessible::install();
    MemoDocument document;
    MemoView view(document);
    view.setFont(QFont(texts::kMemoFontName, 12));
    view.setWordWrap(config.wordWrap);
    view.resize(640, 480);
    view.show();
    view.document().setText(TextStore(bench::generateText(config.characters)));
    // An empty selection at the middle puts the caret mid-text, so typed characters land there.
    view.setSelection(view.document().size() / 2, view.document().size() / 2);
    view.setFocus();
    QCoreApplication::processEvents();

    // Has no target: it is the baseline the next row is compared with.
    table.add(QStringLiteral("accessible: type one character, no screen reader"), config, bench::spread(200, [&] {
                  QTest::keyClick(&view, Qt::Key_A);
              }));
    // A screen reader starts and finds the memo: from then on it is told of
    // every change.
    setAccessibilityActive(true);
    // Queried only after accessibility is active, as a screen reader would find the memo.
    QAccessibleInterface *memo = QAccessible::queryAccessibleInterface(&view);
    table.add(QStringLiteral("accessible: type one character, a screen reader told"), config,
              bench::spread(200, [&] { QTest::keyClick(&view, Qt::Key_A); }), kNoLag);

    QAccessibleTextInterface *text = memo->textInterface();
    QRandomGenerator random(7);
    // The seed of 7 makes the offsets repeat across runs. characterCount is read on every call, so
    // the 400 characters typed above are counted.
    const auto randomOffset = [&] { return int(random.bounded(text->characterCount())); };
    // Each timed call runs the at, before and after queries for one offset, so the figure is the
    // cost of all three together.
    for (const auto &[name, boundary] : {std::pair{"character", QAccessible::CharBoundary},
                                         std::pair{"word", QAccessible::WordBoundary},
                                         std::pair{"sentence", QAccessible::SentenceBoundary},
                                         std::pair{"display line", QAccessible::LineBoundary},
                                         std::pair{"paragraph", QAccessible::ParagraphBoundary}}) {
        table.add(QStringLiteral("accessible: %1 at, before and after an offset").arg(QLatin1String(name)), config,
                  bench::spread(500, [&] {
                      int start = 0;
                      int end = 0;
                      const int offset = randomOffset();
                      text->textAtOffset(offset, boundary, &start, &end);
                      text->textBeforeOffset(offset, boundary, &start, &end);
                      text->textAfterOffset(offset, boundary, &start, &end);
                  }),
                  kNoLag);
    }
    table.add(QStringLiteral("accessible: the caret's line, its rectangle, the offset there"), config,
              bench::spread(500, [&] {
                  int start = 0;
                  int end = 0;
                  const int caret = text->cursorPosition();
                  text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
                  // Turns the caret's rectangle back into an offset, a round trip through the
                  // layout.
                  text->offsetAtPoint(text->characterRect(caret).center());
              }),
              kNoLag);
    // The whole text is timed once rather than spread, since one call already covers every
    // character.
    table.add(QStringLiteral("accessible: the whole text"), config,
              bench::millis(bench::ms([&] { (void)text->text(0, text->characterCount()); })));
    // Switched off again so that groups run later in the same process see no screen reader.
    setAccessibilityActive(false);
}

const bench::Registrar accessible("accessible", accessibleRows);

}   // namespace
