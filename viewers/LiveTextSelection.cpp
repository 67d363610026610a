/*
 * Turns recognised lines into one flat list of words in reading order, and keeps a selection as
 * two indices into it: the anchor and the focus. setLines fills the texts, the line boxes and the
 * words together, with m_lineFirst marking where each line's words begin, and it clears the
 * selection. Every change of the selection passes through set, which checks the indices and emits
 * changed only on a real change. Hit tests scale fractional points and boxes by the picture size,
 * pick a line first and then a word on it. They rely on setPictureSize having been given the
 * picture's proportions.
 */
#include "viewers/LiveTextSelection.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// How far around a line a press still means it, as a share of the line's height: a
// finger is wider than a small line.
constexpr qreal kReach = 0.35;

// Distance from value to the range [low, high], zero inside it: gap(5, 1, 3) is 2, and gap(0, 1,
// 3) is 1.
qreal gap(qreal value, qreal low, qreal high)
{
    return value < low ? low - value : (value > high ? value - high : 0.0);
}

// The words of a line the recogniser gave no boxes for: its runs of non-space
// characters, each given its share of the line's width.
QList<LiveTextSelection::Word> splitLine(int line, const QString &text, const QRectF &rect)
{
    QList<LiveTextSelection::Word> words;
    const qreal length = qMax<qsizetype>(1, text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !text.at(i).isSpace())
            ++i;
        if (i > start) {
            // Each character gets an equal share of the width: for "ab cd" in a box 100 wide at x
            // 0, "cd" covers characters 3 to 5 and spans 60 to 100.
            const qreal left = rect.x() + rect.width() * qreal(start) / length;
            const qreal right = rect.x() + rect.width() * qreal(i) / length;
            words.append({line, start, i, QRectF(left, rect.y(), right - left, rect.height())});
        }
    }
    return words;
}

// The recogniser's words found in the line's text, in order; none when one of them is
// not there (the text and the boxes disagree), so that the line is split instead.
QList<LiveTextSelection::Word> locateWords(int line, const RecognizedLine &recognized)
{
    QList<LiveTextSelection::Word> words;
    qsizetype from = 0;
    for (const RecognizedWord &word : recognized.words) {
        // An empty word is found at any place and takes no room, so it is skipped.
        if (word.text.isEmpty())
            continue;
        // The search starts past the previous word, so repeated words take successive places: the
        // words "a" and "a" in "a a" get offsets 0 and 2.
        const qsizetype at = recognized.text.indexOf(word.text, from);
        if (at < 0)
            return {};
        // Keeps the recogniser's own box, not a share of the line.
        words.append({line, at, at + word.text.size(), word.rect});
        from = at + word.text.size();
    }
    return words;
}

} // namespace

void LiveTextSelection::setLines(const QList<RecognizedLine> &lines)
{
    m_texts.clear();
    m_lineRects.clear();
    m_lineFirst.clear();
    m_words.clear();
    for (const RecognizedLine &line : lines) {
        const int index = int(m_texts.size());
        m_texts.append(line.text);
        m_lineRects.append(line.rect);
        // Recorded before the line's words are appended. A line of only spaces adds no words, so
        // its start equals the next line's.
        m_lineFirst.append(int(m_words.size()));
        QList<Word> words = locateWords(index, line);
        if (words.isEmpty())
            words = splitLine(index, line.text, line.rect);
        m_words.append(words);
    }
    // Closing entry: m_lineFirst holds one more entry than there are lines, so m_lineFirst[line +
    // 1] is valid for the last line too.
    m_lineFirst.append(int(m_words.size()));
    // The old indices would point into the new word list.
    m_anchor = m_focus = -1;
    Q_EMIT wordsChanged();
    Q_EMIT changed();
}

void LiveTextSelection::setPictureSize(const QSizeF &size)
{
    if (size == m_pictureSize)
        return;
    m_pictureSize = size;
    Q_EMIT pictureSizeChanged();
}

QPointF LiveTextSelection::scaled(QPointF point) const
{
    // With no picture size, distances are measured in the fractions as given.
    if (m_pictureSize.isEmpty())
        return point;
    return {point.x() * m_pictureSize.width(), point.y() * m_pictureSize.height()};
}

QRectF LiveTextSelection::scaled(const QRectF &rect) const
{
    return {scaled(rect.topLeft()), scaled(rect.bottomRight())};
}

void LiveTextSelection::set(int anchor, int focus)
{
    // One bad end clears both, so hasSelection can look at the anchor alone.
    if (anchor < 0 || focus < 0 || anchor >= m_words.size() || focus >= m_words.size())
        anchor = focus = -1;
    if (anchor == m_anchor && focus == m_focus)
        return;
    m_anchor = anchor;
    m_focus = focus;
    Q_EMIT changed();
}

QString LiveTextSelection::selectedText() const
{
    if (!hasSelection())
        return {};
    const Word &first = m_words.at(firstWord());
    const Word &last = m_words.at(lastWord());
    QStringList parts;
    // Lines between the first and the last are taken whole; each part is trimmed, so spaces at a
    // cut do not show.
    for (int line = first.line; line <= last.line; ++line) {
        const QString &text = m_texts.at(line);
        const qsizetype start = line == first.line ? first.start : 0;
        const qsizetype end = line == last.line ? last.end : text.size();
        // A whole line is its text as read; a line without words adds nothing.
        if (m_lineFirst.at(line) < m_lineFirst.at(line + 1))
            parts.append(text.mid(start, end - start).trimmed());
    }
    return parts.join(QLatin1Char('\n'));
}

