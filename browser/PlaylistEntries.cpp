#include "browser/PlaylistEntries.h"

#include "browser/FileRow.h"
#include "platform/Console.h"
#include "platform/PosixFiles.h"

#include <QLocale>

#include <cerrno>
#include <sys/stat.h>

PlaylistEntries::PlaylistEntries(QObject *parent)
    : QAbstractListModel(parent)
{
    FileRow::followPictures(*this, [this](int row) { return m_items.at(row).path; }, ThumbnailSourceRole);
}

void PlaylistEntries::setItems(const QList<PlaylistItem> &items)
{
    const int common = int(std::min(m_items.size(), items.size()));
    for (int row = 0; row < common; ++row) {
        if (m_items.at(row) != items.at(row)) {
            m_items[row] = items.at(row);
            Q_EMIT dataChanged(index(row), index(row));
        }
    }
    if (items.size() > m_items.size()) {
        beginInsertRows({}, int(m_items.size()), int(items.size()) - 1);
        m_items.append(items.mid(m_items.size()));
        endInsertRows();
    } else if (items.size() < m_items.size()) {
        beginRemoveRows({}, int(items.size()), int(m_items.size()) - 1);
        m_items.resize(items.size());
        endRemoveRows();
    }
}

FSFile PlaylistEntries::fileOf(const PlaylistItem &item)
{
    return FSFile{item.path, QStringLiteral("mp3"), item.path, FileType::audio, QString()};
}

QString PlaylistEntries::sizeText(const QString &path)
{
    qint64 size = 0;
    struct stat status {};
    const QByteArray native = PosixFiles::nativePath(path);
    if (!native.isEmpty() && ::stat(native.constData(), &status) == 0)
        size = status.st_size;
    else
        Console::printLine(PosixFiles::describe(native.isEmpty() ? ENOENT : errno, PosixFiles::Action::open,
                                                PosixFiles::displayName(path)));
    return QLocale().formattedDataSize(size, 1, QLocale::DataSizeSIFormat);
}

int PlaylistEntries::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PlaylistEntries::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlaylistItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
    case PathRole:
        return item.path;
    case SizeTextRole:
        // Read afresh each time the row is built, as the file may have changed.
        return sizeText(item.path);
    case FileRole:
        return QVariant::fromValue(fileOf(item));
    case OrderRole:
        return item.order;
    case ThumbnailSourceRole:
        return FileRow::thumbnailSource(fileOf(item));
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistEntries::roleNames() const
{
    return {{NameRole, "name"}, {PathRole, "path"}, {SizeTextRole, "sizeText"}, {FileRole, "file"}, {OrderRole, "order"}, {ThumbnailSourceRole, "thumbnailSource"}};
}
