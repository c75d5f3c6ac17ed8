#pragma once

#include <QObject>

class QSocketNotifier;

// The ways the program is told to end at once, without questions: the
// signals SIGTERM, SIGHUP and SIGINT, and the desktop session ending
// (Qt's commitDataRequest). A signal arrives through a pipe that the
// event loop watches, so what follows runs as any other event; after the
// first, a second signal ends the program the system's way at once.
// One at a time.
class EndRequests : public QObject {
    Q_OBJECT
public:
    explicit EndRequests(QObject *parent = nullptr);
    ~EndRequests() override;

signals:
    void endRequested();

private:
    void signalled();

    QSocketNotifier *m_notifier = nullptr;
};
