#include "platform/qt/QtDesktop.h"

#include "platform/Desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace QtDesktop {

void install()
{
    Desktop::install({
        [](const QUrl &url) { return QDesktopServices::openUrl(url); },
        [](const QString &text) {
            if (QClipboard *clipboard = QGuiApplication::clipboard())
                clipboard->setText(text);
        },
    });
}

} // namespace QtDesktop
