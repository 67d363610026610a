#pragma once

#include "tags/TagJournal.h"

#include <QList>
#include <QObject>
#include <mutex>

// What journal recovery has to tell the user, held until a screen takes it: recovery
// runs on worker threads, at start-up before any screen exists and before saves, and
// each notice is to be shown once. Any thread may post and take.
class TagRecoveryNotices : public QObject
{
    Q_OBJECT

public:
    TagRecoveryNotices();

    // The one instance; it lives as long as the process.
    static TagRecoveryNotices *instance();

    void post(const QList<TagJournal::Notice> &notices);
    // Every notice not taken yet, oldest first; each is taken once.
    QList<TagJournal::Notice> take();

Q_SIGNALS:
    // Emitted on the posting thread: connect with a receiver to have it queued.
    void posted();

private:
    std::mutex m_mutex;
    QList<TagJournal::Notice> m_pending;
};
