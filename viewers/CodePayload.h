#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// What a code found in a picture may do. Only a web or mail address is ever opened,
// and only when the user taps it; anything else (scripts, local files, other schemes,
// plain text) can only be copied.
namespace CodePayload {

// The address to open for the payload, or none when it may only be copied.
std::optional<QUrl> openableUrl(const QString &payload);

// The payload on one line, for its button: control characters become spaces.
QString displayText(const QString &payload);

} // namespace CodePayload
