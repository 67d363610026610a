#pragma once

#include "common/TemporaryFolder.h"
#include "platform/Console.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// Every test process gets its own home: XDG data, config and cache folders in a
// temporary folder, so no test sees the user's files, settings or another test's.
class TestSandbox
{
public:
    TestSandbox()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("cache"))));
        qunsetenv("SONVALE_CLOUD_CONTAINER");
        QDir().mkpath(m_root.filePath(QStringLiteral("data")));
        QDir().mkpath(m_root.filePath(QStringLiteral("config")));
        // The desktop's Pictures folder (the photo library) is read from user-dirs.dirs,
        // not from the environment; without it, it would be the real home's.
        QFile userDirs(m_root.filePath(QStringLiteral("config/user-dirs.dirs")));
        if (userDirs.open(QIODevice::WriteOnly))
            userDirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(picturesFolder()) + "\"\n");
    }
    QString root() const { return m_root.path(); }
    // Not made: a test sees it appear.
    QString picturesFolder() const { return m_root.filePath(QStringLiteral("pictures")); }

private:
    TemporaryFolder m_root;
};

// Collects the console lines printed while it lives.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        m_previous = Console::setSink([this](const QString &line) { m_lines.append(line); });
    }
    ~ConsoleCapture() { Console::setSink(std::move(m_previous)); }
    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    Console::Sink m_previous;
};

// QTEST_MAIN with the sandbox set up before anything reads a path or a setting.
#define SONVALE_TEST_MAIN(TestObject, AppType)                                                     \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestSandbox sandbox;                                                                       \
        AppType app(argc, argv);                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        QCoreApplication::setApplicationName(QStringLiteral("Sonvale"));                           \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
