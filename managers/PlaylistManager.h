#pragma once

#include "model/Playlist.h"

#include <QList>
#include <QObject>

// The playlists store: "Playlists.json" on the device or in the cloud folder.
class PlaylistManager : public QObject
{
    Q_OBJECT

public:
    explicit PlaylistManager(QObject *parent = nullptr);

    const QList<Playlist> &playlists() const { return m_playlists; }

Q_SIGNALS:
    void playlistsChanged();

private:
    QList<Playlist> m_playlists;
};
