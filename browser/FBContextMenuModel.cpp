#include "browser/FBContextMenuModel.h"

#include "browser/FolderScreen.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "model/Text.h"
#include "platform/Bundle.h"
#include "platform/ImageCodec.h"
#include "platform/PictureLibrary.h"
#include "platform/WorkThreads.h"

#include <QThreadPool>
#include <algorithm>

namespace {

using Entry = FBContextMenuModel::Entry;

Entry entry(FBContextMenuModel::Action action, const char *key, const char *symbol)
{
    return {action, QString::fromLatin1(key), QString::fromLatin1(symbol)};
}

const Entry &divider()
{
    static const Entry value{FBContextMenuModel::Divider, {}, {}};
    return value;
}

bool isAudio(const FilesystemObject &item)
{
    const FSFile *file = item.asFile();
    return file && file->type == FileType::audio;
}

// The folder's listing, read now (the whole tree below it, links not followed).
Listing listingOf(FolderScreen *screen, const QString &path)
{
    FilesystemManager *manager = screen ? screen->fileManager() : nullptr;
    return manager ? manager->files(path) : Listing{};
}

} // namespace

void FBContextMenuModel::setScreen(FolderScreen *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    Q_EMIT screenChanged();
}

bool FBContextMenuModel::containsAudio(const Listing &listing)
{
    return std::any_of(listing.begin(), listing.end(), isAudio);
}

bool FBContextMenuModel::subfoldersContainAudio(const Listing &listing)
{
    return std::any_of(listing.begin(), listing.end(), [](const FilesystemObject &item) {
        const FSDirectory *folder = item.asDirectory();
        return folder && (containsAudio(folder->files) || subfoldersContainAudio(folder->files));
    });
}

QList<Entry> FBContextMenuModel::entriesFor(const FilesystemObject &item)
{
    QList<Entry> entries;
    if (const FSFile *file = item.asFile()) {
        switch (file->type) {
        case FileType::audio:
            entries << entry(Play, "Shared.Play", "play")
                    << entry(PlayNext, "Shared.Play.Next", "text.line.first.and.arrowtriangle.forward")
                    << entry(PlayLast, "Shared.Play.Last", "text.line.last.and.arrowtriangle.forward") << divider();
            break;
        case FileType::image:
            if (!ImageCodec::imageSize(file->path).isEmpty())
                entries << entry(SaveToPhotos, "Shared.SaveToPhotos", "square.and.arrow.down");
            entries << divider(); // also without the entry above
            break;
        case FileType::zip:
            entries << entry(Extract, "Shared.Extract", "archivebox") << divider();
            break;
        case FileType::text:
        case FileType::pdf:
        case FileType::notSet:
            break;
        }
        if (file->extension == QLatin1String("mp3"))
            entries << entry(EditTag, "Shared.EditTag.Single", "tag") << divider();
        entries << entry(RenameFile, "Shared.Rename", "pencil");
    } else if (const FSDirectory *folder = item.asDirectory()) {
        // One reading of the tree answers both questions.
        const Listing listing = folder->files;
        const bool own = containsAudio(listing);
        const bool below = subfoldersContainAudio(listing);
        if (own)
            entries << entry(PlayFolder, "Shared.Play.Folder", "play");
        if (below)
            entries << entry(PlayFolderRecursive, "Shared.Play.Folder.Recursive", "play");
        if (own || below)
            entries << divider();
        entries << entry(RenameDirectory, "Shared.Rename", "pencil");
    }
    entries << entry(Delete, "Shared.Delete", "trash");
    return entries;
}

void FBContextMenuModel::build(int row)
{
    // No menu while the folder is being deleted.
    const FilesystemObject *item = m_screen && !m_screen->isDeleting() ? m_screen->rows()->item(row) : nullptr;
    if (!item) {
        beginResetModel();
        m_item.reset();
        m_entries.clear();
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    build(*item);
}

void FBContextMenuModel::build(const FilesystemObject &item)
{
    FilesystemObject built = item;
    // A folder's entries come from what is on the disk now, not from the listing the
    // row was made with.
    if (built.isDirectory())
        built.directory().files = listingOf(m_screen, built.directory().path);
    QList<Entry> entries = entriesFor(built);
    // The menu is made anew each time it opens: a new model, not a change of rows.
    beginResetModel();
    m_item = std::move(built);
    m_entries = std::move(entries);
    endResetModel();
    Q_EMIT countChanged();
}

int FBContextMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FBContextMenuModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return e.key.isEmpty() ? QString() : Bundle::main().localizedString(e.key);
    case KeyRole: return e.key;
    case SymbolRole: return e.symbol;
    case ActionRole: return int(e.action);
    case IsDividerRole: return e.action == Divider;
    case IsDestructiveRole: return e.action == Delete;
    }
    return {};
}

