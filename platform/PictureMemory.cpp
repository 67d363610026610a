#include "platform/PictureMemory.h"

#include <QHash>
#include <QMutex>

namespace PictureMemory {

namespace {

struct Store {
    QMutex mutex;
    QHash<QString, QByteArray> pictures;
    quint64 next = 0;
};

Store &store()
{
    static Store instance;
    return instance;
}

} // namespace

QString hold(const QByteArray &bytes)
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    const QString key = QString::number(++s.next);
    s.pictures.insert(key, bytes);
    return key;
}

void release(const QString &key)
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    s.pictures.remove(key);
}

std::optional<QByteArray> find(const QString &key)
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    const auto it = s.pictures.constFind(key);
    if (it == s.pictures.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace PictureMemory
