#include "platform/SecurityScopedAccess.h"

#include "platform/PosixFiles.h"

#include <unistd.h>

bool SecurityScopedAccess::startAccessing(const QString &path)
{
    const QByteArray native = PosixFiles::nativePath(path);
    return !native.isEmpty() && ::access(native.constData(), R_OK) == 0;
}

void SecurityScopedAccess::stopAccessing(const QString &)
{
}
