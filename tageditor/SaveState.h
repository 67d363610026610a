#pragma once

#include <QObject>

namespace SaveStateNS {
Q_NAMESPACE
// Where the editor's save stands: notSaved -> saving -> saved -> (1 s) notSaved.
enum class SaveState { notSaved, saving, saved };
Q_ENUM_NS(SaveState)
} // namespace SaveStateNS
using SaveStateNS::SaveState;
