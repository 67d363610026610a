#pragma once

#include "model/StorageLocation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class FilesystemManager;
class NavigationManager;
class PlaylistManager;

// The root screen of the Files stack: the storage locations to browse, the row that
// shows the documents folder in the desktop's file manager, the More sheet, the
// external folder's picker, the create-playlist alert and the alert that tells what
// the recovery of interrupted tag saves did.
class FilesScreen : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("managers/FilesystemManager.h")
    Q_MOC_INCLUDE("managers/NavigationManager.h")
    Q_MOC_INCLUDE("managers/PlaylistManager.h")
    Q_PROPERTY(FilesystemManager *fileManager READ fileManager WRITE setFileManager NOTIFY fileManagerChanged)
    Q_PROPERTY(NavigationManager *navigationManager READ navigationManager WRITE setNavigationManager NOTIFY navigationManagerChanged)
    Q_PROPERTY(PlaylistManager *playlistManager READ playlistManager WRITE setPlaylistManager NOTIFY playlistManagerChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The cloud row is offered while an account is signed in; asked again whenever
    // the rows are built anew (see reloadRows()).
    Q_PROPERTY(bool showsCloudRow READ showsCloudRow NOTIFY showsCloudRowChanged)
    Q_PROPERTY(bool isPresentingMoreSheet READ isPresentingMoreSheet WRITE setIsPresentingMoreSheet NOTIFY isPresentingMoreSheetChanged)
    Q_PROPERTY(bool isSelectingExternalDirectory READ isSelectingExternalDirectory WRITE setIsSelectingExternalDirectory NOTIFY isSelectingExternalDirectoryChanged)
    Q_PROPERTY(bool isCreatingPlaylist READ isCreatingPlaylist WRITE setIsCreatingPlaylist NOTIFY isCreatingPlaylistChanged)
    Q_PROPERTY(QString newPlaylistName READ newPlaylistName WRITE setNewPlaylistName NOTIFY newPlaylistNameChanged)
    Q_PROPERTY(bool canCreatePlaylist READ canCreatePlaylist NOTIFY newPlaylistNameChanged)
    Q_PROPERTY(bool forceRefreshFlag READ forceRefreshFlag NOTIFY forceRefreshFlagChanged)
    // What the recovery of interrupted tag saves has to tell, one line per file, each
    // shown once: the alert is presented while it has lines not yet dismissed.
    Q_PROPERTY(QString recoveryNotice READ recoveryNotice NOTIFY recoveryNoticeChanged)
    Q_PROPERTY(bool isPresentingRecoveryNotice READ isPresentingRecoveryNotice WRITE setIsPresentingRecoveryNotice NOTIFY isPresentingRecoveryNoticeChanged)

public:
    explicit FilesScreen(QObject *parent = nullptr);
    FilesScreen(FilesystemManager *fileManager, NavigationManager *navigationManager,
                PlaylistManager *playlistManager, QObject *parent = nullptr);

    FilesystemManager *fileManager() const { return m_fileManager; }
    void setFileManager(FilesystemManager *manager);
    NavigationManager *navigationManager() const { return m_navigationManager; }
    void setNavigationManager(NavigationManager *manager);
    PlaylistManager *playlistManager() const { return m_playlistManager; }
    void setPlaylistManager(PlaylistManager *manager);

    QString title() const;
    bool showsCloudRow() const { return m_showsCloudRow; }
    bool isPresentingMoreSheet() const { return m_isPresentingMoreSheet; }
    void setIsPresentingMoreSheet(bool value);
    bool isSelectingExternalDirectory() const { return m_isSelectingExternalDirectory; }
    void setIsSelectingExternalDirectory(bool value);
    bool isCreatingPlaylist() const { return m_isCreatingPlaylist; }
    // Runs createPlaylistIfNamed() with the old and the new value.
    void setIsCreatingPlaylist(bool value);
    QString newPlaylistName() const { return m_newPlaylistName; }
    void setNewPlaylistName(const QString &name);
    bool canCreatePlaylist() const { return !m_newPlaylistName.isEmpty(); }
    bool forceRefreshFlag() const { return m_forceRefreshFlag; }
    // A line per file; past a few, how many more (the console names them all).
    QString recoveryNotice() const;
    bool isPresentingRecoveryNotice() const { return m_isPresentingRecoveryNotice; }
    // Set back to false when the alert closes, which lets its lines go.
    void setIsPresentingRecoveryNotice(bool value);

    // The rows are built anew: asks again whether the cloud is signed in.
    Q_INVOKABLE void reloadRows();
    // The links of the storage-location rows: a root folder screen for the location.
    void openStorageLocation(StorageLocation location);
    Q_INVOKABLE void openCloudDrive() { openStorageLocation(StorageLocation::cloud); }
    Q_INVOKABLE void openOnMyDevice() { openStorageLocation(StorageLocation::local); }
    // Shows the documents folder in the desktop's file manager; false when it cannot.
    Q_INVOKABLE bool openFilesApp();
    // What the folder picker hands over: the picked folder's path.
    Q_INVOKABLE void didPickExternalFolder(const QString &path);
    // Pull-to-refresh.
    Q_INVOKABLE void refresh();

    void createPlaylistIfNamed(bool oldValue, bool newValue);

Q_SIGNALS:
    void fileManagerChanged();
    void navigationManagerChanged();
    void playlistManagerChanged();
    void showsCloudRowChanged();
    void isPresentingMoreSheetChanged();
    void isSelectingExternalDirectoryChanged();
    void isCreatingPlaylistChanged();
    void newPlaylistNameChanged();
    void forceRefreshFlagChanged();
    void recoveryNoticeChanged();
    void isPresentingRecoveryNoticeChanged();

private:
    // Takes what recovery left to tell (also before this screen existed).
    void takeRecoveryNotices();

    QPointer<FilesystemManager> m_fileManager;
    QPointer<NavigationManager> m_navigationManager;
    QPointer<PlaylistManager> m_playlistManager;
    bool m_showsCloudRow = false;
    bool m_isPresentingMoreSheet = false;
    bool m_isSelectingExternalDirectory = false;
    bool m_isCreatingPlaylist = false;
    QString m_newPlaylistName;
    bool m_forceRefreshFlag = false;
    QStringList m_recoveryLines;
    bool m_isPresentingRecoveryNotice = false;
};
