#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <optional>

// One entry of a playlist.
struct PlaylistItem
{
    Q_GADGET
    Q_PROPERTY(qint64 order MEMBER order)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QString id READ id)

public:
    qint64 order = 0; // the number of entries the playlist held when this one was appended
    QString path;     // exactly as the caller handed it in

    // Identity: the order as decimal text.
    QString id() const { return QString::number(order); }
    bool operator==(const PlaylistItem &other) const;
    bool operator!=(const PlaylistItem &other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(PlaylistItem)

// One playlist; identity, equality and hashing by id.
struct Playlist
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    // The entries as PlaylistItem values; empty also for a playlist without a list.
    Q_PROPERTY(QVariantList items READ itemValues)

public:
    QString id;   // UUID text made at creation
    QString name;
    // Absent only for a playlist read from a file without an entry list.
    std::optional<QList<PlaylistItem>> items;

    // Adds an entry at the end, making the list first when there is none. No check
    // for a path or an order already present.
    void appendItem(qint64 order, const QString &path);

    QVariantList itemValues() const;

    bool operator==(const Playlist &other) const;
    bool operator!=(const Playlist &other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(Playlist)

size_t qHash(const Playlist &playlist, size_t seed = 0);
