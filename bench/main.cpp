#include "bench/BenchCommand.h"
#include "managers/FolderListing.h"
#include "platform/PosixFiles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMap>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
struct Entry {
    QString usage;
    BenchCommand::Run run;
    BenchCommand::Application app;
};
QMap<QString, Entry> &commands()
{
    static QMap<QString, Entry> map;
    return map;
}
} // namespace

BenchCommand::BenchCommand(const char *name, const char *usage, Run run, Application app)
{
    commands().insert(QString::fromLatin1(name), {QString::fromLatin1(usage), std::move(run), app});
}

FSFile BenchCommand::fileArgument(const QString &argument, FileType type)
{
    QString path = argument;
    if (!path.startsWith(QLatin1Char('/'))) {
        // The working folder by its bytes too: QDir would decode it as UTF-8.
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer))
            path = PosixFiles::pathFromNative(QByteArray(buffer)) + QLatin1Char('/') + path;
    }
    const QString name = PosixFiles::displayName(path);
    return FSFile{FolderListing::withoutExtension(name), FolderListing::extensionOf(name).value_or(QString()).toLower(),
                  path, type, {}};
}

int main(int argc, char *argv[])
{
    const QString requested = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool gui = commands().contains(requested) && commands().value(requested).app == BenchCommand::Application::Gui;
    std::unique_ptr<QCoreApplication> app(gui ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("Sonvale"));
    // Paths as the bytes given: QCoreApplication::arguments() decodes them as UTF-8 and
    // loses the bytes that are not. The application has taken its own options out.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << PosixFiles::pathFromNative(QByteArray(argv[i]));
    if (args.isEmpty() || !commands().contains(args.first())) {
        std::fprintf(stderr, "usage: sonvale-bench COMMAND [ARGS...]\ncommands:\n");
        for (auto it = commands().cbegin(); it != commands().cend(); ++it)
            std::fprintf(stderr, "  %s\n", qPrintable(it.value().usage));
        return 2;
    }
    const QString name = args.takeFirst();
    return commands().value(name).run(args);
}
