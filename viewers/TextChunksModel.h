#pragma once

#include <QAbstractListModel>
#include <QStringList>

// A text shown as consecutive pieces of whole lines, so that a view lays out only the
// pieces on screen: a file of tens of megabytes is shown at once, and scrolls, where one
// text area would lay all of it out first. A text up to kChunkLength is one piece.
class TextChunksModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1 };
    static constexpr qsizetype kChunkLength = 8 * 1024;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_chunks.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{TextRole, "text"}}; }
    int count() const { return rowCount(); }

    void setChunks(QStringList chunks);
    const QStringList &chunks() const { return m_chunks; }
    Q_INVOKABLE QString chunk(int row) const { return m_chunks.value(row); }

    // Cuts at the first line break at or past kChunkLength, which goes (the view puts each
    // piece on lines of its own), or at kChunkLength when the line is far longer, never
    // between the halves of a surrogate pair. Any thread.
    static QStringList split(const QString &text);

Q_SIGNALS:
    void countChanged();

private:
    QStringList m_chunks;
};
