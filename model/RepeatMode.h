#pragma once

#include <QObject>

namespace RepeatModeNS {
Q_NAMESPACE
// What happens when the current file ends.
enum class RepeatMode { none, single, all };
Q_ENUM_NS(RepeatMode)
} // namespace RepeatModeNS
using RepeatModeNS::RepeatMode;
