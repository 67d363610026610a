#include "tags/DecimalNumber.h"

#include <QChar>
#include <QList>
#include <limits>

namespace DecimalNumber {

std::optional<qint64> parse(const QString &text)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype i = 0;
    bool negative = false;
    if (i < scalars.size() && (scalars[i] == '+' || scalars[i] == '-')) {
        negative = scalars[i] == '-';
        ++i;
    }
    if (i == scalars.size())
        return std::nullopt;

    // Accumulated as a negative number, whose range holds the one extra value.
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < scalars.size(); ++i) {
        const char32_t c = scalars[i];
        if (QChar::category(c) != QChar::Number_DecimalDigit)
            return std::nullopt;
        const int digit = QChar::digitValue(c);
        if (digit < 0 || digit > 9)
            return std::nullopt;
        if (value < (minimum + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == minimum)
        return std::nullopt;
    return -value;
}

} // namespace DecimalNumber
