#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// One audio output of the system (speakers, headphones, an HDMI sink...).
struct AudioOutputDevice
{
    QByteArray id;       // what the player factory is given to play there
    QString description; // the system's name for it, shown to the user
    bool isDefault = false;

    bool operator==(const AudioOutputDevice &other) const = default;
};

// The audio outputs the system offers now. Lives on the interface thread; tells when
// an output comes or goes (or the default changes).
class AudioOutputList : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<AudioOutputDevice> outputs() const = 0;

Q_SIGNALS:
    void outputsChanged();
};
