#pragma once

#include "model/FSFile.h"
#include "tags/TagSnapshot.h"
#include "tags/TagTyped.h"

#include <optional>

// The per-file step of a read, the part that touches the file: prints, reads the tag,
// gives an untagged file its empty tag, and takes the file's values. It runs off the
// interface thread; the editor records the outcome and folds the values on its own.
namespace TagReadStep {

struct Outcome
{
    std::optional<TagSnapshot> recorded; // the tag to keep for the file (read or created)
    std::optional<TagTyped> values;      // the file's values, for a tagged file only
};

Outcome run(const FSFile &file);

} // namespace TagReadStep
