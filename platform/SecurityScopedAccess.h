#pragma once

#include <QString>

// Access to an item the user picked outside the program's own folders. Here nothing
// grants it: access can be started while the item exists and this process may read
// it, and stopping it has nothing to give back.
namespace SecurityScopedAccess {

bool startAccessing(const QString &path);
void stopAccessing(const QString &path);

} // namespace SecurityScopedAccess
