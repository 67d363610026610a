#pragma once

#include "model/FSFile.h"

#include <QHash>
#include <QString>
#include <optional>

// Filename tokens: "%fileName%", "%folderName%", "%dashFront%", "%dashBack%",
// "%dotFront%", "%dotBack%" and "%trackNumber%" (letter case does not count), replaced
// file by file when a tag is saved. Free of state: saves of several files call these
// at the same time.
namespace Tokens {

// One character as text to the text that stands for it in a track number.
using DigitTable = QHash<QString, QString>;

// The digit table "ProperDigit" of the application's resources, read once; none when
// it is missing or not an object of texts.
const std::optional<DigitTable> &properDigitTable();
std::optional<DigitTable> loadDigitTable(const QString &path);

// The first non-empty range that the track-number expression captures, skipping a
// range that covers the whole text; none when no range qualifies.
std::optional<QString> firstNonEmptyCapture(const QString &text);

// The track number taken from a file's name: the captured text with each character
// mapped by the table, kept when it is a number, or dropped. Empty text without a
// table or without a capture.
QString trackNumber(const QString &name, const std::optional<DigitTable> &table);

// The first and second part of the name split at the separator, each trimmed of
// horizontal white space; the second is empty when the name has no separator.
QString splitPart(const QString &name, QChar separator, int index);

QString replaceTokens(const QString &text, const FSFile &file, const std::optional<DigitTable> &table);
inline QString replaceTokens(const QString &text, const FSFile &file)
{
    return replaceTokens(text, file, properDigitTable());
}

} // namespace Tokens
