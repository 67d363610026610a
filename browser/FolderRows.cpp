#include "browser/FolderRows.h"

#include "browser/FileRow.h"

#include <QHash>
#include <QSet>

namespace {

// An item's identity across listings: the same path may turn from a file into a
// folder, which is another row.
QString keyOf(const FilesystemObject &item)
{
    return (item.isDirectory() ? QLatin1Char('d') : QLatin1Char('f')) + item.path();
}

} // namespace

int FolderRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

const FilesystemObject *FolderRows::item(int row) const
{
    return row >= 0 && row < rowCount() ? &m_items[size_t(row)] : nullptr;
}

FolderRows::Kind FolderRows::kindOf(const FilesystemObject &item)
{
    if (item.isDirectory())
        return Directory;
    switch (item.file().type) {
    case FileType::audio: return Audio;
    case FileType::image: return Image;
    case FileType::text: return Text;
    case FileType::pdf: return Pdf;
    case FileType::zip: return Zip;
    case FileType::notSet: break;
    }
    return Other;
}

QVariant FolderRows::data(const QModelIndex &index, int role) const
{
    const FilesystemObject *entry = item(index.row());
    if (!entry || index.parent().isValid() || index.column() != 0)
        return {};
    const FSFile *file = entry->asFile();
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return FileRow::displayName(entry->name());
    case KindRole:
        return int(kindOf(*entry));
    case IconRole:
        return file ? fileTypeIcon(file->type) : QStringLiteral("Folder");
    case ThumbnailSourceRole:
        return file ? FileRow::thumbnailSource(*file) : QString();
    case SizeTextRole:
        return file ? FileRow::sizeText(file->path) : QString();
    case ExtensionRole:
        return file ? file->extension : QString();
    case FileRole:
        return file ? QVariant::fromValue(*file) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderRows::roleNames() const
{
    return {
        {NameRole, "name"},
        {KindRole, "kind"},
        {IconRole, "iconName"},
        {ThumbnailSourceRole, "thumbnailSource"},
        {SizeTextRole, "sizeText"},
        {ExtensionRole, "fileExtension"},
        {FileRole, "file"},
    };
}

void FolderRows::removeMissing(const Listing &next)
{
    QSet<QString> kept;
    kept.reserve(qsizetype(next.size()));
    for (const FilesystemObject &item : next)
        kept.insert(keyOf(item));
    // From the end, one block of neighbouring rows at a time.
    int last = rowCount() - 1;
    while (last >= 0) {
        if (kept.contains(keyOf(m_items[size_t(last)]))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !kept.contains(keyOf(m_items[size_t(first - 1)])))
            --first;
        beginRemoveRows({}, first, last);
        m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }
}

void FolderRows::setListing(Listing next)
{
    const int before = rowCount();
    removeMissing(next);

    QSet<QString> present;
    present.reserve(rowCount());
    for (const FilesystemObject &item : m_items)
        present.insert(keyOf(item));

    const int n = int(next.size());
    for (int i = 0; i < n;) {
        const QString key = keyOf(next[size_t(i)]);
        if (i < rowCount() && keyOf(m_items[size_t(i)]) == key) {
            if (m_items[size_t(i)] != next[size_t(i)]) {
                m_items[size_t(i)] = next[size_t(i)];
                Q_EMIT dataChanged(index(i), index(i));
            } else {
                // Same row: keep the new value (a folder's listing below it may differ).
                m_items[size_t(i)] = std::move(next[size_t(i)]);
            }
            ++i;
            continue;
        }
        if (present.contains(key)) {
            // Further down: bring it up here. Listings keep their order, so this is rare.
            int from = i + 1;
            while (keyOf(m_items[size_t(from)]) != key)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            FilesystemObject moving = std::move(m_items[size_t(from)]);
            m_items.erase(m_items.begin() + from);
            m_items.insert(m_items.begin() + i, std::move(moving));
            endMoveRows();
            continue; // compared as an unchanged row next
        }
        // New: insert it together with the new items that follow it.
        int end = i + 1;
        while (end < n && !present.contains(keyOf(next[size_t(end)])))
            ++end;
        beginInsertRows({}, i, end - 1);
        m_items.insert(m_items.begin() + i, std::make_move_iterator(next.begin() + i),
                       std::make_move_iterator(next.begin() + end));
        endInsertRows();
        i = end;
    }
    if (rowCount() != before)
        Q_EMIT countChanged();
}
