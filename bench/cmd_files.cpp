// sonvale-bench extract ZIP  extracts as the folder screen does (Shift JIS first)
// sonvale-bench delete [--at-once] PATH  deletes as the folder screen does, off the main
//   thread (or, with --at-once, on it, as it once did); prints the time it took and the
//   longest the main thread's event loop went without turning meanwhile
#include "bench/BenchCommand.h"
#include "managers/FilesystemManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

int extract(const QStringList &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: sonvale-bench extract ZIP\n");
        return 2;
    }
    FilesystemManager manager;
    FSFile archive{QString(), QStringLiteral("zip"), args.first(), FileType::zip, QString()};
    manager.extractZIP(
        archive, TextEncoding::shiftJIS, &manager, {},
        [](const QString &error) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            QCoreApplication::exit(1);
        },
        [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}

const BenchCommand extractCommand("extract", "extract ZIP", extract);

int deleteItem(const QStringList &args)
{
    const bool atOnce = args.size() == 2 && args.first() == QLatin1String("--at-once");
    if (args.size() != (atOnce ? 2 : 1)) {
        std::fprintf(stderr, "usage: sonvale-bench delete [--at-once] PATH\n");
        return 2;
    }
    FilesystemManager manager;
    const FSDirectory item{QString(), args.last(), {}};
    QElapsedTimer took;
    QElapsedTimer sinceTurn;
    qint64 longestStall = 0;
    // A frame's worth: what the interface would draw at if it were there.
    QTimer ticks;
    ticks.setInterval(16);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTurn.restart());
    });
    int status = 0;
    const auto done = [&](const QString &failure) {
        const qint64 ms = took.elapsed();
        longestStall = std::max(longestStall, sinceTurn.elapsed());
        status = failure.isEmpty() ? 0 : 1;
        std::printf("delete: %lld ms, main thread stalled at most %lld ms\n", ms, longestStall);
        QCoreApplication::exit(status);
    };
    took.start();
    sinceTurn.start();
    if (atOnce) {
        done(manager.deleteItem(item));
        return status;
    }
    ticks.start();
    bool ended = false;
    manager.deleteItem(item, &manager, [&](const QString &failure) {
        ended = true;
        done(failure);
    });
    return ended ? status : QCoreApplication::exec();
}

const BenchCommand deleteCommand("delete", "delete [--at-once] PATH", deleteItem);

} // namespace
