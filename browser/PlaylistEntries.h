#pragma once

#include "model/FSFile.h"
#include "model/Playlist.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the playlist screen: one per entry, in stored order, each standing for
// the file at the entry's path (its name is that whole path). Rows are told apart by
// position: an entry's order comes from the playlists file and need not be unique.
class PlaylistEntries : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, PathRole, SizeTextRole, FileRole, OrderRole, ThumbnailSourceRole };

    explicit PlaylistEntries(QObject *parent = nullptr);

    // Rows are kept where they are and only changed, added or removed at the end.
    void setItems(const QList<PlaylistItem> &items);
    const QList<PlaylistItem> &items() const { return m_items; }

    // The file a row stands for: the path as name and path, "mp3", audio.
    static FSFile fileOf(const PlaylistItem &item);
    // The file's size on disk as the row shows it; a file that cannot be looked at
    // prints why and counts as 0 bytes.
    static QString sizeText(const QString &path);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PlaylistItem> m_items;
};
