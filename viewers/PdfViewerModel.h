#pragma once

#include "model/ViewPath.h"
#include "platform/FileHandle.h"

#include <QObject>
#include <QUrl>

// The PDF viewer's state: the document is opened once, when the screen gets its file,
// and handed to the PDF view as the open file, so any name works. A file that cannot
// be opened gives no document, silently.
class PdfViewerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ViewPath viewPath READ viewPath WRITE setViewPath NOTIFY viewPathChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewPathChanged)
    // Empty when there is no document to show.
    Q_PROPERTY(QUrl documentSource READ documentSource NOTIFY viewPathChanged)

public:
    using QObject::QObject;

    static constexpr int kBottomInset = 56;

    const ViewPath &viewPath() const { return m_viewPath; }
    void setViewPath(const ViewPath &viewPath);
    QString title() const;
    QUrl documentSource() const;

Q_SIGNALS:
    void viewPathChanged();

private:
    ViewPath m_viewPath;
    FileHandle m_handle;
};
