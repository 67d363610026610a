#pragma once

#include <QStringList>
#include <functional>

// A subcommand of sonvale-bench. Each command file registers itself with a static
// BenchCommand object; main() dispatches on the first argument. A command that
// needs no GUI runs under a QCoreApplication: it starts sooner and needs no display.
struct BenchCommand
{
    using Run = std::function<int(const QStringList &args)>;
    enum class App { gui, core };
    BenchCommand(const char *name, const char *usage, Run run, App app = App::gui);
};
