#include "platform/FolderOpener.h"

#include "platform/Desktop.h"
#include "platform/PosixFiles.h"

#include <QUrl>

namespace FolderOpener {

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
    return !url.isEmpty() && Desktop::openUrl(QUrl::fromEncoded(url, QUrl::StrictMode));
}

} // namespace FolderOpener
