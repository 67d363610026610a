#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// Audio interruptions (another program taking the audio, a call). Observers get
// each notification as posted; what its user information holds is for them to
// check. Nothing on this platform posts them; tests do.
class InterruptionSource
{
public:
    struct Notification
    {
        std::optional<QVariantMap> userInfo;
    };
    // Keys of the user information: the type (unsigned: 1 began, 0 ended) and, when
    // an interruption ended, the options (unsigned; bit 0: playing should resume).
    static inline const QString typeKey = QStringLiteral("InterruptionType");
    static inline const QString optionKey = QStringLiteral("InterruptionOption");
    enum : uint { began = 1, ended = 0, shouldResume = 1 };

    using Observer = std::function<void(const Notification &)>;

    virtual ~InterruptionSource() = default;

    void addObserver(Observer observer) { m_observers.append(std::move(observer)); }
    void post(const Notification &notification) const
    {
        for (const Observer &observer : m_observers)
            observer(notification);
    }

private:
    QList<Observer> m_observers;
};
