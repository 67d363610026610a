#include "bench/BenchCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMap>
#include <cstdio>
#include <memory>

namespace {
struct Entry {
    QString usage;
    BenchCommand::Run run;
    BenchCommand::App app = BenchCommand::App::gui;
};
QMap<QString, Entry> &commands()
{
    static QMap<QString, Entry> map;
    return map;
}
} // namespace

BenchCommand::BenchCommand(const char *name, const char *usage, Run run, App app)
{
    commands().insert(QString::fromLatin1(name), {QString::fromLatin1(usage), std::move(run), app});
}

int main(int argc, char *argv[])
{
    const auto chosen = commands().constFind(QString::fromLocal8Bit(argc > 1 ? argv[1] : ""));
    std::unique_ptr<QCoreApplication> application;
    if (chosen != commands().cend() && chosen->app == BenchCommand::App::core)
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QGuiApplication>(argc, argv);
    QCoreApplication &app = *application;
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
