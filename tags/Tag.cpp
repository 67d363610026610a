/*
 * Converts a typed read into editor text, copying the text fields and writing numbers as decimal.
 */
#include "tags/Tag.h"

namespace {
std::optional<QString> decimalText(const std::optional<qint64> &value)
{
    // An absent number stays absent rather than becoming empty text, which would mean a cleared
    // field.
    if (!value)
        return std::nullopt;
    return QString::number(*value);
}
} // namespace

Tag Tag::from(const TagTyped &typed)
{
    Tag tag;
    tag.albumArt = typed.albumArt;
    tag.title = typed.title;
    tag.artist = typed.artist;
    tag.album = typed.album;
    tag.albumArtist = typed.albumArtist;
    tag.genre = typed.genre;
    tag.composer = typed.composer;
    tag.year = decimalText(typed.year);
    tag.track = decimalText(typed.track);
    tag.discNumber = decimalText(typed.discNumber);
    return tag;
}
