// sonvale-bench extract ZIP  extracts as the folder screen does (Shift JIS first)
#include "bench/BenchCommand.h"
#include "managers/FilesystemManager.h"

#include <QCoreApplication>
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

} // namespace
