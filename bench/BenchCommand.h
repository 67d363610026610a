#pragma once

#include <QStringList>
#include <functional>

// A subcommand of sonvale-bench. Each command file registers itself with a static
// BenchCommand object; main() dispatches on the first argument.
struct BenchCommand
{
    using Run = std::function<int(const QStringList &args)>;
    BenchCommand(const char *name, const char *usage, Run run);
};
