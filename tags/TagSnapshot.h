#pragma once

#include "tags/FileStamp.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// A track or disc position: the part and, when the file gave one, the total.
struct TagPosition
{
    qint64 part = 0;
    std::optional<qint64> total;
    bool operator==(const TagPosition &) const = default;
};

// A genre as the tag holds it: an optional ID3v1 genre number and an optional text.
struct TagGenre
{
    std::optional<int> identifier;
    std::optional<QString> description;
    bool operator==(const TagGenre &) const = default;
};

struct TagPicture
{
    int type = 0; // the ID3 picture type; 3 is the front cover
    QString mimeType;
    QByteArray data;
};

// A frame of the old tag that a save carries over unchanged, already in the form an
// ID3v2.3 tag stores it: identifier, flags and content as they will be written. An
// APIC's picture bytes stand apart in `tail`, shared with the snapshot's picture
// rather than copied.
struct TagFrame
{
    QByteArray id; // four characters
    quint16 flags = 0;
    QByteArray content;
    QByteArray tail;
    int pictureType = -1; // an APIC's picture type, when it could be read

    qint64 size() const { return content.size() + tail.size(); }
    bool operator==(const TagFrame &) const = default;
};

// Every value of a text frame, as the frame holds them: most frames hold one, some
// writers put several into one frame, separated by zero characters.
struct TagTextValues
{
    QStringList title, artist, album, albumArtist, composer;
};

// The frames the fields were read from, each in the form an ID3v2.3 tag stores it
// (flags, encoding and text as they were, converted from v2.2 or v2.4 where needed).
// A field the save leaves as the file shows it is written back as its frame: "1/5",
// "03", "A1", "ca. 1970", "(13)(17)" stay what they were.
struct TagFieldFrames
{
    std::optional<TagFrame> title, artist, album, albumArtist, composer, genre, year, track, disc;
    bool operator==(const TagFieldFrames &) const = default;
};

// How the values of one text frame are joined into the one text the editor shows.
inline const QString kTagValueSeparator = QStringLiteral(" / ");

// The old values of one file's ID3v2 tag, copied out of the reader at read time, so
// nothing of the reader outlives the open file or crosses threads. The save takes the
// values the editor does not set from here, never from the file.
struct TagSnapshot
{
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> albumArtist;
    std::optional<QString> composer;
    std::optional<TagGenre> genre;
    std::optional<qint64> year;
    std::optional<TagPosition> track;
    std::optional<TagPosition> disc;
    // At most one picture per type, in ascending order of the type.
    QList<TagPicture> pictures;
    // Further pictures of a type listed above, in tag order: the editor never uses
    // them; the player falls back to them when none of the others decodes.
    QList<TagPicture> morePictures;
    // Every value of the text fields above; a field's text is its values joined by
    // kTagValueSeparator. A save that replaces a token in an old value writes these.
    TagTextValues values;
    // The frames of the fields above; none for a field the tag lacks, and for every
    // field of a snapshot not read from a file.
    TagFieldFrames fieldFrames;
    // Every frame but those of the text and number fields above, in tag order, in
    // ID3v2.3 form (the pictures among them, the front cover too). Left empty when
    // the tag was read without pictures: such a snapshot is not for saving.
    QList<TagFrame> otherFrames;
    // Frames of the old tag a save leaves out, frames inside frames counted one by
    // one: those an ID3v2.3 tag cannot hold, second copies of a text frame, frames of
    // size 0 or too short for their flags, values without a known encoding.
    int droppedFrames = 0;
    // False when a part of the tag could not be read: the values are those that could,
    // and the file is never saved from them (the rest would be lost).
    bool complete = true;
    // The file as it was when these values were read from it: a save refuses a file
    // that differs, since another program's edit would be undone. None: not checked.
    std::optional<FileStamp> stamp;

    // The picture a read takes as the file's album art: the front cover, else the
    // first picture (of the lowest type); null when the tag holds none.
    const TagPicture *albumArt() const;

    // The picture of the given type, if the tag holds one.
    const TagPicture *picture(int type) const
    {
        for (const TagPicture &p : pictures) {
            if (p.type == type)
                return &p;
        }
        return nullptr;
    }
};

inline constexpr int kFrontCoverPictureType = 3;

inline const TagPicture *TagSnapshot::albumArt() const
{
    if (const TagPicture *front = picture(kFrontCoverPictureType))
        return front;
    return pictures.isEmpty() ? nullptr : &pictures.first();
}
