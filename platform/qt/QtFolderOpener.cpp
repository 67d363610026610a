#include "platform/qt/QtFolderOpener.h"

#include "platform/FolderOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace QtFolderOpener {

void install()
{
    FolderOpener::install([](const QByteArray &fileUrl) {
        const QUrl url = QUrl::fromEncoded(fileUrl, QUrl::StrictMode);
        return url.isValid() && QDesktopServices::openUrl(url);
    });
}

} // namespace QtFolderOpener
