#pragma once

#include "common/BackgroundWork.h"
#include "editor/LineCounts.h"
#include "editor/LineWrap.h"
#include "editor/MemoDocument.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Where every paragraph of a document's text folds into display lines at
// one width in one font: the layout of the view that shows the text that
// way, and the one place that decides it for that view. The status line's
// edit line, the commands on display lines and the view all ask it.
//
// Each paragraph's display-line count is kept beside the text, in a tree of
// its own (LineCounts), so that a display line is found from a position
// (and back) in O(log n). The document tells it of every edit before anyone
// else hears of it, and the paragraphs the edit touched are counted at
// once. After a new text, a new width or a new font the counts are worked
// out in the background (common/BackgroundWork.h) from a snapshot of the text while the window
// stays live; until then a paragraph not counted yet keeps its old count as
// an estimate (1 for a new text). What the view shows and what a command
// asks for is counted at once: lineStarts() of a paragraph is always exact,
// and the exact figures (lineOf, lineCount, lineStart) first count what is
// still an estimate above them.
class WrapIndex : public QObject, private MemoDocument::Layout {
    Q_OBJECT
public:
    // Makes the widths of the look's font; called once on each thread that
    // folds (QFontMetricsF may be used on any thread, one object per thread).
    using WidthsFactory = std::function<std::unique_ptr<linewrap::CharacterWidths>()>;

    // Lays out `document`'s text, which must outlive it.
    explicit WrapIndex(MemoDocument &document, QObject *parent = nullptr);
    ~WrapIndex() override;

    const TextStore &text() const { return m_document.text(); }
    // Every paragraph's count, as it stands.
    const LineCounts &counts() const { return m_counts; }

    // How lines fold: the width a line may fill (0: no folding) and the tab
    // stop, with the characters' widths. Every count is kept as an estimate
    // and worked out anew behind the window.
    void setLook(const linewrap::Rules &rules, WidthsFactory widths);
    // A new width only (the window was resized): the characters' widths are
    // kept.
    void setLineWidth(qreal lineWidth);
    const linewrap::Rules &rules() const { return m_rules; }
    bool folds() const { return m_rules.lineWidth > 0; }
    // The characters' widths of the look, on this thread (for folding a
    // text the way the memo's paragraphs fold).
    linewrap::CharacterWidths &characterWidths() { return widths(); }

    // Where the display lines of a paragraph start, as offsets in it: 0,
    // then each fold. Exact; a long paragraph's folds are kept for the next
    // time (an edit in it folds again only the lines it changed).
    std::shared_ptr<const std::vector<qsizetype>> lineStarts(qsizetype paragraph);

    // --- as the counts stand (estimates where not counted yet): the view ---
    qint64 lineCountAsItStands() const { return m_counts.lineCount(); }
    // The paragraph that holds a display line and which of its lines it is.
    // The paragraph itself is counted exactly, the ones above as they stand.
    LineCounts::Place placeOfLine(qint64 line);
    // The first display line of a paragraph, as the counts above stand.
    qint64 firstLineAsItStands(qsizetype paragraph) const { return m_counts.linesBefore(paragraph); }
    // The widest paragraph measured so far when lines do not fold.
    qreal widestLine() const { return m_widest; }
    bool allExact() const { return m_counts.inexactCount() == 0; }

    // --- exact figures: what is above them is counted first ---
    qint64 lineOf(qsizetype position);
    qint64 lineCount();
    // The display line of a paragraph's offset: its line in the paragraph.
    qint64 lineInParagraph(qsizetype paragraph, qsizetype offset);
    // The position where a display line starts, and its length without its
    // line break; nothing for a line past the end.
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    std::optional<Line> line(qint64 index);
    // Counts every paragraph up to and including `paragraph` that is still
    // an estimate (-1: up to the last).
    void makeExactThrough(qsizetype paragraph);
    // lineOf(position) as it is now, given when asked: while some counts
    // above it are estimates, a snapshot of the text and the look is kept
    // (no character copied) and counted only if the figure is ever asked
    // for; later changes do not change it.
    std::function<qint64()> lineOfLater(qsizetype position);
    // lineCount() the same way.
    std::function<qint64()> lineCountLater();

signals:
    // Estimates were replaced by counts (behind the window, or at once for
    // an exact figure): the display lines above a place may have changed.
    void countsChanged();

private:
    struct Batch;
    struct Job;
    struct Edit {
        qsizetype first;      // the first paragraph the edit touched
        qsizetype removed;    // paragraphs it touched, as they were
        qsizetype inserted;   // and as they are now
    };

    // The document's word: the text has changed.
    void textEdited(const MemoDocument::Edit &edit) override;
    void textReplaced() override;

    linewrap::CharacterWidths &widths();
    quint32 countParagraph(QStringView paragraph);
    void noteWidth(QStringView paragraph);
    std::vector<quint32> countRange(qsizetype first, qsizetype last);
    void moveFolds(const Edit &edit);
    std::shared_ptr<const std::vector<qsizetype>> refold(qsizetype paragraph, const std::vector<qsizetype> &old,
                                                         qsizetype offset, qsizetype removedUnits,
                                                         qsizetype insertedUnits);

    void startWorker();
    void stopWorker();
    static void work(WrapIndex *index, const std::shared_ptr<Job> &job, qsizetype first, qsizetype last,
                     const background::Task::Control &control);
    void apply(const Batch &batch);

    MemoDocument &m_document;
    LineCounts m_counts;
    linewrap::Rules m_rules;
    WidthsFactory m_widthsFactory;
    std::unique_ptr<linewrap::CharacterWidths> m_widths;   // this thread's
    qreal m_widest = 0;

    // Folds kept for long paragraphs, by paragraph.
    QHash<qsizetype, std::shared_ptr<const std::vector<qsizetype>>> m_folds;

    // The count behind the window: one job at a time, in parts side by
    // side; its results come back as queued calls and are mapped through the
    // edits made since its snapshot. A job given up is stopped, not waited
    // for, and let go once its parts have returned (they read only the job).
    std::shared_ptr<Job> m_job;   // the one whose counts are taken
    background::Task m_task;      // its parts
    std::vector<background::Task> m_givenUp;
    std::vector<Edit> m_editsSinceJob;
};
