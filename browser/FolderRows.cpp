#include "browser/FolderRows.h"

#include "browser/FileRow.h"

#include <QHash>
#include <algorithm>
#include <utility>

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
    explicit Counts(const std::vector<const FilesystemObject *> &rows)
    {
        for (const FilesystemObject *item : rows)
            ++of(*item);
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
        const FSFile *file = m_rows[size_t(row)]->asFile();
        return file ? file->path : QString();
    }, ThumbnailSourceRole);
}

int FolderRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const Listing &FolderRows::listing() const
{
    static const Listing none;
    return m_listing ? *m_listing : none;
}

const FilesystemObject *FolderRows::item(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)] : nullptr;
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
    Counts held(m_rows);
    const auto surplus = [&](int row) {
        const FilesystemObject &item = *m_rows[size_t(row)];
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
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }
}

// The rows point into the listing shown; while the new one is applied, a row points
// into the old listing until it is matched with its item of the new, so the old one
// is held until the end.
void FolderRows::setListing(SharedListing shared)
{
    if (!shared)
        shared = std::make_shared<const Listing>();
    const SharedListing previous = std::exchange(m_listing, shared);
    const Listing &next = *shared;
    const int before = rowCount();
    const int n = int(next.size());
    if (before == 0) {
        // The first listing: all of it at once.
        if (n > 0) {
            beginInsertRows({}, 0, n - 1);
            m_rows.reserve(size_t(n));
            for (const FilesystemObject &item : next)
                m_rows.push_back(&item);
            endInsertRows();
            Q_EMIT countChanged();
        }
        return;
    }
    if (n == before && std::equal(m_rows.begin(), m_rows.end(), next.begin(),
                                  [](const FilesystemObject *a, const FilesystemObject &b) { return sameItem(*a, b); })) {
        // The same rows (the usual refresh): only values that differ are told.
        for (int i = 0; i < n; ++i) {
            const bool changed = *m_rows[size_t(i)] != next[size_t(i)];
            m_rows[size_t(i)] = &next[size_t(i)]; // a folder's listing below it may differ
            if (changed)
                Q_EMIT dataChanged(index(i), index(i));
        }
        return;
    }

    removeMissing(next);
    // Every row left is wanted somewhere at or after i: the copies of each item in
    // rows i and below never outnumber those of next from i on.
    Counts ahead(m_rows);
    for (int i = 0; i < n;) {
        const FilesystemObject &wanted = next[size_t(i)];
        if (i < rowCount() && sameItem(*m_rows[size_t(i)], wanted)) {
            --ahead.of(wanted);
            const bool changed = *m_rows[size_t(i)] != wanted;
            m_rows[size_t(i)] = &wanted;
            if (changed)
                Q_EMIT dataChanged(index(i), index(i));
            ++i;
            continue;
        }
        if (ahead.count(wanted) > 0) {
            // Further down: bring it up here. Listings keep their order, so this is rare.
            int from = i + 1;
            while (!sameItem(*m_rows[size_t(from)], wanted))
                ++from;
            beginMoveRows({}, from, from, {}, i);
            const FilesystemObject *moving = m_rows[size_t(from)];
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, moving);
            endMoveRows();
            continue; // compared as an unchanged row next
        }
        // New: insert it together with the new items that follow it.
        int end = i + 1;
        while (end < n && ahead.count(next[size_t(end)]) == 0)
            ++end;
        beginInsertRows({}, i, end - 1);
        std::vector<const FilesystemObject *> added;
        added.reserve(size_t(end - i));
        for (int k = i; k < end; ++k)
            added.push_back(&next[size_t(k)]);
        m_rows.insert(m_rows.begin() + i, added.begin(), added.end());
        endInsertRows();
        i = end;
    }
    if (rowCount() != before)
        Q_EMIT countChanged();
}
