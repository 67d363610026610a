#pragma once

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QVariant>

class QFileSystemWatcher;

// The user defaults: QSettings in the XDG config folder, with a change signal for
// every key written through this object (all writers in the program go through it)
// and, once observeExternalChanges() has run, for keys another process changes.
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
    // From now on a change of the stored file by anyone else (another instance, the
    // user's editor) is heard too: valueChanged for each key whose value it changed.
    // Call on the main thread; later calls do nothing.
    void observeExternalChanges();

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    UserDefaults();
    QHash<QString, QString> snapshot() const;
    void takeSnapshot();
    void reloadChangedFile();
    void watchFile();

    mutable QSettings m_settings;
    QFileSystemWatcher *m_watcher = nullptr;
    QHash<QString, QString> m_snapshot;
};
