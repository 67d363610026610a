#pragma once

#include "tags/TagSnapshot.h"

#include <QByteArray>

// Our own reading of an ID3v2 tag (versions 2.2, 2.3 and 2.4) into the values the
// editor knows. It walks every frame the way careful readers do: frames of size 0 and
// frames with identifiers it does not know (lower-case ones included) are passed over,
// never taken for the end of the tag; extended headers, unsynchronisation (of the tag
// or of single frames), data-length indicators, grouping bytes and compressed frames
// are undone; UTF-16 text without a byte-order mark is read as little-endian; a
// version 2.4 tag whose frame sizes are plain integers (as some writers make them) is
// recognised. Where a tag cannot be read to its end (a frame that runs past it, bytes
// that are no frame, an encrypted frame of a field the editor writes, an unknown
// version), the snapshot holds what could be read and is marked incomplete.
namespace Id3v2Parser {

// `tag` holds the whole tag as it stands at the start of a file: its ten-byte header
// and the size that header gives (a footer may follow). Pictures are left out unless
// asked for.
TagSnapshot parse(const QByteArray &tag, bool withPictures = true);

} // namespace Id3v2Parser
