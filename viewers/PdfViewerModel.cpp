#include "viewers/PdfViewerModel.h"

#include "platform/ImageCodec.h"
#include "platform/MainThread.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"

#include <QPointer>
#include <QThreadPool>

#include <fcntl.h>
#include <memory>

void PdfViewerModel::setViewPath(const ViewPath &viewPath)
{
    m_viewPath = viewPath;
    // Held open while the screen lives: the view reads the document through it.
    m_handle = FileHandle::openRegularFile(viewPath.file().path);
    Q_EMIT viewPathChanged();
    openPages();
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

QSizeF PdfViewerModel::pageSize(int page) const
{
    if (page < 0 || page >= m_pageSizes.size())
        return {};
    return m_pageSizes.at(page);
}

void PdfViewerModel::openPages()
{
    const quint64 token = ++m_openToken;
    const bool changed = m_status != Status::opening || !m_pageSizes.isEmpty();
    m_status = Status::opening;
    m_pageSizes.clear();
    m_widestPage = 0;
    if (changed)
        Q_EMIT pagesChanged();
    // The worker reads through a descriptor of its own: the screen's may be closed
    // (and its number given to another file) before the worker gets to it.
    auto handle = std::make_shared<FileHandle>(m_handle.isValid() ? ::fcntl(m_handle.fd(), F_DUPFD_CLOEXEC, 0) : -1);
    WorkThreads::pool()->start([guard = MainThread::Guard(this), self = QPointer<PdfViewerModel>(this), handle, token] {
        QList<QSizeF> sizes = handle->isValid() ? ImageCodec::documentPageSizes(handle->procPath()) : QList<QSizeF>();
        guard.post([self, token, sizes = std::move(sizes)]() mutable {
            if (token != self->m_openToken)
                return;
            qreal widest = 0;
            for (const QSizeF &size : std::as_const(sizes))
                widest = qMax(widest, size.width());
            self->m_pageSizes = std::move(sizes);
            self->m_widestPage = widest;
            self->m_status = self->m_pageSizes.isEmpty() ? Status::noDocument : Status::shown;
            Q_EMIT self->pagesChanged();
        });
    });
}
