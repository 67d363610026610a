#pragma once

#include "browser/PlaylistEntries.h"
#include "managers/PlaylistManager.h"
#include "model/Playlist.h"
#include "model/ViewPath.h"

#include <QObject>
#include <QPointer>

// The playlist screen: one playlist's entries, shown from the copy the screen was
// opened with, and the add row, which picks an audio file and appends it to the
// playlist in the store. The copy is replaced by the store's after each add;
// changes made elsewhere show only then.
class PlaylistScreen : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ViewPath viewPath READ viewPath WRITE setViewPath NOTIFY playlistChanged)
    Q_PROPERTY(PlaylistManager *playlistManager READ playlistManager WRITE setPlaylistManager NOTIFY playlistManagerChanged)
    // The playlist's name, shown as it is.
    Q_PROPERTY(QString title READ title NOTIFY playlistChanged)
    Q_PROPERTY(PlaylistEntries *entries READ entries CONSTANT)
    // The document picker is shown.
    Q_PROPERTY(bool isSelectingFileToAdd READ isSelectingFileToAdd NOTIFY isSelectingFileToAddChanged)
    // The playlist the next picked file goes to; "" after each add.
    Q_PROPERTY(QString playlistIDToAddFileTo READ playlistIDToAddFileTo NOTIFY playlistIDToAddFileToChanged)

public:
    explicit PlaylistScreen(QObject *parent = nullptr);

    ViewPath viewPath() const { return ViewPath::playlist(m_playlist); }
    void setViewPath(const ViewPath &value);
    PlaylistManager *playlistManager() const { return m_playlistManager; }
    void setPlaylistManager(PlaylistManager *manager);

    const Playlist &playlist() const { return m_playlist; }
    QString title() const { return m_playlist.name; }
    PlaylistEntries *entries() { return &m_entries; }
    bool isSelectingFileToAdd() const { return m_isSelectingFileToAdd; }
    QString playlistIDToAddFileTo() const { return m_playlistIDToAddFileTo; }

    // The add row: aims at this playlist and shows the picker.
    Q_INVOKABLE void addFilesAction();
    // The picker's result: added only when access to the file can be started.
    Q_INVOKABLE void addPickedFile(const QString &path);
    // The picker closed without a pick.
    Q_INVOKABLE void pickerClosed();

Q_SIGNALS:
    void playlistChanged();
    void playlistManagerChanged();
    void isSelectingFileToAddChanged();
    void playlistIDToAddFileToChanged();

private:
    void setPlaylist(const Playlist &playlist);
    void setSelectingFileToAdd(bool selecting);
    void setPlaylistIDToAddFileTo(const QString &id);

    QPointer<PlaylistManager> m_playlistManager;
    Playlist m_playlist;
    PlaylistEntries m_entries;
    bool m_isSelectingFileToAdd = false;
    QString m_playlistIDToAddFileTo;
};
