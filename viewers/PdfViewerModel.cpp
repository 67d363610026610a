#include "viewers/PdfViewerModel.h"

#include "platform/PosixFiles.h"

void PdfViewerModel::setViewPath(const ViewPath &viewPath)
{
    m_viewPath = viewPath;
    // Held open while the screen lives: the view reads the document through it.
    m_handle = FileHandle::openRegularFile(viewPath.file().path);
    Q_EMIT viewPathChanged();
}

QString PdfViewerModel::title() const
{
    return PosixFiles::displayText(m_viewPath.file().name);
}

QUrl PdfViewerModel::documentSource() const
{
    if (!m_handle.isValid())
        return {};
    return QUrl::fromLocalFile(m_handle.procPath());
}
