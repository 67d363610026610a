#include "bench/BenchCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMap>
#include <cstdio>

namespace {
struct Entry {
    QString usage;
    BenchCommand::Run run;
};
QMap<QString, Entry> &commands()
{
    static QMap<QString, Entry> map;
    return map;
}
} // namespace

BenchCommand::BenchCommand(const char *name, const char *usage, Run run)
{
    commands().insert(QString::fromLatin1(name), {QString::fromLatin1(usage), std::move(run)});
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sonvale"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || !commands().contains(args.first())) {
        std::fprintf(stderr, "usage: sonvale-bench COMMAND [ARGS...]\ncommands:\n");
        for (auto it = commands().cbegin(); it != commands().cend(); ++it)
            std::fprintf(stderr, "  %s\n", qPrintable(it.value().usage));
        return 2;
    }
    const QString name = args.takeFirst();
    return commands().value(name).run(args);
}
