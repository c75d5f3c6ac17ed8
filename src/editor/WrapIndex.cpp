#include "editor/WrapIndex.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

using linewrap::Rules;

namespace {

// A paragraph whose folds are worth keeping: folding it again costs more
// than keeping where its lines start.
constexpr qsizetype kKeptFoldsFrom = 4096;
// How much of a long paragraph after an edit is read to fold it again.
constexpr qsizetype kRefoldWindow = 64 * 1024;
constexpr int kMostKeptFolds = 64;
// Results come back in runs this long, or this often.
constexpr size_t kBatchParagraphs = 32768;
constexpr qint64 kBatchNs = 20'000'000;
// A text of this many paragraphs is counted in two parts at once, a half
// each: the machine's other core does the rest of the work.
constexpr int kParts = 2;
constexpr qsizetype kParallelFrom = 4096;

quint32 clampedCount(qsizetype lines)
{
    return quint32(std::clamp<qsizetype>(lines, 1, 0x7FFF'FFFF));
}

}   // namespace

struct WrapIndex::Job {
    TextStore snapshot;
    Rules rules;
    WidthsFactory widths;
    std::shared_ptr<const linewrap::CharacterWidths> known;   // widths measured so far
    // On the user-interface thread only: the parts that have yet to tell
    // that they are done.
    int partsLeft = 0;
};

struct WrapIndex::Batch {
    std::shared_ptr<Job> job;
    qsizetype first = 0;
    std::vector<quint32> counts;
    qreal widest = 0;
    bool last = false;
};

WrapIndex::WrapIndex(MemoDocument &document, QObject *parent)
    : QObject(parent), m_document(document), m_counts(document.text().paragraphCount())
{
    m_document.addLayout(*this);
}

WrapIndex::~WrapIndex()
{
    m_document.removeLayout(*this);
    // The parts of every job still running are stopped and waited for.
    m_task.requestStop();
    for (background::Task &task : m_givenUp)
        task.requestStop();
}

linewrap::CharacterWidths &WrapIndex::widths()
{
    if (!m_widths) {
        Q_ASSERT(m_widthsFactory);
        m_widths = m_widthsFactory();
    }
    return *m_widths;
}

quint32 WrapIndex::countParagraph(QStringView paragraph)
{
    if (!folds()) {
        noteWidth(paragraph);
        return 1;
    }
    return clampedCount(linewrap::countLines(paragraph, m_rules, widths()));
}

void WrapIndex::noteWidth(QStringView paragraph)
{
    // A paragraph of millions of characters is measured behind the window
    // only, not at every key typed into it.
    if (m_widthsFactory && paragraph.size() < kRefoldWindow)
        m_widest = std::max(m_widest, linewrap::naturalWidth(paragraph, m_rules, widths()));
}

// --- the look ---------------------------------------------------------------

void WrapIndex::setLook(const Rules &rules, WidthsFactory widths)
{
    stopWorker();
    m_rules = rules;
    m_widthsFactory = std::move(widths);
    m_widths.reset();
    m_widest = 0;
    m_folds.clear();
    // The old counts stand as estimates meanwhile: the view does not jump.
    m_counts.markAllInexact();
    startWorker();
}

void WrapIndex::setLineWidth(qreal lineWidth)
{
    if (lineWidth == m_rules.lineWidth)
        return;
    stopWorker();
    m_rules.lineWidth = lineWidth;
    m_widest = 0;
    m_folds.clear();
    m_counts.markAllInexact();
    startWorker();
}

// --- edits ------------------------------------------------------------------

void WrapIndex::textEdited(const MemoDocument::Edit &change)
{
    const Edit edit{change.firstParagraph, change.paragraphsRemoved, change.paragraphsInserted};
    const qsizetype first = edit.first;
    // The paragraph the edit starts in starts where it did.
    const qsizetype offset = change.position - text().paragraphStart(first);
    std::shared_ptr<const std::vector<qsizetype>> oldFolds = edit.removed == 1 ? m_folds.value(first) : nullptr;
    if (m_job)
        m_editsSinceJob.push_back(edit);
    moveFolds(edit);
    if (!m_widthsFactory) {
        m_counts.splice(first, edit.removed, edit.inserted);
        return;
    }
    // The paragraphs the edit touched are counted now. A long one whose
    // folds were kept (it is in view) folds again only around the edit.
    if (edit.inserted == 1 && oldFolds && folds()) {
        if (auto refolded = refold(first, *oldFolds, offset, change.removed, change.inserted)) {
            const quint32 lines = clampedCount(qsizetype(refolded->size()));
            m_counts.splice(first, edit.removed, 1, {&lines, 1}, true);
            m_folds.insert(first, std::move(refolded));
            return;
        }
    }
    const std::vector<quint32> counts = countRange(first, first + edit.inserted - 1);
    m_counts.splice(first, edit.removed, edit.inserted, counts, true);
}

std::vector<quint32> WrapIndex::countRange(qsizetype first, qsizetype last)
{
    const TextStore &text = this->text();
    if (!folds()) {
        // One line each; only the widths of short paragraphs are noted (a
        // paragraph of millions of characters is not read at every key).
        if (first == last) {
            if (text.paragraphLength(first) < kRefoldWindow)
                noteWidth(text.paragraph(first));
        } else {
            text.forEachParagraph(first, last, [this](qsizetype, QStringView paragraph) {
                noteWidth(paragraph);
                return true;
            });
        }
        return std::vector<quint32>(size_t(last - first + 1), 1);
    }
    std::vector<quint32> counts;
    counts.reserve(size_t(last - first + 1));
    text.forEachParagraph(first, last, [&](qsizetype, QStringView paragraph) {
        counts.push_back(countParagraph(paragraph));
        return true;
    });
    return counts;
}

void WrapIndex::textReplaced()
{
    stopWorker();
    // Every paragraph an estimate of one line until counted.
    m_counts.reset(text().paragraphCount());
    m_widest = 0;
    m_folds.clear();
    startWorker();
}

// --- folds of long paragraphs ---------------------------------------------------

void WrapIndex::moveFolds(const Edit &edit)
{
    if (m_folds.isEmpty())
        return;
    QHash<qsizetype, std::shared_ptr<const std::vector<qsizetype>>> moved;
    const qsizetype shift = edit.inserted - edit.removed;
    for (auto it = m_folds.cbegin(); it != m_folds.cend(); ++it) {
        if (it.key() < edit.first)
            moved.insert(it.key(), it.value());
        else if (it.key() >= edit.first + edit.removed)
            moved.insert(it.key() + shift, it.value());
    }
    m_folds = std::move(moved);
}

std::shared_ptr<const std::vector<qsizetype>> WrapIndex::refold(qsizetype paragraph, const std::vector<qsizetype> &old,
                                                                qsizetype offset, qsizetype removedUnits,
                                                                qsizetype insertedUnits)
{
    // Greedy folding from a line's start depends on nothing before it. So
    // the lines before the edit's keep their folds (from the line before
    // it: an edit at a line's start may let the line above take more or
    // less), and once a fold past the edit falls where one fell before
    // (shifted), the rest fold as before. Only a window of the paragraph
    // around the edit is read.
    const qsizetype delta = insertedUnits - removedUnits;
    const qsizetype line = std::upper_bound(old.begin(), old.end(), offset) - old.begin() - 1;
    const size_t from = size_t(std::max<qsizetype>(0, line - 1));
    const qsizetype windowStart = old[from];
    const qsizetype paragraphLength = text().paragraphLength(paragraph);
    const qsizetype windowLength = std::min(paragraphLength - windowStart, insertedUnits + kRefoldWindow);
    const bool toTheEnd = windowStart + windowLength == paragraphLength;
    const QString window = text().mid(text().paragraphStart(paragraph) + windowStart, windowLength);
    // Folds this near a window's end that stops inside the paragraph may
    // change with what follows.
    const qsizetype trusted = toTheEnd ? windowLength : windowLength - kKeptFoldsFrom;

    auto folded = std::make_shared<std::vector<qsizetype>>(old.begin(), old.begin() + qsizetype(from) + 1);
    linewrap::Folder folder(window, m_rules, widths());
    const qsizetype editEnd = offset + insertedUnits;
    size_t next = from + 1;
    for (qsizetype at = folder.next(); at < windowLength; at = folder.next()) {
        if (at > trusted)
            return nullptr;   // no sync in the window: the caller folds it whole
        const qsizetype fold = windowStart + at;
        if (fold > editEnd) {
            while (next < old.size() && old[next] + delta < fold)
                ++next;
            if (next < old.size() && old[next] + delta == fold && old[next] > offset + removedUnits) {
                for (size_t i = next; i < old.size(); ++i)
                    folded->push_back(old[i] + delta);
                return folded;
            }
        }
        folded->push_back(fold);
    }
    return toTheEnd ? folded : nullptr;
}

std::shared_ptr<const std::vector<qsizetype>> WrapIndex::lineStarts(qsizetype paragraph)
{
    static const auto one = std::make_shared<const std::vector<qsizetype>>(1, 0);
    if (!folds())
        return one;
    if (auto kept = m_folds.value(paragraph)) {
        m_counts.set(paragraph, clampedCount(qsizetype(kept->size())), true);
        return kept;
    }
    const QString body = text().paragraph(paragraph);
    auto starts = std::make_shared<const std::vector<qsizetype>>(linewrap::lineStarts(body, m_rules, widths()));
    m_counts.set(paragraph, clampedCount(qsizetype(starts->size())), true);
    if (body.size() >= kKeptFoldsFrom) {
        if (m_folds.size() >= kMostKeptFolds)
            m_folds.erase(m_folds.begin());
        m_folds.insert(paragraph, starts);
    }
    return starts;
}

// --- looking up -----------------------------------------------------------------

LineCounts::Place WrapIndex::placeOfLine(qint64 line)
{
    LineCounts::Place place = m_counts.placeOfLine(std::max<qint64>(line, 0));
    // The paragraph found is counted now: an estimate may have put the line
    // past its real end.
    const qint64 lines = qint64(lineStarts(place.paragraph)->size());
    place.lineInParagraph = std::min(place.lineInParagraph, lines - 1);
    return place;
}

void WrapIndex::makeExactThrough(qsizetype paragraph)
{
    if (paragraph < 0 || paragraph >= m_counts.size())
        paragraph = m_counts.size() - 1;
    qsizetype first = m_counts.firstInexact(0);
    if (first < 0 || first > paragraph)
        return;
    std::vector<quint32> counts;
    text().forEachParagraph(first, paragraph, [&](qsizetype, QStringView body) {
        counts.push_back(countParagraph(body));
        return true;
    });
    m_counts.set(first, counts, true);
    // Counted to the end: the workers have nothing left to add.
    if (allExact())
        stopWorker();
    emit countsChanged();
}

namespace {

// The display lines of the paragraphs [0, paragraph) of a snapshot, those
// whose counts are estimates folded anew.
qint64 exactLinesBefore(const TextStore &text, const LineCounts &counts, qsizetype paragraph, const Rules &rules,
                        linewrap::CharacterWidths &widths)
{
    qint64 lines = 0;
    text.forEachParagraph(0, paragraph - 1, [&](qsizetype index, QStringView body) {
        lines += counts.exact(index) ? counts.lines(index) : clampedCount(linewrap::countLines(body, rules, widths));
        return true;
    });
    return lines;
}

}   // namespace

std::function<qint64()> WrapIndex::lineOfLater(qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text().size());
    const qsizetype paragraph = text().paragraphOf(position);
    if (m_counts.inexactBefore(paragraph) == 0 || !folds() || !m_widthsFactory) {
        const qint64 line = lineOf(position);
        return [line] { return line; };
    }
    const qsizetype offset = position - text().paragraphStart(paragraph);
    const qint64 inParagraph = lineInParagraph(paragraph, offset);
    return [text = text(), counts = m_counts, paragraph, inParagraph, rules = m_rules, factory = m_widthsFactory] {
        const std::unique_ptr<linewrap::CharacterWidths> widths = factory();
        return exactLinesBefore(text, counts, paragraph, rules, *widths) + inParagraph;
    };
}

std::function<qint64()> WrapIndex::lineCountLater()
{
    if (allExact() || !folds() || !m_widthsFactory) {
        const qint64 count = lineCount();
        return [count] { return count; };
    }
    return [text = text(), counts = m_counts, rules = m_rules, factory = m_widthsFactory] {
        const std::unique_ptr<linewrap::CharacterWidths> widths = factory();
        return exactLinesBefore(text, counts, text.paragraphCount(), rules, *widths);
    };
}

qint64 WrapIndex::lineInParagraph(qsizetype paragraph, qsizetype offset)
{
    const auto starts = lineStarts(paragraph);
    return qint64(std::upper_bound(starts->begin(), starts->end(), offset) - starts->begin()) - 1;
}

qint64 WrapIndex::lineOf(qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text().size());
    const qsizetype paragraph = text().paragraphOf(position);
    makeExactThrough(paragraph - 1);
    return m_counts.linesBefore(paragraph) + lineInParagraph(paragraph, position - text().paragraphStart(paragraph));
}

