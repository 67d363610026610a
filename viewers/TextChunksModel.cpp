#include "viewers/TextChunksModel.h"

#include <algorithm>

QVariant TextChunksModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Piece &piece = m_pieces.at(index.row());
    switch (role) {
    case TextRole:
    case Qt::DisplayRole:
        return shownText(index.row());
    case StartRole:
        return int(piece.start);
    case ShownLengthRole:
        return int(piece.length - crlfs(index.row()).size());
    default:
        return {};
    }
}

QString TextChunksModel::chunk(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return m_text.sliced(m_pieces.at(row).start, m_pieces.at(row).length);
}

QString TextChunksModel::shownText(int row) const
{
    QString text = chunk(row);
    if (!crlfs(row).isEmpty())
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

const QList<qsizetype> &TextChunksModel::crlfs(int row) const
{
    auto found = m_crlfs.find(row);
    if (found == m_crlfs.end()) {
        QList<qsizetype> at;
        const Piece &piece = m_pieces.at(row);
        const QStringView text = QStringView(m_text).sliced(piece.start, piece.length);
        for (qsizetype i = text.indexOf(u"\r\n"); i >= 0; i = text.indexOf(u"\r\n", i + 2))
            at.append(piece.start + i);
        found = m_crlfs.insert(row, std::move(at));
    }
    return *found;
}

int TextChunksModel::shownPosition(int row, int offset) const
{
    if (row < 0 || row >= count())
        return 0;
    const Piece &piece = m_pieces.at(row);
    const qsizetype at = std::clamp<qsizetype>(offset, piece.start, piece.end());
    const QList<qsizetype> &breaks = crlfs(row);
    // Each CRLF that ends before the offset is one position (inside one, the offset
    // shows after it).
    const qsizetype before = std::lower_bound(breaks.begin(), breaks.end(), at - 1) - breaks.begin();
    return int(at - piece.start - before);
}

int TextChunksModel::offsetAt(int row, int shownPosition) const
{
    if (row < 0 || row >= count())
        return 0;
    const Piece &piece = m_pieces.at(row);
    const QList<qsizetype> &breaks = crlfs(row);
    // The CRLF number i stands at shown position (its offset in the piece) - i.
    qsizetype lo = 0, hi = breaks.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (breaks.at(mid) - piece.start - mid < shownPosition)
            lo = mid + 1;
        else
            hi = mid;
    }
    return int(qMin(piece.start + shownPosition + lo, piece.end()));
}

QStringList TextChunksModel::chunks() const
{
    QStringList out;
    for (int row = 0; row < count(); ++row)
        out.append(chunk(row));
    return out;
}

void TextChunksModel::setText(QString text, QList<Piece> pieces)
{
    const qsizetype before = m_pieces.size();
    // The pieces that stay the same stay; the rest are replaced.
    qsizetype same = 0;
    while (same < m_pieces.size() && same < pieces.size() && m_pieces.at(same) == pieces.at(same)
           && QStringView(m_text).sliced(m_pieces.at(same).start, m_pieces.at(same).length)
               == QStringView(text).sliced(pieces.at(same).start, pieces.at(same).length))
        ++same;
    if (same < m_pieces.size()) {
        beginRemoveRows({}, int(same), int(m_pieces.size()) - 1);
        m_pieces.resize(same);
        endRemoveRows();
    }
    // The pieces that stayed read the same from the new text.
    m_text = std::move(text);
    m_crlfs.clear();
    if (same < pieces.size()) {
        beginInsertRows({}, int(same), int(pieces.size()) - 1);
        m_pieces = std::move(pieces);
        endInsertRows();
    }
    if (m_pieces.size() != before)
        Q_EMIT countChanged();
}

namespace {

// Where a cut in a line without a break may fall: after a space, else before the
// character at the limit (not inside a pair, nor before a combining mark).
qsizetype cutInLine(QStringView text, qsizetype start)
{
    const qsizetype limit = start + TextChunksModel::kChunkLength;
    for (qsizetype i = limit; i > start + TextChunksModel::kChunkLength / 2; --i) {
        const QChar c = text.at(i - 1);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            return i;
    }
    qsizetype end = limit;
    while (end > start + 1 && (text.at(end).isLowSurrogate() || text.at(end).isMark()))
        --end;
    return end;
}

} // namespace

QList<TextChunksModel::Piece> TextChunksModel::split(QStringView text)
{
    QList<Piece> pieces;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        if (n - start <= kChunkLength) {
            pieces.append({start, n - start});
            break;
        }
        // The line that holds the first character past kChunkLength ends the piece.
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start + kChunkLength - 1);
        if (lineEnd < 0 && n - start <= kLongestLine) {
            pieces.append({start, n - start});
            break;
        }
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), start + kChunkLength - 1) + 1;
        if (lineEnd >= 0 && lineEnd - qMax(start, lineStart) <= kLongestLine) {
            if (lineEnd + 1 == n) { // the text's last break stays with its line
                pieces.append({start, n - start});
                break;
            }
            const qsizetype end = lineEnd > start && text.at(lineEnd - 1) == QLatin1Char('\r') ? lineEnd - 1 : lineEnd;
            pieces.append({start, end - start});
            start = lineEnd + 1;
            continue;
        }
        // An overlong line: the piece ends before it, or inside it.
        if (lineStart > start + 1) {
            const qsizetype end = text.at(lineStart - 2) == QLatin1Char('\r') ? lineStart - 2 : lineStart - 1;
            pieces.append({start, end - start});
            start = lineStart;
            continue;
        }
        const qsizetype end = cutInLine(text, start);
        pieces.append({start, end - start});
        start = end;
    }
    return pieces;
}
