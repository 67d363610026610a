#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The desktop's services the screens hand things to: opening an address in the
// user's own application for it, and the clipboard. The Qt implementation
// (platform/qt/QtDesktop) installs itself at start-up; without it nothing happens.
namespace Desktop {

struct Implementation {
    std::function<bool(const QUrl &url)> openUrl;
    std::function<void(const QString &text)> copyText;
};

// Returns the previous implementation (tests put theirs back).
Implementation install(Implementation implementation);

bool openUrl(const QUrl &url);
void copyText(const QString &text);

} // namespace Desktop