QVariantList LiveTextSelection::highlights() const
{
    QVariantList rects;
    if (!hasSelection())
        return rects;
    QRectF current;
    int line = -1;
    for (int i = firstWord(); i <= lastWord(); ++i) {
        const Word &word = m_words.at(i);
        if (word.line != line && line >= 0) {
            rects.append(current);
            current = {};
        }
        line = word.line;
        current = current.isNull() ? word.rect : current.united(word.rect);
    }
    // The last line's rectangle is closed here; a selection has at least one word, so there is
    // always one.
    rects.append(current);
    return rects;
}

QRectF LiveTextSelection::firstRect() const
{
    return hasSelection() ? m_words.at(firstWord()).rect : QRectF();
}

QRectF LiveTextSelection::lastRect() const
{
    return hasSelection() ? m_words.at(lastWord()).rect : QRectF();
}

QRectF LiveTextSelection::bounds() const
{
    QRectF all;
    for (const QVariant &rect : highlights())
        all = all.isNull() ? rect.toRectF() : all.united(rect.toRectF());
    return all;
}

// The nearest of a line's words along the line.
int LiveTextSelection::nearestInLine(int line, QPointF p) const
{
    int best = -1;
    qreal bestGap = std::numeric_limits<qreal>::max();
    // Only horizontal distance counts, because all the words share the line. On a tie the earlier
    // word stays, since the test is strict.
    for (int i = m_lineFirst.at(line); i < m_lineFirst.at(line + 1); ++i) {
        const QRectF r = scaled(m_words.at(i).rect);
        const qreal g = gap(p.x(), r.left(), r.right());
        if (g < bestGap) {
            bestGap = g;
            best = i;
        }
    }
    return best;
}

// The line with words nearest to the point, and none farther than `reach` (a share of
// the line's height) when it is given. Between lines at the same distance (boxes of
// neighbouring lines overlap) the one whose middle is nearer.
int LiveTextSelection::nearestLine(QPointF p, std::optional<qreal> reach) const
{
    int best = -1;
    // Pairs compare the distance first, then how far the point is from the line's middle.
    std::pair<qreal, qreal> bestDistance{std::numeric_limits<qreal>::max(), 0};
    for (int line = 0; line < m_lineRects.size(); ++line) {
        if (m_lineFirst.at(line) == m_lineFirst.at(line + 1))
            continue;
        const QRectF r = scaled(m_lineRects.at(line));
        const qreal dx = gap(p.x(), r.left(), r.right());
        const qreal dy = gap(p.y(), r.top(), r.bottom());
        if (reach && (dx > r.height() * *reach || dy > r.height() * *reach))
            continue;
        // A point inside two overlapping boxes has distance 0 to both; the second value then picks
        // the line whose middle is nearer.
        const std::pair<qreal, qreal> distance{std::hypot(dx, dy), std::abs(p.y() - r.center().y())};
        if (distance < bestDistance) {
            bestDistance = distance;
            best = line;
        }
    }
    return best;
}

int LiveTextSelection::wordAt(QPointF point) const
{
    const QPointF p = scaled(point);
    const int line = nearestLine(p, kReach);
    return line < 0 ? -1 : nearestInLine(line, p);
}

int LiveTextSelection::nearestWord(QPointF point) const
{
    const QPointF p = scaled(point);
    // Without a reach any line with words can be chosen, so -1 comes only when there are no words.
    const int line = nearestLine(p, std::nullopt);
    return line < 0 ? -1 : nearestInLine(line, p);
}

bool LiveTextSelection::contains(QPointF point) const
{
    const QPointF p = scaled(point);
    for (const QVariant &rect : highlights()) {
        // Highlights are in fractions, so they are scaled like the point; each is widened by
        // kReach of its height on every side.
        const QRectF r = scaled(rect.toRectF());
        const qreal reach = r.height() * kReach;
        if (r.adjusted(-reach, -reach, reach, reach).contains(p))
            return true;
    }
    return false;
}

bool LiveTextSelection::selectWordAt(QPointF point)
{
    const int word = wordAt(point);
    if (word < 0)
        return false;
    set(word, word);
    return true;
}

void LiveTextSelection::extendTo(QPointF point)
{
    // With no words, nearestWord gives -1 and set then clears the selection.
    if (hasSelection())
        set(m_anchor, nearestWord(point));
}

void LiveTextSelection::takeEnd(bool first)
{
    // Taking the first end makes the last word the anchor and the first word the focus; taking the
    // last end does the reverse.
    if (hasSelection())
        set(first ? lastWord() : firstWord(), first ? firstWord() : lastWord());
}

void LiveTextSelection::selectWords(int anchor, int focus)
{
    set(anchor, focus);
}

void LiveTextSelection::selectLine(int line)
{
    // Ignored for a negative index, for the closing entry or any index past it, and for a line
    // without words.
    if (line < 0 || line + 1 >= m_lineFirst.size() || m_lineFirst.at(line) == m_lineFirst.at(line + 1))
        return;
    set(m_lineFirst.at(line), m_lineFirst.at(line + 1) - 1);
}

void LiveTextSelection::selectAll()
{
    // Selects from the first word to the last; with no words the selection is left as it is.
    if (!m_words.isEmpty())
        set(0, int(m_words.size()) - 1);
}

void LiveTextSelection::clear()
{
    set(-1, -1);
}
