#pragma once

#include <QList>
#include <QString>
#include <optional>

// One entry of a playlist.
struct PlaylistItem
{
    qint64 order = 0;
    QString path;

    // Identity: the order as decimal text.
    QString id() const { return QString::number(order); }
    bool operator==(const PlaylistItem &other) const;
    bool operator!=(const PlaylistItem &other) const { return !(*this == other); }
};

// One playlist; identity, equality and hashing by id.
struct Playlist
{
    QString id;   // UUID text made at creation
    QString name;
    std::optional<QList<PlaylistItem>> items;

    bool operator==(const Playlist &other) const;
    bool operator!=(const Playlist &other) const { return !(*this == other); }
};

size_t qHash(const Playlist &playlist, size_t seed = 0);
