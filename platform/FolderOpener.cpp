#include "platform/FolderOpener.h"

#include "platform/PosixFiles.h"

#include <QMutex>

namespace FolderOpener {

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

Opener &installed()
{
    static Opener opener;
    return opener;
}

} // namespace

Opener install(Opener opener)
{
    QMutexLocker lock(&mutex());
    std::swap(installed(), opener);
    return opener;
}

QByteArray fileUrl(const QString &path)
{
    const QByteArray native = PosixFiles::nativePath(path);
    if (native.isEmpty() || !native.startsWith('/'))
        return {};
    return QByteArrayLiteral("file://") + native.toPercentEncoding("/");
}

bool open(const QString &path)
{
    const QByteArray url = fileUrl(path);
    if (url.isEmpty())
        return false;
    Opener opener;
    {
        QMutexLocker lock(&mutex());
        opener = installed();
    }
    return opener && opener(url);
}

} // namespace FolderOpener
