#include "tags/Tokens.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <functional>

namespace {

// 【?(full-width digits)(digits with full stop)(circled digits)(ASCII digits)】?(rest)
const QRegularExpression &trackNumberExpression()
{
    // One per thread: the saves of several files match at the same time.
    thread_local const QRegularExpression expression(QStringLiteral(
        "\u3010?([\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19\uFF10]*)"
        "([\u2488\u2489\u248A\u248B\u248C\u248D\u248E\u248F\u2490\u2491]*)"
        "([\u2460\u2461\u2462\u2463\u2464\u2465\u2466\u2467\u2468\u2469]*)"
        "([0-9]*)\u3011?(.*)"));
    return expression;
}

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A character counts as a number by its first code point: decimal digits of every
// script, letter-like numerals and other numbers such as circled digits.
bool isNumberCharacter(const QString &character)
{
    if (character.isEmpty())
        return false;
    const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : char32_t(character.at(0).unicode());
    return QChar::isNumber(first);
}

} // namespace

namespace Tokens {

std::optional<DigitTable> loadDigitTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    DigitTable table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

const std::optional<DigitTable> &properDigitTable()
{
    static const std::optional<DigitTable> table = loadDigitTable(QStringLiteral(":/data/ProperDigit.json"));
    return table;
}

std::optional<QString> firstNonEmptyCapture(const QString &text)
{
    const QRegularExpression &expression = trackNumberExpression();
    if (!expression.isValid())
        return std::nullopt;
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        for (int group = 0; group <= 5; ++group) {
            const qsizetype start = match.capturedStart(group);
            const qsizetype length = match.capturedLength(group);
            if (start < 0)
                continue; // took no part in the match
            if (start == 0 && length == text.size())
                continue; // the whole text
            if (length > 0)
                return text.mid(start, length);
        }
    }
    return std::nullopt;
}

QString trackNumber(const QString &name, const std::optional<DigitTable> &table)
{
    if (!table)
        return {};
    const std::optional<QString> captured = firstNonEmptyCapture(name);
    if (!captured)
        return {};
    QString out;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, *captured);
    qsizetype start = 0;
    while (characters.toNextBoundary() != -1) {
        const qsizetype end = characters.position();
        const QString character = captured->mid(start, end - start);
        start = end;
        if (!table->isEmpty() && table->contains(character))
            out += table->value(character);
        else if (isNumberCharacter(character))
            out += character;
    }
    return out;
}

QString splitPart(const QString &name, QChar separator, int index)
{
    const QStringList parts = name.split(separator, Qt::KeepEmptyParts);
    if (index >= parts.size())
        return {};
    return trimmedHorizontally(parts.at(index));
}

QString replaceTokens(const QString &text, const FSFile &file, const std::optional<DigitTable> &table)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    // Each value is made only when its token occurs: the folder name may look up the
    // documents folder, the track number runs the expression.
    const std::pair<const char *, std::function<QString()>> entries[] = {
        {"fileName", [&] { return file.name; }},
        {"folderName", [&] { return file.containingFolderName(); }},
        {"dashFront", [&] { return splitPart(file.name, QLatin1Char('-'), 0); }},
        {"dashBack", [&] { return splitPart(file.name, QLatin1Char('-'), 1); }},
        {"dotFront", [&] { return splitPart(file.name, QLatin1Char('.'), 0); }},
        {"dotBack", [&] { return splitPart(file.name, QLatin1Char('.'), 1); }},
        {"trackNumber", [&] { return trackNumber(file.name, table); }},
    };
    QString result = text;
    for (const auto &[key, value] : entries) {
        const QString token = QLatin1Char('%') + QLatin1String(key) + QLatin1Char('%');
        if (result.contains(token, Qt::CaseInsensitive))
            result.replace(token, value(), Qt::CaseInsensitive);
    }
    return result;
}

} // namespace Tokens