QHash<int, QByteArray> FBContextMenuModel::roleNames() const
{
    return {{TitleRole, "title"},       {KeyRole, "key"},           {SymbolRole, "symbol"},
            {ActionRole, "action"},     {IsDividerRole, "isDivider"}, {IsDestructiveRole, "isDestructive"}};
}

QVariantMap FBContextMenuModel::at(int index) const
{
    QVariantMap values;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        values.insert(QString::fromLatin1(it.value()), data(this->index(index), it.key()));
    return values;
}

void FBContextMenuModel::trigger(int index)
{
    if (index < 0 || index >= m_entries.size() || !m_item || !m_screen || m_screen->isDeleting())
        return;
    FolderScreen *screen = m_screen;
    MediaPlayerManager *player = screen->mediaPlayer();
    const FilesystemObject item = *m_item; // what follows may rebuild the menu
    const FSFile *file = item.asFile();
    switch (m_entries.at(index).action) {
    case Divider: break;
    case Play:
        if (player && file)
            player->play(*file, true);
        break;
    case PlayNext:
        if (player && file)
            player->playNext(*file);
        break;
    case PlayLast:
        if (player && file)
            player->playLast(*file);
        break;
    case SaveToPhotos: saveToPictures(); break;
    case Extract:
        if (file)
            screen->extractZIP(*file);
        break;
    case EditTag:
        if (file && screen->navigationManager())
            screen->navigationManager()->filesTabPath()->append(ViewPath::tagEditorSingle(*file));
        break;
    case RenameFile:
        if (file)
            screen->state()->requestFileRename(*file);
        break;
    case RenameDirectory:
        if (const FSDirectory *folder = item.asDirectory())
            screen->state()->requestDirectoryRename(*folder);
        break;
    case PlayFolder: playFolder(false); break;
    case PlayFolderRecursive: playFolder(true); break;
    case Delete: screen->state()->requestDeletion(item); break;
    }
}

void FBContextMenuModel::playFolder(bool recursive)
{
    MediaPlayerManager *player = m_screen->mediaPlayer();
    const FSDirectory *folder = m_item->asDirectory();
    if (!player || !folder)
        return;
    const QString path = folder->path;
    player->stopAndClearQueue();
    enqueueAudioFiles(*player, listingOf(m_screen, path), recursive);
    player->play();
}

void FBContextMenuModel::enqueueAudioFiles(MediaPlayerManager &player, const Listing &listing, bool recursive)
{
    // By name alone, stably: files and folders of equal name keep the listing's order.
    // Each name is made canonical once, not at every comparison.
    std::vector<std::pair<QString, const FilesystemObject *>> keyed;
    keyed.reserve(listing.size());
    for (const FilesystemObject &item : listing)
        keyed.emplace_back(Text::canonical(item.name()), &item);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return Text::compareCanonical(a.first, b.first) < 0;
    });
    std::vector<const FilesystemObject *> sorted;
    sorted.reserve(keyed.size());
    for (const auto &[key, item] : keyed)
        sorted.push_back(item);
    for (const FilesystemObject *item : sorted)
        if (isAudio(*item))
            player.playLast(item->file());
    if (!recursive)
        return;
    for (const FilesystemObject *item : sorted)
        if (const FSDirectory *folder = item->asDirectory())
            enqueueAudioFiles(player, folder->files, true);
}

void FBContextMenuModel::saveToPictures()
{
    const FSFile *file = m_item->asFile();
    if (!file)
        return;
    // A copy of a big picture takes a moment; a refusal is not reported.
    WorkThreads::pool()->start([path = file->path, folder = PictureLibrary::folder()] {
        PictureLibrary::saveCopy(path, folder);
    });
}
