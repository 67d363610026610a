/*
 * Keeps the open PDF's state for the view. setViewPath opens the file once and starts openPages,
 * which measures the pages on a worker and posts the sizes back to the interface thread. Page
 * texts are read on demand: pageText queues the page, one queued call starts a single worker job
 * for everything queued, and each finished job starts the next. m_openToken ties every job to the
 * document it was started for, so results arriving after a new file was opened are dropped.
 */
#include "viewers/PdfViewerModel.h"

#include "platform/Bundle.h"
#include "platform/ImageCodec.h"
#include "platform/MainThread.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"

#include <QPointer>
#include <QThreadPool>

#include <fcntl.h>
#include <memory>
#include <utility>

void PdfViewerModel::setViewPath(const ViewPath &viewPath)
{
    m_viewPath = viewPath;
    // Held open while the screen lives: the view reads the document through it.
    m_handle = FileHandle::openRegularFile(viewPath.file().path);
    Q_EMIT viewPathChanged();
    // Runs after the handle is replaced, so the worker duplicates the new file's descriptor.
    openPages();
    Q_EMIT accessibleNameChanged();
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

void PdfViewerModel::setShownPage(int page)
{
    // Clamped into the document's pages; with no pages, every value becomes 0.
    page = qBound(0, page, qMax(0, pageCount() - 1));
    if (page == m_shownPage)
        return;
    m_shownPage = page;
    Q_EMIT shownPageChanged();
    Q_EMIT accessibleNameChanged();
}

QString PdfViewerModel::accessibleName() const
{
    const FSFile &file = m_viewPath.file();
    QString name = PosixFiles::displayText(file.name);
    if (!file.extension.isEmpty())
        name += QLatin1Char('.') + PosixFiles::displayText(file.extension);
    switch (m_status) {
    case Status::opening:
        return name;
    case Status::shown:
        // In one pass: a "%2" in the file's name stays as it is.
        return Bundle::main().localizedString(QStringLiteral("PDFViewer.Document"))
            .arg(name, QString::number(m_shownPage + 1), QString::number(pageCount()));
    case Status::noDocument:
        return Bundle::main().localizedString(QStringLiteral("PDFViewer.NotOpened"), name);
    }
    return name;
}

QString PdfViewerModel::pageName(int page) const
{
    return Bundle::main().localizedString(QStringLiteral("PDFViewer.Page"))
        .arg(QString::number(page + 1), QString::number(pageCount()));
}

QString PdfViewerModel::pageText(int page)
{
    if (page < 0 || page >= pageCount())
        return {};
    const auto found = m_texts.constFind(page);
    if (found != m_texts.cend())
        return *found;
    // A page already waiting or being read is not queued a second time.
    if (!m_wantedTexts.contains(page) && !m_readingTexts.contains(page)) {
        m_wantedTexts.append(page);
        // The pages laid out together ask together: one job reads them all.
        if (!m_textsScheduled && !m_textJobRunning) {
            m_textsScheduled = true;
            // Queued rather than called, so pages asked for in the same pass gather in
            // m_wantedTexts before the job takes them.
            QMetaObject::invokeMethod(this, &PdfViewerModel::readWantedTexts, Qt::QueuedConnection);
        }
    }
    return {};
}

void PdfViewerModel::readWantedTexts()
{
    m_textsScheduled = false;
    if (m_textJobRunning || m_wantedTexts.isEmpty() || !m_handle.isValid())
        return;
    m_textJobRunning = true;
    // The job takes the whole queue; pages asked for while it runs wait in a fresh list.
    m_readingTexts = std::exchange(m_wantedTexts, {});
    // A descriptor of the worker's own, for the reason given in openPages.
    auto handle = std::make_shared<FileHandle>(::fcntl(m_handle.fd(), F_DUPFD_CLOEXEC, 0));
    WorkThreads::pool()->start([guard = MainThread::Guard(this), self = QPointer<PdfViewerModel>(this), handle,
                                pages = m_readingTexts, token = m_openToken] {
        QStringList texts = handle->isValid() ? ImageCodec::documentPageTexts(handle->procPath(), pages) : QStringList();
        guard.post([self, token, pages, texts = std::move(texts)] {
            // Cleared whatever the token, so a job can start for the document now open.
            self->m_textJobRunning = false;
            self->m_readingTexts.clear();
            if (token == self->m_openToken) {
                // A page the document would not give stays empty: it is not asked for again.
                for (qsizetype i = 0; i < pages.size(); ++i)
                    self->m_texts.insert(pages.at(i), texts.value(i));
                Q_EMIT self->pageTextsChanged();
            }
            // Starts a job for the pages asked for while this one ran.
            self->readWantedTexts();
        });
    });
}

void PdfViewerModel::openPages()
{
    // Each opening takes a new token, so jobs started before it compare unequal when they post.
    const quint64 token = ++m_openToken;
    // Signals only when something changes: a model already opening with no pages emits nothing.
    const bool changed = m_status != Status::opening || !m_pageSizes.isEmpty();
    m_status = Status::opening;
    m_pageSizes.clear();
    m_widestPage = 0;
    m_texts.clear();
    // What a job still reads belongs to the document before: dropped when it comes.
    m_wantedTexts.clear();
    m_readingTexts.clear();
    if (changed)
        Q_EMIT pagesChanged();
    if (m_shownPage != 0) {
        m_shownPage = 0;
        Q_EMIT shownPageChanged();
    }
    // The worker reads through a descriptor of its own: the screen's may be closed
    // (and its number given to another file) before the worker gets to it.
    auto handle = std::make_shared<FileHandle>(m_handle.isValid() ? ::fcntl(m_handle.fd(), F_DUPFD_CLOEXEC, 0) : -1);
    WorkThreads::pool()->start([guard = MainThread::Guard(this), self = QPointer<PdfViewerModel>(this), handle, token] {
        // Without a valid descriptor no sizes are read, which ends in noDocument.
        QList<QSizeF> sizes = handle->isValid() ? ImageCodec::documentPageSizes(handle->procPath()) : QList<QSizeF>();
        guard.post([self, token, sizes = std::move(sizes)]() mutable {
            if (token != self->m_openToken)
                return;
            qreal widest = 0;
            for (const QSizeF &size : std::as_const(sizes))
                widest = qMax(widest, size.width());
            self->m_pageSizes = std::move(sizes);
            self->m_widestPage = widest;
            // An empty list of sizes means the file could not be read as a document.
            self->m_status = self->m_pageSizes.isEmpty() ? Status::noDocument : Status::shown;
            Q_EMIT self->pagesChanged();
            Q_EMIT self->accessibleNameChanged();
        });
    });
}
