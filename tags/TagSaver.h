#pragma once

#include "model/FSFile.h"
#include "tags/Id3v23Frames.h"
#include "tags/Tag.h"
#include "tags/TagSnapshot.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What a save writes into one file: a fresh ID3v2.3 tag made of the edited fields and,
// for every field the edit leaves as the file shows it, the file's old frame (tokens
// replaced in both), then every other frame of the old tag. Free of shared state. The
// save itself runs in TagSaveJob.
namespace TagSaver {

// A year text as a TYER value: the frame is none for none; its value is none (no
// frame is written) for a text that is not a decimal number.
struct YearFrame
{
    std::optional<qint64> value;
};
std::optional<YearFrame> yearFrame(const std::optional<QString> &text);

// A track or disc text as a position without total: the part is none ("no number",
// no frame is written) for empty text or a text that is not a decimal number.
struct PartOfTotalFrame
{
    std::optional<qint64> part;
};
std::optional<PartOfTotalFrame> partOfTotalFrame(const std::optional<QString> &text);

// A JPEG or PNG as it is; another format re-encoded as PNG, or as JPEG at the
// highest quality when PNG fails; none for no bytes or bytes that do not decode.
std::optional<EncodedPicture> attachedPictureFrame(const std::optional<QByteArray> &bytes);

// The edited values of a batch with the chosen picture encoded once for all files.
struct PreparedTag
{
    Tag tag;
    std::optional<EncodedPicture> frontCover;
};
PreparedTag prepare(const Tag &tag);

// The frames the save writes for one file. A field left as this file shows it (none,
// or the text its own read gives) keeps its old frame exactly as it was, unless an old
// value holds a token; an edited field is written by its own rule. Unless a new
// picture was chosen, the old front cover is kept exactly as it was; the other frames
// of the old tag follow the ten.
Id3v23Frames buildFrames(const FSFile &file, const PreparedTag &edited, const TagSnapshot &old);

} // namespace TagSaver
