#include "tags/TagRecoveryNotices.h"

#include <QCoreApplication>
#include <QThread>

Q_GLOBAL_STATIC(TagRecoveryNotices, g_notices)

TagRecoveryNotices::TagRecoveryNotices()
{
    // Made by whichever thread asks first, often a worker that ends before it does.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

TagRecoveryNotices *TagRecoveryNotices::instance()
{
    return g_notices();
}

void TagRecoveryNotices::post(const QList<TagJournal::Notice> &notices)
{
    if (notices.isEmpty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_pending += notices;
    }
    Q_EMIT posted();
}

QList<TagJournal::Notice> TagRecoveryNotices::take()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_pending, {});
}
