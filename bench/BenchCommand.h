#pragma once

#include "model/FSFile.h"

#include <QStringList>
#include <functional>

// A subcommand of sonvale-bench. Each command file registers itself with a static
// BenchCommand object; main() dispatches on the first argument.
struct BenchCommand
{
    using Run = std::function<int(const QStringList &args)>;
    enum class Application { Core, Gui };
    // Core commands run under a QCoreApplication, so their timings carry no GUI start-up.
    BenchCommand(const char *name, const char *usage, Run run, Application app = Application::Core);

    // A file named on the command line, as the listing would carry it: its absolute
    // path with every byte of the argument kept, its name and lower-cased extension.
    static FSFile fileArgument(const QString &argument, FileType type);
};
