#pragma once

#include "managers/AlbumArt.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class MediaPlayerManager;

// One view's own copy of the current artwork: the bar and the sheet each keep one and
// reload it when the current queue entry changes. A load looks the picture up off the
// interface thread; what the view then shows is the embedded picture of the player's
// file (the image layer decodes it at the view's size) or the generic album.
//
// Loads are never cancelled, but one that finishes for an entry that is no longer
// current (another entry started meanwhile) is dropped: the old picture never lands
// over the new entry's title.
class NowPlayingArtwork : public QObject
{
    Q_OBJECT
    // The audio file whose embedded picture is shown; "" for the generic album.
    Q_PROPERTY(QString path READ path NOTIFY pathChanged)
    Q_PROPERTY(bool isGeneric READ isGeneric NOTIFY pathChanged)
    // The picture URL of that file's artwork; "" for the generic album. It changes
    // when a save of ours rewrites the file, so the view asks for the new picture.
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)

public:
    // The picture lookup; the manager's currentAlbumArt() unless a test sets another.
    using Lookup = std::function<QFuture<AlbumArt>()>;

    explicit NowPlayingArtwork(QObject *parent = nullptr);

    void setMediaPlayer(MediaPlayerManager *manager);
    void setLookup(Lookup lookup) { m_lookup = std::move(lookup); }

    QString path() const { return m_path; }
    bool isGeneric() const { return m_path.isEmpty(); }
    QString source() const { return m_source; }
    // The entry whose artwork was last loaded; "" until a load has finished.
    QString previousQueueID() const { return m_previousQueueID; }
    // Loads started and not yet finished (dropped ones included).
    int pendingLoads() const { return m_pending; }

    // The view appeared: loads unless the current entry's artwork is already here.
    void appear();
    // Loads the current entry's artwork, whatever is shown.
    void reload();

Q_SIGNALS:
    void pathChanged();
    void sourceChanged();

private:
    void finish(const QString &requestedID, const QString &requestedPath, const AlbumArt &art);
    QString currentPath() const;
    void setPath(const QString &path);
    void picturesChanged(const QStringList &paths);

    QPointer<MediaPlayerManager> m_manager;
    Lookup m_lookup;
    QString m_path;
    QString m_source;
    QString m_previousQueueID;
    QString m_requestedPath; // the player's file the latest load looks up
    int m_pending = 0;
};
