#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <utility>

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
    takeSnapshot();
    if (old != value)
        Q_EMIT valueChanged(key);
}

void UserDefaults::remove(const QString &key)
{
    const bool had = m_settings.contains(key);
    m_settings.remove(key);
    m_settings.sync();
    takeSnapshot();
    if (had)
        Q_EMIT valueChanged(key);
}

void UserDefaults::synchronize()
{
    m_settings.sync();
}

void UserDefaults::observeExternalChanges()
{
    if (m_watcher)
        return;
    m_watcher = new QFileSystemWatcher(this);
    // The file is replaced, not rewritten, on every save: its folder is watched too,
    // so the new file is found again (and a file made only later is found at all).
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &UserDefaults::reloadChangedFile);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &UserDefaults::reloadChangedFile);
    // The folder is there before anything is stored, so that the first file is seen.
    QDir().mkpath(QFileInfo(m_settings.fileName()).absolutePath());
    watchFile();
    m_settings.sync();
    takeSnapshot();
}

void UserDefaults::watchFile()
{
    const QFileInfo file(m_settings.fileName());
    if (!m_watcher->directories().contains(file.absolutePath()))
        m_watcher->addPath(file.absolutePath());
    if (file.exists() && !m_watcher->files().contains(file.absoluteFilePath()))
        m_watcher->addPath(file.absoluteFilePath());
}

QHash<QString, QString> UserDefaults::snapshot() const
{
    // Compared as stored text: a value read back from the file is text even where
    // this process wrote a Boolean.
    QHash<QString, QString> values;
    const QStringList keys = m_settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, m_settings.value(key).toString());
    return values;
}

void UserDefaults::takeSnapshot()
{
    if (m_watcher)
        m_snapshot = snapshot();
}

void UserDefaults::reloadChangedFile()
{
    watchFile();
    m_settings.sync();
    const QHash<QString, QString> now = snapshot();
    const QHash<QString, QString> before = std::exchange(m_snapshot, now);
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || *old != it.value())
            changed.append(it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!now.contains(it.key()))
            changed.append(it.key());
    }
    for (const QString &key : changed)
        Q_EMIT valueChanged(key);
}
