#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// A text shown as consecutive pieces of whole lines, so that a view lays out only the
// pieces on screen: a file of tens of megabytes is shown at once, and scrolls, where one
// text area would lay all of it out first. A text up to kChunkLength is one piece. The
// model keeps the whole text once; a piece is a range of it, and between two pieces
// lies the line break that ends the first (none after a cut in an overlong line).
// A piece is shown with each CRLF as one line break, as a text view keeps it: a shown
// position and an offset into the text differ by the CRLFs before it.
class TextChunksModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, StartRole, ShownLengthRole };
    static constexpr qsizetype kChunkLength = 8 * 1024;
    // A line up to this long stays in one piece; a longer one is cut between words.
    static constexpr qsizetype kLongestLine = 4 * kChunkLength;

    struct Piece {
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype end() const { return start + length; }
        bool operator==(const Piece &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_pieces.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override
    {
        return {{TextRole, "text"}, {StartRole, "start"}, {ShownLengthRole, "shownLength"}};
    }
    int count() const { return rowCount(); }

    // The text and its pieces (from split); pieces that stay the same stay.
    void setText(QString text, QList<Piece> pieces);
    const QString &text() const { return m_text; }
    const QList<Piece> &pieces() const { return m_pieces; }
    // The pieces' own texts, exactly.
    QStringList chunks() const;
    QString chunk(int row) const;
    // The piece as a view shows it (the text role).
    Q_INVOKABLE QString shownText(int row) const;
    // The shown position in the piece of an offset into the text (clamped into the
    // piece), and the offset of a shown position.
    Q_INVOKABLE int shownPosition(int row, int offset) const;
    Q_INVOKABLE int offsetAt(int row, int shownPosition) const;

    // Ends a piece at the first line break at or past kChunkLength (the break lies between
    // the pieces: the view puts each piece on lines of its own). A line longer than
    // kLongestLine is cut after a space, where wrapping would break it anyway, or at
    // kChunkLength when it has none, never inside a character. Any thread.
    static QList<Piece> split(QStringView text);

Q_SIGNALS:
    void countChanged();

private:
    // Where the CRLFs of the piece begin, made when first asked for.
    const QList<qsizetype> &crlfs(int row) const;

    QString m_text;
    QList<Piece> m_pieces;
    mutable QHash<int, QList<qsizetype>> m_crlfs;
};
