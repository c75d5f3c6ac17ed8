#include "common/BackgroundWork.h"

#include "common/Errors.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>

namespace background {
namespace {

// The nice value of the thread that first starts work (the program's own),
// and the one its workers take.
int workerPriority()
{
    static const int priority = [] {
        errno = 0;
        const int own = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        return std::min((errno == 0 ? own : 0) + kWorkerNice, 19);
    }();
    return priority;
}

// The program's own pool. Wrapping text takes two workers at a time, and
// a load and the journal writer must not wait behind them.
QThreadPool &pool()
{
    static QThreadPool threads;
    static const bool sized = [] {
        workerPriority();
        threads.setMaxThreadCount(std::max(QThread::idealThreadCount(), 2) + 2);
        return true;
    }();
    Q_UNUSED(sized);
    return threads;
}

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Lowers the calling worker thread, once. Under Linux a thread's nice value
// is its own (setpriority on its thread id) and a thread starts with that
// of the thread that started it: a worker started by another worker is
// lowered already, and is set to the same value, not lowered twice.
void lowerThisWorker()
{
    thread_local bool lowered = false;
    if (lowered || onApplicationThread())
        return;
    lowered = true;
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), workerPriority());
}

// Runs one piece of work on the pool, on a lowered thread.
void startOnPool(std::function<void()> work)
{
    pool().start([work = std::move(work)] {
        lowerThisWorker();
        work();
    });
}

}   // namespace

int workerCount()
{
    return pool().maxThreadCount();
}

// --- Task -------------------------------------------------------------------------

struct Task::State {
    std::stop_source stop;
    std::atomic<int> partsLeft{0};

    // The context to deliver to; null once it is being destroyed.
    std::mutex contextMutex;
    QObject *context = nullptr;
    QMetaObject::Connection watch;

    void runPart(std::shared_ptr<const PartWork> work, int part)
    {
        const Control control(*this);
        if (!stop.stop_requested()) {
            try {
                (*work)(part, control);
            } catch (const WorkCancelled &) {
                // Given up on the way: nothing to hand back.
            }
        }
        // What the work captured goes before the owner hears that it ended.
        work.reset();
        if (partsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // The last part: nothing more will be delivered.
            std::lock_guard lock(contextMutex);
            QObject::disconnect(watch);
            context = nullptr;
        }
        partsLeft.notify_all();
    }
};

std::stop_token Task::Control::stopToken() const
{
    return m_state.stop.get_token();
}

bool Task::Control::stopRequested() const
{
    return m_state.stop.stop_requested();
}

void Task::Control::deliver(std::function<void()> call) const
{
    // Posting under the lock: the context cannot go away meanwhile, since
    // its destruction takes the lock first (see Task::start).
    std::lock_guard lock(m_state.contextMutex);
    if (!m_state.context || m_state.stop.stop_requested())
        return;
    QMetaObject::invokeMethod(
        m_state.context,
        [stop = m_state.stop.get_token(), call = std::move(call)] {
            if (!stop.stop_requested())
                call();
        },
        Qt::QueuedConnection);
}

Task Task::start(QObject *context, Work work)
{
    return start(context, 1, [work = std::move(work)](int, const Control &control) { work(control); });
}

Task Task::start(QObject *context, int parts, PartWork work)
{
    Task task;
    task.m_state = std::make_shared<State>();
    State &state = *task.m_state;
    parts = std::max(parts, 1);
    state.partsLeft = parts;
    if (context) {
        state.context = context;
        // Direct: called on the thread that destroys the context, before
        // its queued calls are dropped; a part delivering meanwhile has
        // posted before or finds no context after.
        state.watch = QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<State>(task.m_state)] {
            if (const std::shared_ptr<State> alive = weak.lock()) {
                std::lock_guard lock(alive->contextMutex);
                alive->context = nullptr;
            }
        });
    }
    const auto shared = std::make_shared<const PartWork>(std::move(work));
    for (int part = 0; part < parts; ++part)
        startOnPool([state = task.m_state, shared, part]() mutable { state->runPart(std::move(shared), part); });
    return task;
}

Task::~Task()
{
    requestStop();
    wait();
}

Task &Task::operator=(Task &&other) noexcept
{
    if (this != &other) {
        requestStop();
        wait();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void Task::requestStop()
{
    if (m_state)
        m_state->stop.request_stop();
}

void Task::wait()
{
    if (!m_state)
        return;
    for (int left = m_state->partsLeft.load(std::memory_order_acquire); left > 0;
         left = m_state->partsLeft.load(std::memory_order_acquire))
        m_state->partsLeft.wait(left, std::memory_order_acquire);
}

bool Task::isFinished() const
{
    return !m_state || m_state->partsLeft.load(std::memory_order_acquire) == 0;
}

// --- SerialQueue ------------------------------------------------------------------

struct SerialQueue::State {
    std::mutex mutex;
    std::deque<std::function<void(std::stop_token)>> waiting;
    bool draining = false;   // a worker is running the queue
    quint64 posted = 0;
    std::atomic<quint64> done{0};
    std::stop_source stop;

    // Runs what is queued, in order, until nothing is left; one worker at a
    // time does so.
    void drain()
    {
        for (;;) {
            std::function<void(std::stop_token)> work;
            {
                std::lock_guard lock(mutex);
                if (waiting.empty()) {
                    draining = false;
                    return;
                }
                work = std::move(waiting.front());
                waiting.pop_front();
            }
            try {
                work(stop.get_token());
            } catch (const WorkCancelled &) {
                // Given up on the way; the queue goes on.
            }
            work = nullptr;
            done.fetch_add(1, std::memory_order_acq_rel);
            done.notify_all();
        }
    }
};

SerialQueue::SerialQueue() : m_state(std::make_shared<State>()) {}

SerialQueue::~SerialQueue()
{
    wait();
}

void SerialQueue::push(std::function<void(std::stop_token)> work)
{
    bool startDraining = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->waiting.push_back(std::move(work));
        ++m_state->posted;
        startDraining = !std::exchange(m_state->draining, true);
    }
    if (startDraining)
        startOnPool([state = m_state] { state->drain(); });
}

void SerialQueue::wait()
{
    quint64 target = 0;
    {
        std::lock_guard lock(m_state->mutex);
        target = m_state->posted;
    }
    for (quint64 done = m_state->done.load(std::memory_order_acquire); done < target;
         done = m_state->done.load(std::memory_order_acquire))
        m_state->done.wait(done, std::memory_order_acquire);
}

void SerialQueue::requestStop()
{
    m_state->stop.request_stop();
}

}   // namespace background
