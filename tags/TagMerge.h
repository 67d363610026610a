#pragma once

#include "model/FSFile.h"
#include "tags/TagSnapshot.h"
#include "tags/TagTyped.h"

#include <QByteArray>
#include <optional>

// Reducing the tags of several files to one TagTyped: a field keeps a value only
// where every tagged file agrees on it.
namespace TagMerge {

// One file's values: texts the tag lacks as empty text, the genre as its description,
// numbers as their parts (totals dropped), and its album art.
TagTyped loadTagTyped(const TagSnapshot &snapshot, const FSFile &file);
// The same without the album art, which may take a look into the file.
TagTyped fieldValues(const TagSnapshot &snapshot);

// Folds a further file's values into the accumulator: each field keeps its value when
// it equals the file's and becomes none otherwise. Texts compare character by
// character (case counts), pictures byte for byte, none equals only none.
void mergeTagValues(TagTyped &accumulator, const TagTyped &fileValues);

// The tag's front cover; else its picture of the lowest type; else, when the tag holds
// no picture at all, albumArt(for:). The bytes as stored.
std::optional<QByteArray> albumArt(const TagSnapshot &snapshot, const FSFile &file);

// The artwork of the file's own metadata, or none; a failed lookup prints its
// description alone.
std::optional<QByteArray> albumArt(const FSFile &file);

} // namespace TagMerge
