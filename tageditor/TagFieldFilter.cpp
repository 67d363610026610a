#include "tageditor/TagFieldFilter.h"

#include <QTextBoundaryFinder>
#include <unicode/uchar.h>

namespace TagFieldFilter {

namespace {

char32_t firstCodePoint(QStringView cluster)
{
    const QChar high = cluster.at(0);
    if (high.isHighSurrogate() && cluster.size() > 1 && cluster.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(high, cluster.at(1));
    return high.unicode();
}

bool isNumber(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetterOrSpace(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) || u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

// The clusters of `text` that `keep` accepts, at most `limit` of them (negative: all).
template <typename Keep>
QString keepClusters(const QString &text, Keep keep, int limit = -1)
{
    QString out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    int kept = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0 && kept != limit; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).sliced(start, end - start);
        if (keep(firstCodePoint(cluster))) {
            out += cluster;
            ++kept;
        }
        start = end;
    }
    return out;
}

} // namespace

QString apply(Kind kind, const QString &text)
{
    if (text.isEmpty())
        return text;
    switch (kind) {
    case Kind::none:
        return text;
    case Kind::year:
        return keepClusters(text, isNumber, 4);
    case Kind::trackNumber:
        if (text == QLatin1String(kTrackNumberToken))
            return text;
        return keepClusters(text, isNumber);
    case Kind::genre:
        return keepClusters(text, isLetterOrSpace);
    case Kind::discNumber:
        return keepClusters(text, isNumber);
    }
    return text;
}

} // namespace TagFieldFilter
