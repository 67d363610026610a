#include "browser/PlaylistScreen.h"

#include "managers/PlaylistManager.h"
#include "platform/SecurityScopedAccess.h"

PlaylistScreen::PlaylistScreen(QObject *parent)
    : QObject(parent)
{
}

void PlaylistScreen::setViewPath(const ViewPath &value)
{
    setPlaylist(value.playlistValue());
}

void PlaylistScreen::setPlaylistManager(PlaylistManager *manager)
{
    if (manager == m_playlistManager)
        return;
    m_playlistManager = manager;
    Q_EMIT playlistManagerChanged();
}

void PlaylistScreen::setPlaylist(const Playlist &playlist)
{
    m_playlist = playlist;
    m_entries.setItems(playlist.items.value_or(QList<PlaylistItem>{}));
    Q_EMIT playlistChanged();
}

void PlaylistScreen::addFilesAction()
{
    setPlaylistIDToAddFileTo(m_playlist.id);
    setSelectingFileToAdd(true);
}

void PlaylistScreen::addPickedFile(const QString &path)
{
    setSelectingFileToAdd(false);
    if (SecurityScopedAccess::startAccessing(path)) {
        if (m_playlistManager) {
            m_playlistManager->addItem(path, m_playlistIDToAddFileTo);
            // The store's copy, whether or not its save succeeded; a playlist that is
            // gone from the store leaves the screen's copy as it was.
            for (const Playlist &stored : m_playlistManager->playlists()) {
                if (stored.id == m_playlist.id) {
                    setPlaylist(stored);
                    break;
                }
            }
        }
        setPlaylistIDToAddFileTo(QString());
    }
    SecurityScopedAccess::stopAccessing(path);
}

void PlaylistScreen::pickerClosed()
{
    setSelectingFileToAdd(false);
}

void PlaylistScreen::setSelectingFileToAdd(bool selecting)
{
    if (selecting == m_isSelectingFileToAdd)
        return;
    m_isSelectingFileToAdd = selecting;
    Q_EMIT isSelectingFileToAddChanged();
}

void PlaylistScreen::setPlaylistIDToAddFileTo(const QString &id)
{
    if (id == m_playlistIDToAddFileTo)
        return;
    m_playlistIDToAddFileTo = id;
    Q_EMIT playlistIDToAddFileToChanged();
}
