#pragma once

#include <QObject>
#include <QSettings>
#include <QVariant>

// The user defaults: QSettings in the XDG config folder, with a change signal for
// every key written through this object (all writers in the program go through it).
class UserDefaults : public QObject
{
    Q_OBJECT
public:
    static UserDefaults &standard();

    Q_INVOKABLE bool boolValue(const QString &key, bool fallback = false) const;
    Q_INVOKABLE int intValue(const QString &key, int fallback = 0) const;
    Q_INVOKABLE QVariant value(const QString &key) const;
    Q_INVOKABLE bool contains(const QString &key) const;
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE void remove(const QString &key);
    void synchronize();

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    UserDefaults();
    mutable QSettings m_settings;
};
