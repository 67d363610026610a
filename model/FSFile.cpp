#include "model/FSFile.h"

#include "model/Text.h"
#include "platform/AppInfo.h"
#include "platform/Console.h"
#include "platform/PosixFiles.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

// A path names one file as the file system does, byte for byte: two names that
// differ only in Unicode normalisation are two files. The other texts follow the
// canonical rules.
bool FSFile::operator==(const FSFile &other) const
{
    return type == other.type && path == other.path && Text::equal(name, other.name)
        && Text::equal(extension, other.extension) && Text::equal(playbackQueueID, other.playbackQueueID);
}

size_t qHash(const FSFile &file, size_t seed)
{
    return qHash(file.path, seed);
}

QString FSFile::containingFolderName() const
{
    // The path names a folder when it ends in "/": its parent is then the folder
    // above it, as with any other file location.
    QString location = path;
    while (location.size() > 1 && location.endsWith(QLatin1Char('/')))
        location.chop(1);
    const qsizetype slash = location.lastIndexOf(QLatin1Char('/'));
    QString parent;
    if (slash > 0)
        parent = location.left(slash);
    else if (slash == 0)
        parent = QStringLiteral("/");
    else
        parent = QDir::currentPath();
    // A name to show: bytes that were not UTF-8 show as U+FFFD.
    const QString folderName = parent == QLatin1String("/") ? QStringLiteral("/")
                                                            : PosixFiles::displayText(QFileInfo(parent).fileName());

    if (folderName != QLatin1String("Documents"))
        return folderName;

    QString error;
    const auto documents = AppInfo::documentsDirectory(&error);
    if (!documents) {
        Console::printLine(error);
        return AppInfo::displayName();
    }
    if (QDir::cleanPath(*documents) == QDir::cleanPath(parent))
        return AppInfo::displayName();
    return folderName;
}
