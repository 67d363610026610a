/*
 * Keeps a list model of the system's outputs in the output list's order, using the smallest row
 * changes: removals first, then moves and inserts. The current row comes from the player factory's
 * chosen device id, or else from the first default device. Nothing shows until setSources is
 * called. Every outputsChanged reruns update. choose writes the id to the factory, then announces
 * only the rows whose mark moved.
 */
#include "nowplaying/OutputDeviceModel.h"

#include "platform/AudioPlayer.h"

OutputDeviceModel::OutputDeviceModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void OutputDeviceModel::setSources(std::shared_ptr<AudioOutputList> outputs, std::shared_ptr<AudioPlayerFactory> players)
{
    if (m_outputs)
        disconnect(m_outputs.get(), nullptr, this, nullptr);
    m_outputs = std::move(outputs);
    m_players = std::move(players);
    if (m_outputs)
        connect(m_outputs.get(), &AudioOutputList::outputsChanged, this, &OutputDeviceModel::update);
    // Rebuilds at once from the new sources. A null list empties the model.
    update();
}

int OutputDeviceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant OutputDeviceModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AudioOutputDevice &device = m_devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return device.description;
    // Worked out on each call, so a change of choice needs only a dataChanged for this role.
    case IsCurrentRole: return index.row() == currentRow();
    case DeviceIdRole: return device.id;
    default: return {};
    }
}

QHash<int, QByteArray> OutputDeviceModel::roleNames() const
{
    return {{NameRole, "name"}, {IsCurrentRole, "isCurrent"}, {DeviceIdRole, "deviceId"}};
}

int OutputDeviceModel::currentRow() const
{
    // For example, with devices [a (default), b]: choosing b gives row 1; if b is gone it gives
    // row 0; with no default device it gives -1.
    const QByteArray chosen = m_players ? m_players->outputDeviceId() : QByteArray();
    int defaultRow = -1;
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        if (!chosen.isEmpty() && m_devices[i].id == chosen)
            return int(i);
        if (m_devices[i].isDefault && defaultRow < 0)
            defaultRow = int(i);
    }
    // Nothing chosen, or the chosen output is gone: the players use the default.
    return defaultRow;
}

QString OutputDeviceModel::currentName() const
{
    const int row = currentRow();
    return row >= 0 ? m_devices[row].description : QString();
}

void OutputDeviceModel::choose(int row)
{
    if (row < 0 || row >= m_devices.size() || !m_players)
        return;
    // Taken before the id is written, so announceCurrent can compare the old row with the new one.
    const int previous = currentRow();
    m_players->setOutputDeviceId(m_devices[row].id);
    announceCurrent(previous);
}

void OutputDeviceModel::announceCurrent(int previousRow)
{
    const int row = currentRow();
    if (row == previousRow)
        return;
    // Both the old row and the new one lose or gain the mark. A -1 on either side is skipped.
    for (const int changed : {previousRow, row}) {
        if (changed >= 0 && changed < m_devices.size())
            Q_EMIT dataChanged(index(changed), index(changed), {IsCurrentRole});
    }
    Q_EMIT currentChanged();
}

void OutputDeviceModel::update()
{
    const QList<AudioOutputDevice> fresh = m_outputs ? m_outputs->outputs() : QList<AudioOutputDevice>{};
    // These are read before any row changes, so the signals at the end compare the old state with
    // the new one.
    const QString previousName = currentName();
    const int previousRow = currentRow();
    const qsizetype previousCount = m_devices.size();
    const auto freshHas = [&fresh](const QByteArray &id) {
        return std::any_of(fresh.cbegin(), fresh.cend(), [&id](const AudioOutputDevice &d) { return d.id == id; });
    };

    // Outputs that went, from the end.
    for (qsizetype i = m_devices.size() - 1; i >= 0; --i) {
        // Walking downward keeps the indices still to be visited valid after each removal.
        if (!freshHas(m_devices[i].id)) {
            beginRemoveRows({}, int(i), int(i));
            m_devices.remove(i);
            endRemoveRows();
        }
    }
    // Then row by row: the same output, one further down that moves up, or a new one.
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        const AudioOutputDevice &device = fresh[i];
        qsizetype at = i;
        // The search starts at i because rows before i already match fresh[0..i-1]. For example,
        // [a,b,c] against fresh [c,a,b]: at i=0, c is found at 2 and moved to 0, and the rest then
        // match.
        while (at < m_devices.size() && m_devices[at].id != device.id)
            ++at;
        // After the removals, every remaining id is in fresh, so an id not found here is a new
        // output.
        if (at == m_devices.size()) {
            beginInsertRows({}, int(i), int(i));
            m_devices.insert(i, device);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, int(at), int(at), {}, int(i));
            m_devices.move(at, i);
            endMoveRows();
        }
        // Same id but different fields, such as a renamed description.
        if (m_devices[i] != device) {
            m_devices[i] = device;
            Q_EMIT dataChanged(index(int(i)), index(int(i)), {NameRole, DeviceIdRole});
        }
    }
    // Which row is current may have moved with any of it.
    if (!m_devices.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_devices.size()) - 1), {IsCurrentRole});
    // Replacing one output with another keeps the count, so no signal is sent then.
    if (m_devices.size() != previousCount)
        Q_EMIT countChanged();
    // The name is compared as well. When the chosen output goes away and a default takes its row,
    // the row number stays the same while the output behind it changes.
    if (currentName() != previousName || currentRow() != previousRow)
        Q_EMIT currentChanged();
}
