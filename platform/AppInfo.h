#pragma once

#include <QString>
#include <optional>

// Facts about the running application that the core needs.
namespace AppInfo {

// The application's display name; "" until the application sets one.
QString displayName();
void setDisplayName(const QString &name);

// The application's documents folder ("On My Device"): the application data folder
// + "/Documents", created when it does not exist. On failure, the error's
// description is put into *error and no folder is returned.
std::optional<QString> documentsDirectory(QString *error = nullptr);

} // namespace AppInfo
