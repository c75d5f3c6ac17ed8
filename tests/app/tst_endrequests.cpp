/*
 * Checks that raising SIGTERM, SIGHUP or SIGINT in the test process makes a live EndRequests emit
 * endRequested exactly once; QTRY_COMPARE keeps running the event loop until the count reaches one
 * or times out.
 */
#include "app/EndRequests.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestEndRequests : public QObject {
    Q_OBJECT
private slots:
    // SIGTERM, SIGHUP and SIGINT reach the event loop as a request to end.
    void signalsBecomeEndRequests_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalsBecomeEndRequests()
    {
        QFETCH(int, signal);
        EndRequests requests;
        QSignalSpy ended(&requests, &EndRequests::endRequested);
        ::raise(signal);
        QTRY_COMPARE(ended.count(), 1);
    }
};

QTEST_MAIN(TestEndRequests)
#include "tst_endrequests.moc"
