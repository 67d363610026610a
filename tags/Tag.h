#pragma once

#include "tags/TagTyped.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The values of a tag as the editor shows and edits them, every field as text. None
// means "each file keeps its own value"; empty text means the user cleared the field.
// The two are kept apart everywhere.
struct Tag
{
    std::optional<QByteArray> albumArt; // bytes as they came, any decodable format
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> albumArtist;
    std::optional<QString> year;       // decimal digits as shown
    std::optional<QString> track;      // the part only, or "%TRACKNUMBER%"
    std::optional<QString> genre;
    std::optional<QString> composer;
    std::optional<QString> discNumber; // the part only

    // The texts of a merged read: numbers as plain decimal text, none stays none.
    static Tag from(const TagTyped &typed);
};
