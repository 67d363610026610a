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

int main(int argc, char *argv[])
{
    const QString requested = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool gui = commands().contains(requested) && commands().value(requested).app == BenchCommand::Application::Gui;
    std::unique_ptr<QCoreApplication> app(gui ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("Sonvale"));
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty() || !commands().contains(args.first())) {
        std::fprintf(stderr, "usage: sonvale-bench COMMAND [ARGS...]\ncommands:\n");
        for (auto it = commands().cbegin(); it != commands().cend(); ++it)
            std::fprintf(stderr, "  %s\n", qPrintable(it.value().usage));
        return 2;
    }
    const QString name = args.takeFirst();
    return commands().value(name).run(args);
}
