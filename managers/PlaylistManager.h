#pragma once

#include "model/Playlist.h"
#include "model/StorageLocation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>

// The playlists store: "Playlists.json" on the device or in the cloud folder. Loaded
// once, while the store is made; every change rewrites the whole file at once.
class PlaylistManager : public QObject
{
    Q_OBJECT
    // The playlists as Playlist values, in order of creation.
    Q_PROPERTY(QVariantList playlists READ playlistValues NOTIFY playlistsChanged)

public:
    // Chooses the location from "CloudStoresPlaylists" and the cloud account and
    // loads from it at once (a cloud read is waited for).
    explicit PlaylistManager(QObject *parent = nullptr);

    const QList<Playlist> &playlists() const { return m_playlists; }
    // A direct write: replaces the list and notifies, without saving.
    void setPlaylists(const QList<Playlist> &playlists);
    QVariantList playlistValues() const;

    // Reads the file of that location; prints what it did. Failures give no playlists.
    static QList<Playlist> loadPlaylists(StorageLocation from);

    // Appends a new playlist (fresh upper-case UUID, empty entry list) and saves.
    Q_INVOKABLE void createPlaylist(const QString &name);
    // Appends an entry to the first playlist with that id and saves; nothing when none has it.
    Q_INVOKABLE void addItem(const QString &path, const QString &toPlaylistWithID);
    // Writes the whole list to the place "CloudStoresPlaylists" chooses now.
    Q_INVOKABLE void savePlaylists();

Q_SIGNALS:
    void playlistsChanged();

private:
    struct Loaded
    {
        QList<Playlist> playlists;
        std::optional<QString> unreadableFile; // a file that was there but could not be read
    };
    static Loaded load(StorageLocation from);
    static Loaded loadLocal();
    static Loaded loadCloud();

    void save(bool cloudAllowed);
    void saveToCloud(const QByteArray &bytes);
    void saveToDevice(const QByteArray &bytes);
    // Before the first write over the file the load could not read: keeps it under a
    // new name. False when it is still there and could not be moved.
    bool keepUnreadableFile(const QString &target);

    QList<Playlist> m_playlists;
    std::optional<QString> m_unreadableFile;
};
