#include "common/BackgroundWork.h"
#include "common/Errors.h"

#include <QCoreApplication>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using background::SerialQueue;
using background::Task;

namespace {

int priorityOfThisThread()
{
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

// Keeps every worker of the pool busy until open() is called, so that
// work started meanwhile is queued and has not begun.
class BusyPool {
public:
    BusyPool()
        : m_parts(background::workerCount()), m_started(m_parts),
          m_task(Task::start(nullptr, m_parts, [this](int, const Task::Control &) {
              m_started.count_down();
              m_gate.wait();
          }))
    {
        m_started.wait();
    }
    ~BusyPool() { open(); }
    void open()
    {
        if (!m_opened) {
            m_opened = true;
            m_gate.count_down();
        }
        m_task.wait();
    }

private:
    int m_parts;
    std::latch m_started;
    std::latch m_gate{1};
    bool m_opened = false;
    Task m_task;
};

}   // namespace

class TestBackgroundWork : public QObject {
    Q_OBJECT

private slots:
    // Work of one queue runs one piece at a time, in the order posted, and
    // wait() returns once all of it has run; a queue going away first
    // finishes what it was given.
    void aSerialQueueRunsInOrder()
    {
        std::vector<int> order;
        std::atomic<int> running = 0;
        std::atomic<bool> overlapped = false;
        const auto step = [&](int index) {
            return [&, index] {
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                if (index % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                order.push_back(index);
                running.fetch_sub(1);
            };
        };
        {
            SerialQueue queue;
            for (int i = 0; i < 500; ++i)
                queue.post(step(i));
            queue.wait();
            QCOMPARE(order.size(), size_t(500));
            for (int i = 500; i < 1000; ++i)
                queue.post(step(i));
        }
        QVERIFY(!overlapped);
        QCOMPARE(order.size(), size_t(1000));
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(order[size_t(i)], i);
    }

    // A stopped queue still runs its work, in order, which sees the stop.
    void aStoppedSerialQueueTellsItsWork()
    {
        SerialQueue queue;
        std::vector<bool> stops;
        queue.post([&stops](std::stop_token stop) { stops.push_back(stop.stop_requested()); });
        queue.wait();
        queue.requestStop();
        queue.post([&stops](std::stop_token stop) { stops.push_back(stop.stop_requested()); });
        queue.post([] { throw WorkCancelled(); });
        queue.post([&stops](std::stop_token stop) { stops.push_back(stop.stop_requested()); });
        queue.wait();
        QCOMPARE(stops, (std::vector<bool>{false, true, true}));
    }

    // Work stopped before it began is never called, and hands nothing back.
    void aTaskStoppedBeforeItBeginsDoesNotRun()
    {
        QObject context;
        bool ran = false;
        bool delivered = false;
        BusyPool busy;
        Task task = background::run(
            &context,
            [&ran](std::stop_token) {
                ran = true;
                return 1;
            },
            [&delivered](int) { delivered = true; });
        SerialQueue queue;
        bool queued = false;
        queue.post([&queued] { queued = true; });
        task.requestStop();
        QVERIFY(!task.isFinished());
        busy.open();
        task.wait();
        queue.wait();
        QVERIFY(task.isFinished());
        QVERIFY(!ran);
        QVERIFY(queued);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }

    // A stop asked for while the work runs reaches its token; what it
    // returns then is not delivered, nor is a call it queued earlier.
    void aTaskStoppedWhileRunningSeesItAndDeliversNothing()
    {
        QObject context;
        std::latch began(1);
        std::latch stopped(1);
        bool sawStop = false;
        std::vector<int> delivered;
        Task task = Task::start(&context, [&](const Task::Control &control) {
            control.deliver([&delivered] { delivered.push_back(1); });
            began.count_down();
            stopped.wait();
            sawStop = control.stopRequested() && control.stopToken().stop_requested();
            control.deliver([&delivered] { delivered.push_back(2); });
        });
        began.wait();
        task.requestStop();
        stopped.count_down();
        task.wait();
        QVERIFY(sawStop);
        QCoreApplication::processEvents();
        QVERIFY(delivered.empty());
    }

    // Unstopped, every part runs once and every call it delivers arrives on
    // the context's thread, in the order each part sent them.
    void partsDeliverToTheContextThread()
    {
        QObject context;
        std::vector<std::vector<int>> received(4);
        bool allOnContextThread = true;
        Task task = Task::start(&context, 4, [&](int part, const Task::Control &control) {
            for (int i = 0; i < 3; ++i) {
                control.deliver([&, part, i] {
                    allOnContextThread = allOnContextThread && QThread::currentThread() == context.thread();
                    received[size_t(part)].push_back(i);
                });
            }
            if (part == 3)
                throw WorkCancelled();
        });
        task.wait();
        QVERIFY(task.isFinished());
        QTRY_VERIFY(std::all_of(received.begin(), received.end(), [](const auto &r) { return r.size() == 3; }));
        for (const std::vector<int> &fromPart : received)
            QCOMPARE(fromPart, (std::vector<int>{0, 1, 2}));
        QVERIFY(allOnContextThread);
    }

    // A context that goes away while the work runs hears nothing of it,
    // neither what was queued before nor what comes after.
    void nothingIsDeliveredAfterTheContextIsDestroyed()
    {
        auto context = std::make_unique<QObject>();
        std::latch gone(1);
        std::latch queued(1);
        bool delivered = false;
        Task task = Task::start(context.get(), [&](const Task::Control &control) {
            control.deliver([&delivered] { delivered = true; });
            queued.count_down();
            gone.wait();
            control.deliver([&delivered] { delivered = true; });
        });
        queued.wait();
        context.reset();
        gone.count_down();
        task.wait();
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }

    // Destroying a task stops it and waits until its work has returned.
    void destroyingATaskWaitsForItsWork()
    {
        std::atomic<bool> ended = false;
        std::latch began(1);
        {
            Task task = Task::start(nullptr, [&](const Task::Control &control) {
                began.count_down();
                while (!control.stopRequested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ended = true;
            });
            began.wait();
        }
        QVERIFY(ended);
        // Assigning another task to it does the same for the first.
        ended = false;
        std::latch secondBegan(1);
        Task task = Task::start(nullptr, [&](const Task::Control &control) {
            secondBegan.count_down();
            while (!control.stopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = true;
        });
        secondBegan.wait();
        task = Task();
        QVERIFY(ended);
        QVERIFY(task.isFinished());
    }

    // Work runs behind the user-interface thread: the workers' nice value
    // is raised, the calling thread's is not.
    void workersRunAtALowerPriority()
    {
        const int own = priorityOfThisThread();
        if (own + background::kWorkerNice > 19)
            QSKIP("this process already runs at the lowest priority");
        std::optional<int> taskPriority;
        std::optional<int> queuePriority;
        Task task = Task::start(nullptr, [&taskPriority](const Task::Control &) { taskPriority = priorityOfThisThread(); });
        task.wait();
        SerialQueue queue;
        queue.post([&queuePriority] { queuePriority = priorityOfThisThread(); });
        queue.wait();
        QCOMPARE(taskPriority, own + background::kWorkerNice);
        QCOMPARE(queuePriority, own + background::kWorkerNice);
        QCOMPARE(priorityOfThisThread(), own);
        QCOMPARE(::getpriority(PRIO_PROCESS, 0), own);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
