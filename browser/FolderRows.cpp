#include "browser/FolderRows.h"

#include "browser/FileRow.h"

#include <QHash>

namespace {

// An item is known by its kind and path: the same path may turn from a file into a
// folder, which is another row.
const QString &pathOf(const FilesystemObject &item)
{
    return item.isDirectory() ? item.directory().path : item.file().path;
}

bool sameItem(const FilesystemObject &a, const FilesystemObject &b)
{
    return a.isDirectory() == b.isDirectory() && pathOf(a) == pathOf(b);
}

// How many rows of a listing stand for each item, by kind. A listing may name one path
// twice (a file and its placeholder), so each copy counts.
struct Counts {
    QHash<QString, int> files;
    QHash<QString, int> folders;

    explicit Counts(const Listing &listing)
    {
        for (const FilesystemObject &item : listing)
            ++of(item);
    }
    int &of(const FilesystemObject &item) { return (item.isDirectory() ? folders : files)[pathOf(item)]; }
    int count(const FilesystemObject &item) const
    {
        return (item.isDirectory() ? folders : files).value(pathOf(item));
    }
};

} // namespace

FolderRows::FolderRows(QObject *parent)
    : QAbstractListModel(parent)
{
    FileRow::followPictures(*this, [this](int row) {
        const FSFile *file = m_items[size_t(row)].asFile();
        return file ? file->path : QString();
    }, ThumbnailSourceRole);
}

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
    // Rows beyond the copies the new listing holds go, the last copies first.
    const Counts wanted(next);
    Counts held(m_items);
    const auto surplus = [&](int row) {
        const FilesystemObject &item = m_items[size_t(row)];
        int &n = held.of(item);
        if (n <= wanted.count(item))
            return false;
        --n;
        return true;
    };
    // From the end, one block of neighbouring rows at a time.
    int last = rowCount() - 1;
    while (last >= 0) {
        if (!surplus(last)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && surplus(first - 1))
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
    const int n = int(next.size());
    if (before == 0) {
        // The first listing: all of it at once.
        if (n > 0) {
            beginInsertRows({}, 0, n - 1);
            m_items = std::move(next);
            endInsertRows();
            Q_EMIT countChanged();
        }
        return;
    }
    if (n == before && std::equal(m_items.begin(), m_items.end(), next.begin(), sameItem)) {
        // The same rows (the usual refresh): only values that differ are told.
        for (int i = 0; i < n; ++i) {
            const bool changed = m_items[size_t(i)] != next[size_t(i)];
            m_items[size_t(i)] = std::move(next[size_t(i)]); // a folder's listing below it may differ
            if (changed)
                Q_EMIT dataChanged(index(i), index(i));
        }
        return;
    }

    removeMissing(next);
    // Every row left is wanted somewhere at or after i: the copies of each item in
    // rows i and below never outnumber those of next from i on.
    Counts ahead(m_items);
    for (int i = 0; i < n;) {
        FilesystemObject &wanted = next[size_t(i)];
        if (i < rowCount() && sameItem(m_items[size_t(i)], wanted)) {
            --ahead.of(wanted);
            const bool changed = m_items[size_t(i)] != wanted;
            m_items[size_t(i)] = std::move(wanted);
            if (changed)
                Q_EMIT dataChanged(index(i), index(i));
            ++i;
            continue;
        }
        if (ahead.count(wanted) > 0) {
            // Further down: bring it up here. Listings keep their order, so this is rare.
            int from = i + 1;
            while (!sameItem(m_items[size_t(from)], wanted))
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
        while (end < n && ahead.count(next[size_t(end)]) == 0)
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
