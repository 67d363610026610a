#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <algorithm>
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

    // Returns the token that removes it again: an observer that goes away before
    // the source must remove itself.
    int addObserver(Observer observer)
    {
        m_observers.append({++m_lastToken, std::move(observer)});
        return m_lastToken;
    }
    void removeObserver(int token)
    {
        m_observers.removeIf([token](const Entry &entry) { return entry.token == token; });
    }
    // On the main thread. An observer removed by an earlier one (its owner gone) is
    // not called; one added meanwhile hears from the next notification on.
    void post(const Notification &notification) const
    {
        QList<int> tokens;
        for (const Entry &entry : m_observers)
            tokens.append(entry.token);
        for (const int token : tokens) {
            const auto found = std::find_if(m_observers.cbegin(), m_observers.cend(),
                [token](const Entry &entry) { return entry.token == token; });
            if (found == m_observers.cend())
                continue;
            const Observer observer = found->observer; // it may remove itself
            observer(notification);
        }
    }

private:
    struct Entry
    {
        int token;
        Observer observer;
    };
    QList<Entry> m_observers;
    int m_lastToken = 0;
};
