#include "platform/PictureVersions.h"

#include "platform/MainThread.h"

#include <QHash>
#include <QMutex>

namespace {

// Grows by one entry per file saved during the run: small, and never worth pruning.
struct Versions {
    QMutex mutex;
    QHash<QString, quint64> byPath;
};

Versions &versions()
{
    static Versions instance;
    return instance;
}

} // namespace

PictureVersions &PictureVersions::instance()
{
    static PictureVersions notifier;
    return notifier;
}

quint64 PictureVersions::of(const QString &path)
{
    Versions &v = versions();
    QMutexLocker lock(&v.mutex);
    return v.byPath.value(path);
}

void PictureVersions::bump(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    {
        Versions &v = versions();
        QMutexLocker lock(&v.mutex);
        for (const QString &path : paths)
            ++v.byPath[path];
    }
    MainThread::post([paths] { Q_EMIT instance().changed(paths); });
}
