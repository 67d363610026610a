#include "model/Playlist.h"

#include "model/Text.h"

bool PlaylistItem::operator==(const PlaylistItem &other) const
{
    return order == other.order && path == other.path; // a path names one file exactly
}

void Playlist::appendItem(qint64 order, const QString &path)
{
    if (!items)
        items.emplace();
    items->append(PlaylistItem{order, path});
}

QVariantList Playlist::itemValues() const
{
    QVariantList values;
    if (items) {
        values.reserve(items->size());
        for (const PlaylistItem &item : *items)
            values.append(QVariant::fromValue(item));
    }
    return values;
}

bool Playlist::operator==(const Playlist &other) const
{
    return Text::equal(id, other.id);
}

size_t qHash(const Playlist &playlist, size_t seed)
{
    return Text::hash(playlist.id, seed);
}
