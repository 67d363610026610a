#include "model/Text.h"

#include <QHash>

namespace {

bool isAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Compares UTF-16 texts in code point order: a surrogate (part of a scalar above
// U+FFFF) must rank above every BMP unit, which plain unit order gets wrong for
// U+E000..U+FFFF.
inline char16_t fixup(char16_t u)
{
    if (u >= 0xD800)
        return u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
    return u;
}

int compareCodePoints(const QString &a, const QString &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) {
            const char16_t x = fixup(pa[i]);
            const char16_t y = fixup(pb[i]);
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

namespace Text {

QString canonical(const QString &text)
{
    if (isAscii(text))
        return text;
    return text.normalized(QString::NormalizationForm_C);
}

bool equal(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    return canonical(a) == canonical(b);
}

size_t hash(const QString &text, size_t seed)
{
    return qHash(canonical(text), seed);
}

int compareCanonical(const QString &a, const QString &b)
{
    return compareCodePoints(a, b);
}

int compare(const QString &a, const QString &b)
{
    if (isAscii(a) && isAscii(b))
        return compareCodePoints(a, b);
    return compareCodePoints(canonical(a), canonical(b));
}

} // namespace Text
