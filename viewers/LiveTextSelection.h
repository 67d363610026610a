#pragma once

#include "platform/ImageAnalysis.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>

#include <optional>

// The user's selection in the text recognised in a picture. It is made of whole words,
// from an anchor word to a focus word, in reading order: the recogniser's order of
// lines (it reads blocks and columns one after another), each line's words as read.
// Points and rectangles are fractions of the picture, as the analysis gives them;
// distances are measured at the picture's own proportions.
class LiveTextSelection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int wordCount READ wordCount NOTIFY wordsChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(int anchorWord READ anchorWord NOTIFY changed)
    Q_PROPERTY(int focusWord READ focusWord NOTIFY changed)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
    // One rectangle per line the selection covers, from its first selected word to its last.
    Q_PROPERTY(QVariantList highlights READ highlights NOTIFY changed)
    // The first and the last selected word, in reading order (where the handles stand).
    Q_PROPERTY(QRectF firstRect READ firstRect NOTIFY changed)
    Q_PROPERTY(QRectF lastRect READ lastRect NOTIFY changed)
    Q_PROPERTY(QRectF bounds READ bounds NOTIFY changed)
    Q_PROPERTY(QSizeF pictureSize READ pictureSize WRITE setPictureSize NOTIFY pictureSizeChanged)

public:
    struct Word {
        int line = -1;
        // The word in its line's text.
        qsizetype start = 0;
        qsizetype end = 0;
        QRectF rect;
    };

    using QObject::QObject;

    // A new analysis: its words, and no selection.
    void setLines(const QList<RecognizedLine> &lines);
    const QList<Word> &words() const { return m_words; }
    int wordCount() const { return int(m_words.size()); }

    QSizeF pictureSize() const { return m_pictureSize; }
    void setPictureSize(const QSizeF &size);

    bool hasSelection() const { return m_anchor >= 0; }
    int anchorWord() const { return m_anchor; }
    int focusWord() const { return m_focus; }
    int firstWord() const { return qMin(m_anchor, m_focus); }
    int lastWord() const { return qMax(m_anchor, m_focus); }
    QString selectedText() const;
    QVariantList highlights() const;
    QRectF firstRect() const;
    QRectF lastRect() const;
    QRectF bounds() const;

    // The word under a point (on its line, near enough to be meant), or -1.
    Q_INVOKABLE int wordAt(QPointF point) const;
    // The word nearest to a point: on the nearest line, the nearest of its words; -1
    // only when there is no text.
    Q_INVOKABLE int nearestWord(QPointF point) const;
    // Whether the point is on the selection.
    Q_INVOKABLE bool contains(QPointF point) const;

    // Selects the word under the point; false (and nothing changes) when there is none.
    Q_INVOKABLE bool selectWordAt(QPointF point);
    // Moves the focus to the word nearest the point; the anchor stays.
    Q_INVOKABLE void extendTo(QPointF point);
    // One end of the selection is taken (its handle): the other end becomes the anchor,
    // so that extendTo moves the taken one.
    Q_INVOKABLE void takeEnd(bool first);
    Q_INVOKABLE void selectWords(int anchor, int focus);
    Q_INVOKABLE void selectLine(int line);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void changed();
    void wordsChanged();
    void pictureSizeChanged();

private:
    QPointF scaled(QPointF point) const;
    QRectF scaled(const QRectF &rect) const;
    void set(int anchor, int focus);
    int nearestLine(QPointF scaledPoint, std::optional<qreal> reach) const;
    int nearestInLine(int line, QPointF scaledPoint) const;

    QStringList m_texts;
    QList<QRectF> m_lineRects;
    // Each line's words are m_words[m_lineFirst[i], m_lineFirst[i + 1]).
    QList<int> m_lineFirst;
    QList<Word> m_words;
    QSizeF m_pictureSize;
    int m_anchor = -1;
    int m_focus = -1;
};
