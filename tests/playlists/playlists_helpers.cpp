#include "playlists_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/fsuid.h>
#include <unistd.h>

namespace PlaylistsTest {

QString describe(const QList<Playlist> &playlists)
{
    QStringList parts;
    for (const Playlist &playlist : playlists) {
        QString items = QStringLiteral("-");
        if (playlist.items) {
            QStringList entries;
            for (const PlaylistItem &item : *playlist.items)
                entries << item.id() + QLatin1Char(':') + item.path;
            items = QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        parts << playlist.id + QLatin1Char('/') + playlist.name + QLatin1Char('/') + items;
    }
    return parts.join(QStringLiteral(" ; "));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

namespace {

constexpr uid_t kNobody = 65534;

void chownTree(const QString &root, uid_t uid)
{
    const auto change = [uid](const QString &path) {
        QVERIFY2(::lchown(QFile::encodeName(path).constData(), uid, uid) == 0, qPrintable(path));
    };
    change(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        change(it.next());
}

} // namespace

void withoutRootRights(const QStringList &folders, const std::function<void()> &fn)
{
    if (::geteuid() != 0) {
        fn();
        return;
    }
    for (const QString &folder : folders)
        chownTree(folder, kNobody);
    // Only this thread's file-system identity changes, and only for the call.
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
    fn();
    ::setfsuid(0);
    ::setfsgid(0);
    for (const QString &folder : folders)
        chownTree(folder, 0);
}

} // namespace PlaylistsTest
