#include "browser/FilesScreen.h"

#include "managers/FilesystemManager.h"
#include "managers/NavigationManager.h"
#include "managers/PlaylistManager.h"
#include "platform/AppInfo.h"
#include "platform/Bundle.h"
#include "platform/CloudContainer.h"
#include "platform/FolderOpener.h"
#include "platform/SecurityScopedAccess.h"
#include "tags/TagRecoveryNotices.h"

FilesScreen::FilesScreen(QObject *parent)
    : QObject(parent)
{
    reloadRows();
    // Recovery runs on workers: what it posts is taken on this screen's thread.
    connect(TagRecoveryNotices::instance(), &TagRecoveryNotices::posted, this, &FilesScreen::takeRecoveryNotices,
            Qt::QueuedConnection);
    takeRecoveryNotices();
}

FilesScreen::FilesScreen(FilesystemManager *fileManager, NavigationManager *navigationManager,
                         PlaylistManager *playlistManager, QObject *parent)
    : FilesScreen(parent)
{
    setFileManager(fileManager);
    setNavigationManager(navigationManager);
    setPlaylistManager(playlistManager);
}

void FilesScreen::setFileManager(FilesystemManager *manager)
{
    if (m_fileManager == manager)
        return;
    m_fileManager = manager;
    Q_EMIT fileManagerChanged();
}

void FilesScreen::setNavigationManager(NavigationManager *manager)
{
    if (m_navigationManager == manager)
        return;
    m_navigationManager = manager;
    Q_EMIT navigationManagerChanged();
}

void FilesScreen::setPlaylistManager(PlaylistManager *manager)
{
    if (m_playlistManager == manager)
        return;
    m_playlistManager = manager;
    Q_EMIT playlistManagerChanged();
}

QString FilesScreen::title() const
{
    return Bundle::main().localizedString(QStringLiteral("ViewTitle.Files"));
}

void FilesScreen::setIsPresentingMoreSheet(bool value)
{
    if (m_isPresentingMoreSheet == value)
        return;
    m_isPresentingMoreSheet = value;
    Q_EMIT isPresentingMoreSheetChanged();
}

void FilesScreen::setIsSelectingExternalDirectory(bool value)
{
    if (m_isSelectingExternalDirectory == value)
        return;
    m_isSelectingExternalDirectory = value;
    Q_EMIT isSelectingExternalDirectoryChanged();
}

void FilesScreen::setIsCreatingPlaylist(bool value)
{
    if (m_isCreatingPlaylist == value)
        return;
    const bool old = m_isCreatingPlaylist;
    m_isCreatingPlaylist = value;
    Q_EMIT isCreatingPlaylistChanged();
    createPlaylistIfNamed(old, value);
}

void FilesScreen::setNewPlaylistName(const QString &name)
{
    if (m_newPlaylistName == name)
        return;
    m_newPlaylistName = name;
    Q_EMIT newPlaylistNameChanged();
}

void FilesScreen::createPlaylistIfNamed(bool oldValue, bool newValue)
{
    // Only when the alert closes, and then only with a name (taken as typed).
    if (!(oldValue && !newValue) || m_newPlaylistName.isEmpty())
        return;
    if (m_playlistManager)
        m_playlistManager->createPlaylist(m_newPlaylistName);
    setNewPlaylistName(QString());
}

void FilesScreen::reloadRows()
{
    const bool shows = CloudContainer::hasIdentityToken();
    if (shows == m_showsCloudRow)
        return;
    m_showsCloudRow = shows;
    Q_EMIT showsCloudRowChanged();
}

void FilesScreen::openStorageLocation(StorageLocation location)
{
    if (m_navigationManager)
        m_navigationManager->filesTabPath()->append(ViewPath::fileBrowser(std::nullopt, location));
}

bool FilesScreen::openFilesApp()
{
    const auto documents = AppInfo::documentsDirectory();
    return documents && FolderOpener::open(*documents);
}

void FilesScreen::didPickExternalFolder(const QString &path)
{
    if (m_fileManager) {
        m_fileManager->setDirectory(path);
        m_fileManager->setStorageLocation(StorageLocation::external);
    }
    // The access, once started, is held for the rest of the run.
    if (!SecurityScopedAccess::startAccessing(path)) {
        SecurityScopedAccess::stopAccessing(path);
        return;
    }
    if (m_navigationManager)
        m_navigationManager->filesTabPath()->append(ViewPath::fileBrowser(std::nullopt, StorageLocation::external));
}

void FilesScreen::refresh()
{
    m_forceRefreshFlag = !m_forceRefreshFlag;
    Q_EMIT forceRefreshFlagChanged();
    // The flag's change rebuilds the rows.
    reloadRows();
}

void FilesScreen::setIsPresentingRecoveryNotice(bool value)
{
    if (m_isPresentingRecoveryNotice == value)
        return;
    m_isPresentingRecoveryNotice = value;
    Q_EMIT isPresentingRecoveryNoticeChanged();
    if (!value && !m_recoveryLines.isEmpty()) {
        m_recoveryLines.clear();
        Q_EMIT recoveryNoticeChanged();
    }
}

QString FilesScreen::recoveryNotice() const
{
    // The alert does not scroll: a few lines fit on the smallest screen.
    constexpr qsizetype kShown = 5;
    if (m_recoveryLines.size() <= kShown + 1)
        return m_recoveryLines.join(u'\n');
    QString more = Bundle::main().localizedString(QStringLiteral("Alert.TagRecovery.More"));
    more.replace(QStringLiteral("%1"), QString::number(m_recoveryLines.size() - kShown));
    return QStringList(m_recoveryLines.mid(0, kShown)).join(u'\n') + u'\n' + more;
}

void FilesScreen::takeRecoveryNotices()
{
    const QList<TagJournal::Notice> notices = TagRecoveryNotices::instance()->take();
    if (notices.isEmpty())
        return;
    const Bundle &bundle = Bundle::main();
    for (const TagJournal::Notice &notice : notices) {
        // A file not found and a journal that cannot be read say the same to the user.
        const char *key = "Alert.TagRecovery.Damaged";
        switch (notice.kind) {
        case TagJournal::Notice::Kind::restored:
            key = "Alert.TagRecovery.Restored";
            break;
        case TagJournal::Notice::Kind::notFound:
        case TagJournal::Notice::Kind::damaged:
            break;
        case TagJournal::Notice::Kind::unreadable:
            key = "Alert.TagRecovery.Unreadable";
            break;
        }
        m_recoveryLines.append(bundle.localizedString(QLatin1String(key)).replace(QStringLiteral("%1"), notice.name));
    }
    Q_EMIT recoveryNoticeChanged();
    setIsPresentingRecoveryNotice(true);
}
