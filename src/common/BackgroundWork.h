#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

// The one way the program runs work off the user-interface thread.
//
// Work runs on a thread pool of the program's own (not Qt's global pool,
// which every QtConcurrent user shares, so nothing else can starve it). Its
// threads run at a lowered scheduling priority (a higher nice value, set on
// each worker thread itself, since QThread's priorities do nothing under
// the ordinary scheduler): what the user waits for, typing and painting,
// gets the processor first. The user-interface thread is never lowered.
//
// Two shapes:
// - background::Task: one piece of work, or several parts of it side by
//   side (ranges of one snapshot), that its owner can stop. Each part is
//   handed a Task::Control: its stop token, and deliver(), which queues a
//   call to the thread of a context object (the user-interface thread).
// - background::SerialQueue: work of one owner run one after another, in
//   the order it was posted, on the same pool; it holds a thread only while
//   it has work (a long-lived writer with no thread of its own).
//
// Lifetimes, the owner's part of the contract:
// - Work must not outlive what it reads. A Task, when destroyed (or
//   assigned another), requests a stop and waits until every part has
//   returned; a SerialQueue, when destroyed, waits until everything posted
//   has run. So an owner that keeps its Task or SerialQueue as a member,
//   declared after the data its work touches, never leaves work running on
//   freed data. Work that reads only what it captured by value (a path, a
//   snapshot) may be stopped without waiting (requestStop()) and kept until
//   it ends.
// - A stop is a request: work looks at its token in slices and returns
//   soon; work that was queued but had not begun returns at once. A part
//   that throws WorkCancelled has simply ended.
// - Nothing is delivered once the task was stopped (a call already queued
//   is dropped when its turn comes) or once the context object is being
//   destroyed. The context need not be the owner; a call runs on the
//   context's thread, so an owner living there that stops its task before
//   going away hears nothing more of it.
// - Waiting is done on the owner's thread, never by the work itself (a
//   task's part waiting for its own task, or work of a queue waiting for
//   that queue, would wait for ever); work never waits for the
//   user-interface thread, so a wait there always ends.
// - A task stopped but not waited for (a count of display lines given up
//   when the width changes) can be kept aside and dropped once
//   isFinished(); dropping a finished task does not block.
namespace background {

// How much lower (in nice steps) the workers run than the program.
inline constexpr int kWorkerNice = 10;

// The most pieces of work that run at once; more wait for a worker.
int workerCount();

class Task {
    struct State;

public:
    // What a part of the work sees of its task, on its worker thread.
    class Control {
    public:
        std::stop_token stopToken() const;
        bool stopRequested() const;
        // Queues `call` to the context's thread; it runs there unless by
        // then the task was stopped or the context destroyed.
        void deliver(std::function<void()> call) const;

    private:
        friend struct Task::State;
        explicit Control(State &state) : m_state(state) {}
        State &m_state;
    };
    using Work = std::function<void(const Control &control)>;
    using PartWork = std::function<void(int part, const Control &control)>;

    // An empty task: finished, nothing to stop.
    Task() = default;
    // Starts `work` on the pool; its deliveries go to `context` (none when
    // it is null).
    static Task start(QObject *context, Work work);
    // Starts `parts` parts side by side, part 0 to parts - 1, sharing one
    // stop; the task is finished once every part has returned.
    static Task start(QObject *context, int parts, PartWork work);

    // Requests a stop and waits for every part to return.
    ~Task();
    Task(Task &&other) noexcept = default;
    Task &operator=(Task &&other) noexcept;
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;

    // Asks the work to stop; returns at once.
    void requestStop();
    // Blocks until every part has returned.
    void wait();
    // Every part has returned (true for an empty task).
    bool isFinished() const;

private:
    std::shared_ptr<State> m_state;
};

// Runs `work(stopToken)` on the pool and hands what it returns to
// `done(result)` on the context's thread, unless the task was stopped
// first (or the work threw WorkCancelled).
template <typename Work, typename Done>
Task run(QObject *context, Work work, Done done)
{
    return Task::start(context, [work = std::move(work), done = std::move(done)](const Task::Control &control) {
        auto result = work(control.stopToken());
        if (control.stopRequested())
            return;
        control.deliver([done, result = std::move(result)]() mutable { done(std::move(result)); });
    });
}

class SerialQueue {
    struct State;

public:
    SerialQueue();
    // Waits until everything posted has run.
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Queues `work` after everything posted before it. It is called with
    // the queue's stop token, or with no argument.
    template <typename Work>
    void post(Work work)
    {
        if constexpr (std::is_invocable_v<Work &, std::stop_token>)
            push(std::move(work));
        else
            push([work = std::move(work)](std::stop_token) mutable { work(); });
    }
    // Blocks until everything posted so far has run.
    void wait();
    // Stops the queue's token: work still runs, in order, and sees the stop,
    // so that it can skip what is no longer wanted.
    void requestStop();

private:
    void push(std::function<void(std::stop_token)> work);

    std::shared_ptr<State> m_state;
};

}   // namespace background
