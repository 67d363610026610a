#include "viewers/TextChunksModel.h"

QVariant TextChunksModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == TextRole || role == Qt::DisplayRole)
        return m_chunks.at(index.row());
    return {};
}

void TextChunksModel::setChunks(QStringList chunks)
{
    const qsizetype before = m_chunks.size();
    // The pieces that stay the same stay; the rest are replaced.
    qsizetype same = 0;
    while (same < m_chunks.size() && same < chunks.size() && m_chunks.at(same) == chunks.at(same))
        ++same;
    if (same < m_chunks.size()) {
        beginRemoveRows({}, int(same), int(m_chunks.size()) - 1);
        m_chunks.resize(same);
        endRemoveRows();
    }
    if (same < chunks.size()) {
        beginInsertRows({}, int(same), int(chunks.size()) - 1);
        m_chunks = std::move(chunks);
        endInsertRows();
    }
    if (m_chunks.size() != before)
        Q_EMIT countChanged();
}

QStringList TextChunksModel::split(const QString &text)
{
    QStringList chunks;
    if (text.isEmpty())
        return chunks;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start + kChunkLength;
        qsizetype next = end;
        if (end >= n) {
            end = next = n;
        } else {
            const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), end);
            if (lineEnd >= 0 && lineEnd - end < kChunkLength / 2) {
                // The break between two pieces is the line break itself.
                next = lineEnd + 1;
                end = lineEnd > start && text.at(lineEnd - 1) == QLatin1Char('\r') ? lineEnd - 1 : lineEnd;
            } else if (text.at(end - 1).isHighSurrogate()) {
                end = next = end - 1;
            }
        }
        chunks.append(text.sliced(start, end - start));
        start = next;
    }
    return chunks;
}
