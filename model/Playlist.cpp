#include "model/Playlist.h"

#include "model/Text.h"

bool PlaylistItem::operator==(const PlaylistItem &other) const
{
    return order == other.order && Text::equal(path, other.path);
}

bool Playlist::operator==(const Playlist &other) const
{
    return Text::equal(id, other.id);
}

size_t qHash(const Playlist &playlist, size_t seed)
{
    return Text::hash(playlist.id, seed);
}