qint64 WrapIndex::lineCount()
{
    makeExactThrough(-1);
    return m_counts.lineCount();
}

std::optional<WrapIndex::Line> WrapIndex::line(qint64 index)
{
    if (index < 0)
        return std::nullopt;
    // The paragraphs above are counted until the one holding the line is
    // known for sure: only as far as the line lies.
    for (;;) {
        if (index >= m_counts.lineCount() && allExact())
            return std::nullopt;
        const LineCounts::Place place = m_counts.placeOfLine(index);
        if (m_counts.inexactBefore(place.paragraph + 1) > 0) {
            makeExactThrough(place.paragraph);
            continue;
        }
        if (index >= m_counts.lineCount())
            return std::nullopt;
        const auto starts = lineStarts(place.paragraph);
        const qsizetype paragraphStart = text().paragraphStart(place.paragraph);
        const qsizetype paragraphLength = text().paragraphLength(place.paragraph);
        const size_t i = size_t(place.lineInParagraph);
        const qsizetype start = (*starts)[i];
        const qsizetype end = i + 1 < starts->size() ? (*starts)[i + 1] : paragraphLength;
        return Line{paragraphStart + start, end - start};
    }
}

// --- behind the window ------------------------------------------------------------

void WrapIndex::startWorker()
{
    if (!m_widthsFactory)
        return;
    if (!folds()) {
        // Every paragraph is one line: nothing to wait for but the widest.
        std::vector<quint32> ones(size_t(m_counts.size()), 1);
        m_counts.set(0, ones, true);
    }
    auto job = std::make_shared<Job>();
    job->snapshot = text();
    job->rules = m_rules;
    job->widths = m_widthsFactory;
    // What is measured on this thread is not measured again by the workers.
    auto known = m_widthsFactory();
    known->takeMeasuredFrom(widths());
    job->known = std::move(known);
    m_job = job;
    m_editsSinceJob.clear();
    // The paragraphs are shared out between the parts by their count.
    const qsizetype paragraphs = m_counts.size();
    const int parts = paragraphs >= kParallelFrom ? kParts : 1;
    job->partsLeft = parts;
    // The parts read only the job; what they find comes to the index.
    m_task = background::Task::start(
        this, parts, [this, job, paragraphs, parts](int part, const background::Task::Control &control) {
            work(this, job, paragraphs * part / parts, paragraphs * (part + 1) / parts - 1, control);
        });
}

