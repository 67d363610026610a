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
    const QString done = reading ? QStringLiteral("opened") : QStringLiteral("saved");
    const QString why = PosixFiles::fileReason(error, reading);
    if (why.isEmpty())
        return QStringLiteral("The file %1 couldn’t be %2: %3.").arg(name, done, QString::fromLocal8Bit(std::strerror(error)));
    return QStringLiteral("The file %1 couldn’t be %2 because %3.").arg(name, done, why);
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
