#pragma once

#include <QString>
#include <optional>

// The cloud container stand-in: a plain folder named by the setting
// "CloudContainerPath" or, when that is not set, the environment variable
// SONVALE_CLOUD_CONTAINER. An account is signed in exactly while the folder is
// configured and exists; both answers come from here.
namespace CloudContainer {

// The container folder, when an account is signed in.
std::optional<QString> containerPath();

// The account's identity token: present exactly while containerPath() is.
bool hasIdentityToken();

// The container's "Documents" folder (neither created nor checked).
std::optional<QString> documentsPath();

} // namespace CloudContainer
