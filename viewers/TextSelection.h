#pragma once

#include <QObject>

class TextChunksModel;

// The user's selection in a text shown as pieces (TextChunksModel): an anchor and a
// cursor, offsets into the whole text, so that it runs across pieces, and a copy
// takes exactly the text between them, whichever pieces are laid out. A position in
// a piece is its offset from the piece's start; the cursor is never inside the line
// break between two pieces.
class TextSelection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int anchor READ anchor NOTIFY changed)
    Q_PROPERTY(int cursor READ cursor NOTIFY changed)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY changed)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY changed)
    // The piece that shows the cursor.
    Q_PROPERTY(int cursorPiece READ cursorPiece NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)

public:
    explicit TextSelection(const TextChunksModel *pieces, QObject *parent = nullptr);

    int anchor() const { return int(m_anchor); }
    int cursor() const { return int(m_cursor); }
    int selectionStart() const { return int(qMin(m_anchor, m_cursor)); }
    int selectionEnd() const { return int(qMax(m_anchor, m_cursor)); }
    int cursorPiece() const { return pieceAt(m_cursor); }
    bool hasSelection() const { return m_anchor != m_cursor; }

    // The offset past the text's last character.
    Q_INVOKABLE int end() const;
    // The piece that holds the offset (at a cut, the later one).
    Q_INVOKABLE int pieceAt(int offset) const;
    // The offset of a position in a piece, clamped into the piece.
    Q_INVOKABLE int offset(int piece, int position) const;

    // Moves the cursor; the anchor follows unless the selection is extended.
    Q_INVOKABLE void setCursor(int offset, bool extend);
    Q_INVOKABLE void select(int anchor, int cursor) { set(anchor, cursor); }
    Q_INVOKABLE void selectAll();
    // The word (or the run of spaces or the one sign) at the offset.
    Q_INVOKABLE void selectWord(int offset);

    enum Step { Character, Word };
    Q_ENUM(Step)
    // The offset one character or word after (forward) or before the given one; from a
    // piece's end to the next piece's start, over the line break between them.
    Q_INVOKABLE int step(int offset, Step unit, bool forward) const;

    Q_INVOKABLE QString selectedText() const;
    // The selected text to the clipboard; nothing when nothing is selected.
    Q_INVOKABLE void copy() const;

    // The text changed: the selection stays where it still can.
    void clamp();

Q_SIGNALS:
    void changed();

private:
    qsizetype normalized(qsizetype offset) const;
    void set(qsizetype anchor, qsizetype cursor);

    const TextChunksModel *m_pieces;
    qsizetype m_anchor = 0;
    qsizetype m_cursor = 0;
};