void WrapIndex::stopWorker()
{
    // A job given up is not waited for (a resize never waits): its parts
    // stop at their next paragraphs, and it goes once they have.
    std::erase_if(m_givenUp, [](const background::Task &task) { return task.isFinished(); });
    if (m_job) {
        m_task.requestStop();
        m_givenUp.push_back(std::move(m_task));
        m_task = background::Task();
    }
    m_job.reset();
    m_editsSinceJob.clear();
}

void WrapIndex::work(WrapIndex *index, const std::shared_ptr<Job> &job, qsizetype first, qsizetype last,
                     const background::Task::Control &control)
{
    const std::unique_ptr<linewrap::CharacterWidths> widths = job->widths();
    widths->takeMeasuredFrom(*job->known);
    const bool folding = job->rules.lineWidth > 0;
    Batch batch;
    batch.job = job;
    batch.first = first;
    QElapsedTimer clock;
    clock.start();
    const auto post = [&](bool final) {
        batch.last = final;
        Batch sent = std::exchange(batch, Batch{});
        batch.job = job;
        batch.first = sent.first + qsizetype(sent.counts.size());
        // Comes to the index (the task's context) unless the job was given up.
        control.deliver([index, sent = std::move(sent)] { index->apply(sent); });
        clock.restart();
    };
    int sinceAsked = 0;
    job->snapshot.forEachParagraph(first, last, [&](qsizetype, QStringView text) {
        if (++sinceAsked == 64) {
            sinceAsked = 0;
            if (control.stopRequested())
                return false;
        }
        if (folding) {
            batch.counts.push_back(clampedCount(linewrap::countLines(text, job->rules, *widths)));
        } else {
            batch.counts.push_back(1);
            batch.widest = std::max(batch.widest, linewrap::naturalWidth(text, job->rules, *widths));
        }
        // The clock is read with the flag, not at every paragraph.
        if (batch.counts.size() >= kBatchParagraphs || (sinceAsked == 0 && clock.nsecsElapsed() > kBatchNs))
            post(false);
        return true;
    });
    post(true);
}

