#include "platform/UserDefaults.h"

UserDefaults::UserDefaults()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sonvale"), QStringLiteral("Sonvale"))
{
}

UserDefaults &UserDefaults::standard()
{
    static UserDefaults *defaults = new UserDefaults; // lives for the process
    return *defaults;
}

bool UserDefaults::boolValue(const QString &key, bool fallback) const
{
    m_settings.sync();
    const QVariant v = m_settings.value(key);
    return v.isValid() ? v.toBool() : fallback;
}

int UserDefaults::intValue(const QString &key, int fallback) const
{
    m_settings.sync();
    bool ok = false;
    const int v = m_settings.value(key).toInt(&ok);
    return ok ? v : fallback;
}

QVariant UserDefaults::value(const QString &key) const
{
    m_settings.sync();
    return m_settings.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    m_settings.sync();
    return m_settings.contains(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    const QVariant old = m_settings.value(key);
    m_settings.setValue(key, value);
    m_settings.sync();
    if (old != value)
        Q_EMIT valueChanged(key);
}

void UserDefaults::remove(const QString &key)
{
    const bool had = m_settings.contains(key);
    m_settings.remove(key);
    m_settings.sync();
    if (had)
        Q_EMIT valueChanged(key);
}

void UserDefaults::synchronize()
{
    m_settings.sync();
}
