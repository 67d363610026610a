#pragma once

#include "model/FSFile.h"

#include <QAbstractListModel>
#include <QList>

class MediaPlayerManager;

// The play queue as a list model for the screens: one row per entry, in playing
// order. It reads the manager's queue and is told of each change as it happens, so
// views move, insert and remove rows instead of rebuilding.
class QueueListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        ExtensionRole,
        PathRole,
        TypeRole,
        PlaybackQueueIDRole,
        IsCurrentRole, // the entry whose identifier is the current one
        FileRole,      // the whole FSFile
    };

    QueueListModel(const QList<FSFile> &queue, const QString &currentID, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend class MediaPlayerManager;
    // Called by the manager around its changes of the queue.
    void aboutToInsert(int row, int count);
    void inserted();
    void aboutToRemove(int first, int last);
    void removed();
    bool aboutToMove(int first, int last, int destination); // false: the move changes nothing
    void moved();
    void aboutToReset();
    void reset();
    void identifiersChanged(int first, int last);
    void currentChanged(const QString &previousID);

    int firstRowWith(const QString &id) const;

    const QList<FSFile> &m_queue;
    const QString &m_currentID;
};
