#pragma once

#include <QFunctionPointer>

// Loads one of the application's optional modules (platform/qt/modules) the first time
// it is asked for and keeps it for the rest of the run. Safe from any thread.
namespace OptionalModule {

// The named entry of the named module, or null (and a line printed once) when the
// module cannot be loaded.
QFunctionPointer resolve(const char *module, const char *entry);

} // namespace OptionalModule