void WrapIndex::apply(const Batch &batch)
{
    if (batch.job != m_job)
        return;   // given up after the batch was on its way
    m_widest = std::max(m_widest, batch.widest);
    // The runs of paragraphs counted, mapped through the edits made since
    // the snapshot: those an edit touched were counted by the edit itself.
    struct Run {
        qsizetype paragraph;
        size_t offset;
        size_t length;
    };
    std::vector<Run> runs{{batch.first, 0, batch.counts.size()}};
    for (const Edit &edit : m_editsSinceJob) {
        std::vector<Run> mapped;
        for (const Run &run : runs) {
            const qsizetype end = run.paragraph + qsizetype(run.length);
            if (run.paragraph < edit.first)
                mapped.push_back({run.paragraph, run.offset, size_t(std::min(end, edit.first) - run.paragraph)});
            const qsizetype after = edit.first + edit.removed;
            if (end > after) {
                const qsizetype from = std::max(run.paragraph, after);
                mapped.push_back({from + edit.inserted - edit.removed, run.offset + size_t(from - run.paragraph),
                                  size_t(end - from)});
            }
        }
        runs = std::move(mapped);
    }
    bool changed = false;
    for (const Run &run : runs) {
        if (run.length == 0)
            continue;
        m_counts.set(run.paragraph, std::span(batch.counts).subspan(run.offset, run.length), true);
        changed = true;
    }
    bool done = false;
    if (batch.last && --batch.job->partsLeft == 0) {
        done = true;
        m_job.reset();
        m_editsSinceJob.clear();
    }
    if (changed || done)
        emit countsChanged();
}
