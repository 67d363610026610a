#pragma once

#include "platform/AudioOutputList.h"

#include <QAbstractListModel>
#include <QPointer>
#include <memory>

class AudioPlayerFactory;

// The audio-output picker's list: the system's outputs, in the system's order, with
// the one playback goes to marked. A choice applies to the playing player and to
// every later one (the player factory keeps it). The chosen output going away moves
// the mark to the default output, where playback then goes; it comes back with it.
class OutputDeviceModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The name of the output playback goes to; "" when there is none.
    Q_PROPERTY(QString currentName READ currentName NOTIFY currentChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        IsCurrentRole,
        DeviceIdRole,
    };

    explicit OutputDeviceModel(QObject *parent = nullptr);

    void setSources(std::shared_ptr<AudioOutputList> outputs, std::shared_ptr<AudioPlayerFactory> players);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString currentName() const;
    // -1 when no output is current.
    int currentRow() const;

    // Plays on the output of that row from now on.
    Q_INVOKABLE void choose(int row);

Q_SIGNALS:
    void countChanged();
    void currentChanged();

private:
    void update();
    void announceCurrent(int previousRow);

    std::shared_ptr<AudioOutputList> m_outputs;
    std::shared_ptr<AudioPlayerFactory> m_players;
    QList<AudioOutputDevice> m_devices;
};
