#include "viewers/TextSelection.h"

#include "platform/Desktop.h"
#include "viewers/TextChunksModel.h"

#include <QTextBoundaryFinder>

#include <algorithm>

TextSelection::TextSelection(const TextChunksModel *pieces, QObject *parent) : QObject(parent), m_pieces(pieces) {}

int TextSelection::end() const
{
    return int(m_pieces->text().size());
}

int TextSelection::pieceAt(int offset) const
{
    const auto &pieces = m_pieces->pieces();
    if (pieces.isEmpty())
        return -1;
    const auto after = std::upper_bound(pieces.begin(), pieces.end(), qsizetype(offset),
                                        [](qsizetype o, const TextChunksModel::Piece &p) { return o < p.start; });
    return after == pieces.begin() ? 0 : int(after - pieces.begin()) - 1;
}

int TextSelection::offset(int piece, int position) const
{
    const auto &pieces = m_pieces->pieces();
    if (piece < 0 || piece >= pieces.size())
        return piece < 0 ? 0 : int(m_pieces->text().size());
    const TextChunksModel::Piece &p = pieces.at(piece);
    return int(p.start + std::clamp<qsizetype>(position, 0, p.length));
}

// Inside a line break between two pieces: the end of the earlier piece; between the
// halves of a CRLF: before it.
qsizetype TextSelection::normalized(qsizetype offset) const
{
    const QString &text = m_pieces->text();
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const int piece = pieceAt(int(offset));
    if (piece < 0)
        return 0;
    offset = qMin(offset, m_pieces->pieces().at(piece).end());
    if (offset > 0 && offset < text.size() && text.at(offset - 1) == QLatin1Char('\r') && text.at(offset) == QLatin1Char('\n'))
        --offset;
    return offset;
}

void TextSelection::set(qsizetype anchor, qsizetype cursor)
{
    anchor = normalized(anchor);
    cursor = normalized(cursor);
    if (anchor == m_anchor && cursor == m_cursor)
        return;
    m_anchor = anchor;
    m_cursor = cursor;
    Q_EMIT changed();
}

void TextSelection::setCursor(int offset, bool extend)
{
    set(extend ? m_anchor : offset, offset);
}

void TextSelection::selectAll()
{
    set(0, m_pieces->text().size());
}

void TextSelection::selectWord(int offset)
{
    const int piece = pieceAt(offset);
    if (piece < 0)
        return;
    const TextChunksModel::Piece &p = m_pieces->pieces().at(piece);
    const qsizetype at = normalized(offset) - p.start;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, m_pieces->text().constData() + p.start, p.length);
    words.setPosition(at);
    qsizetype start = words.isAtBoundary() && at < p.length ? at : words.toPreviousBoundary();
    words.setPosition(at);
    qsizetype end = words.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = p.length;
    set(p.start + start, p.start + end);
}

int TextSelection::step(int offset, Step unit, bool forward) const
{
    const int piece = pieceAt(offset);
    if (piece < 0)
        return 0;
    const auto &pieces = m_pieces->pieces();
    const TextChunksModel::Piece &p = pieces.at(piece);
    const qsizetype at = normalized(offset) - p.start;
    if (forward && at >= p.length)
        return piece + 1 < pieces.size() ? int(pieces.at(piece + 1).start) : int(p.end());
    if (!forward && at <= 0)
        return piece > 0 ? int(pieces.at(piece - 1).end()) : 0;
    // Boundaries within the piece alone: a piece is short, the whole text may not be.
    QTextBoundaryFinder finder(unit == Word ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme,
                               m_pieces->text().constData() + p.start, p.length);
    finder.setPosition(at);
    qsizetype next = at;
    // A word step goes to the start of the next word, or back to the start of this one.
    do
        next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    while (unit == Word && next > 0 && next < p.length && !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem));
    if (next < 0)
        next = forward ? p.length : 0;
    return int(p.start + next);
}

QString TextSelection::selectedText() const
{
    return m_pieces->text().sliced(selectionStart(), selectionEnd() - selectionStart());
}

void TextSelection::copy() const
{
    if (hasSelection())
        Desktop::copyText(selectedText());
}

void TextSelection::clamp()
{
    const qsizetype anchor = m_anchor, cursor = m_cursor;
    m_anchor = m_cursor = -1; // emits even when the numbers stay: the pieces may not
    set(anchor, cursor);
}
