#include "managers/QueueListModel.h"

QueueListModel::QueueListModel(const QList<FSFile> &queue, const QString &currentID, QObject *parent)
    : QAbstractListModel(parent)
    , m_queue(queue)
    , m_currentID(currentID)
{
}

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_queue.size());
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FSFile &file = m_queue.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return file.name;
    case ExtensionRole: return file.extension;
    case PathRole: return file.path;
    case TypeRole: return QVariant::fromValue(file.type);
    case PlaybackQueueIDRole: return file.playbackQueueID;
    case IsCurrentRole: return !m_currentID.isEmpty() && file.playbackQueueID == m_currentID;
    case FileRole: return QVariant::fromValue(file);
    default: return {};
    }
}

QHash<int, QByteArray> QueueListModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {ExtensionRole, "extension"},
        {PathRole, "path"},
        {TypeRole, "type"},
        {PlaybackQueueIDRole, "playbackQueueID"},
        {IsCurrentRole, "isCurrent"},
        {FileRole, "file"},
    };
}

void QueueListModel::aboutToInsert(int row, int count)
{
    beginInsertRows({}, row, row + count - 1);
}

void QueueListModel::inserted()
{
    endInsertRows();
    Q_EMIT countChanged();
}

void QueueListModel::aboutToRemove(int first, int last)
{
    beginRemoveRows({}, first, last);
}

void QueueListModel::removed()
{
    endRemoveRows();
    Q_EMIT countChanged();
}

bool QueueListModel::aboutToMove(int first, int last, int destination)
{
    return beginMoveRows({}, first, last, {}, destination);
}

void QueueListModel::moved()
{
    endMoveRows();
}

void QueueListModel::aboutToReset()
{
    beginResetModel();
}

void QueueListModel::reset()
{
    endResetModel();
    Q_EMIT countChanged();
}

void QueueListModel::identifiersChanged(int first, int last)
{
    Q_EMIT dataChanged(index(first), index(last), {PlaybackQueueIDRole, IsCurrentRole, FileRole});
}

void QueueListModel::currentChanged(const QString &previousID)
{
    // Only the first entry with an identifier counts as current; identifiers are unique.
    for (const int row : {firstRowWith(previousID), firstRowWith(m_currentID)}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {IsCurrentRole});
    }
}

int QueueListModel::firstRowWith(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue[i].playbackQueueID == id)
            return int(i);
    }
    return -1;
}
