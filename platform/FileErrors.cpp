#include "platform/FileErrors.h"

#include "platform/PosixFiles.h"

#include <cerrno>
#include <cstring>

namespace {
QString quotedName(const QString &path)
{
    return QStringLiteral("“%1”").arg(PosixFiles::escapedText(PosixFiles::displayName(path)));
}
} // namespace

namespace FileErrors {

QString describe(int error, const QString &path, Action action)
{
    const QString name = quotedName(path);
    const bool reading = action == Action::read;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("The file %1 couldn’t be %2 because there is no such file.")
            .arg(name, reading ? QStringLiteral("opened") : QStringLiteral("saved"));
    case EACCES:
    case EPERM:
        return QStringLiteral("The file %1 couldn’t be %2 because you don’t have permission to %3 it.")
            .arg(name, reading ? QStringLiteral("opened") : QStringLiteral("saved"),
                 reading ? QStringLiteral("view") : QStringLiteral("change"));
    case EROFS:
        return QStringLiteral("The file %1 couldn’t be saved because the volume is read only.").arg(name);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("The file %1 couldn’t be saved because there isn’t enough space.").arg(name);
    case EISDIR:
        return QStringLiteral("The file %1 couldn’t be %2 because it is a folder.")
            .arg(name, reading ? QStringLiteral("opened") : QStringLiteral("saved"));
    case PosixFiles::kNotRegularFile:
        return QStringLiteral("The file %1 couldn’t be %2 because it isn’t a regular file.")
            .arg(name, reading ? QStringLiteral("opened") : QStringLiteral("saved"));
    case ELOOP:
        return QStringLiteral("The file %1 couldn’t be %2 because its path leads round a loop of symbolic links.")
            .arg(name, reading ? QStringLiteral("opened") : QStringLiteral("saved"));
    default:
        return QStringLiteral("The file %1 couldn’t be %2: %3.")
            .arg(name, reading ? QStringLiteral("opened") : QStringLiteral("saved"),
                 QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString notMp3(const QString &path)
{
    return QStringLiteral("The file %1 couldn’t be opened because it isn’t an MP3 file.").arg(quotedName(path));
}

QString unreadableTag(const QString &path)
{
    return QStringLiteral("The file %1 couldn’t be saved because a part of its ID3 tag couldn’t be read; saving "
                          "would lose what it holds.")
        .arg(quotedName(path));
}

QString changedMeanwhile(const QString &path)
{
    return QStringLiteral("The file %1 couldn’t be saved because it changed while it was being saved.").arg(quotedName(path));
}

QString changedSinceOpened(const QString &path)
{
    return QStringLiteral("The file %1 couldn’t be saved because it changed since it was opened.").arg(quotedName(path));
}

QString damagedTag(const QString &path)
{
    return QStringLiteral("The file %1 couldn’t be used because its ID3 tag is damaged.").arg(quotedName(path));
}

} // namespace FileErrors
