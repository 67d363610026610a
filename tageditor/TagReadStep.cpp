#include "tageditor/TagReadStep.h"

#include "platform/Console.h"
#include "tags/TagFileReader.h"
#include "tags/TagMerge.h"
#include "tags/TagSaveJob.h"

namespace TagReadStep {

Outcome run(const FSFile &file)
{
    Console::printLine(QStringLiteral("Attempting to read tag data for file ") + file.name + QStringLiteral("..."));
    TagFileReader::Result read = TagFileReader::read(file.path);
    switch (read.kind) {
    case TagFileReader::Result::Kind::failed:
        Console::printLine(QStringLiteral("Error occurred while reading tags: \n") + read.error);
        return {};
    case TagFileReader::Result::Kind::untagged:
        // An untagged file takes no part in the shown values.
        Console::printLine(QStringLiteral("No tag data found for file ") + file.name + QStringLiteral(", adding empty tag"));
        return {TagSaveJob::createNewTag(file, read.stamp), std::nullopt};
    case TagFileReader::Result::Kind::tagged:
        break;
    }
    TagTyped values = TagMerge::loadTagTyped(read.snapshot, file);
    return {std::move(read.snapshot), std::move(values)};
}

} // namespace TagReadStep
