#include "viewers/ImageViewerModel.h"

#include "platform/Console.h"
#include "platform/Desktop.h"
#include "platform/ImageCodec.h"
#include "platform/MainThread.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"
#include "viewers/CodePayload.h"

#include <QPointer>
#include <QThreadPool>

ImageViewerModel::ImageViewerModel(QObject *parent) : ImageViewerModel(nullptr, parent) {}

ImageViewerModel::ImageViewerModel(LiveTextQueue *queue, QObject *parent)
    : QObject(parent), m_queue(queue)
{
}

// The ticket goes with the model: a result still on its way is dropped.
ImageViewerModel::~ImageViewerModel() = default;

void ImageViewerModel::setViewPath(const ViewPath &viewPath)
{
    m_viewPath = viewPath;
    Q_EMIT viewPathChanged();
}

QString ImageViewerModel::title() const
{
    return PosixFiles::displayText(m_viewPath.file().name);
}

void ImageViewerModel::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void ImageViewerModel::setAnalysisState(AnalysisState state)
{
    if (state == m_analysisState)
        return;
    m_analysisState = state;
    Q_EMIT analysisStateChanged();
}

void ImageViewerModel::load()
{
    if (m_probing || m_status != Status::loading || m_pictureSize.isValid())
        return;
    m_probing = true;
    WorkThreads::pool()->start([guard = MainThread::Guard(this), self = QPointer<ImageViewerModel>(this),
                                          path = m_viewPath.file().path] {
        const QSize size = ImageCodec::imageSize(path);
        guard.post([self, size] {
            self->m_probing = false;
            if (!size.isValid() || size.isEmpty()) {
                self->setStatus(Status::notSupported);
                return;
            }
            self->m_pictureSize = QSizeF(size);
            self->m_zoom.setPictureSize(self->m_pictureSize);
            self->m_selection.setPictureSize(self->m_pictureSize);
            Q_EMIT self->pictureSizeChanged();
        });
    });
}

void ImageViewerModel::pictureLoaded(bool decoded)
{
    if (m_status != Status::loading || !m_pictureSize.isValid())
        return;
    setStatus(decoded ? Status::shown : Status::notSupported);
    if (decoded)
        startAnalysis();
}

void ImageViewerModel::startAnalysis()
{
    if (m_analysisState != AnalysisState::none)
        return;
    setAnalysisState(AnalysisState::analyzing);
    LiveTextQueue &queue = m_queue ? *m_queue : LiveTextQueue::shared();
    m_ticket = queue.enqueue(m_viewPath.file().path, MainThread::Guard(this), [this](ImageAnalysisOutcome outcome) {
        if (!outcome.analysis) {
            Console::printLine(outcome.failure);
            setAnalysisState(AnalysisState::failed);
            return;
        }
        m_selection.setLines(outcome.analysis->lines);
        m_lines.setLines(std::move(outcome.analysis->lines));
        m_codes.setCodes(std::move(outcome.analysis->codes));
        setAnalysisState(AnalysisState::finished);
    });
}

bool ImageViewerModel::activateCode(int row)
{
    if (row < 0 || row >= m_codes.count())
        return false;
    const auto url = CodePayload::openableUrl(m_codes.codes().at(row).payload);
    if (!url)
        return false;
    return Desktop::openUrl(*url);
}

void ImageViewerModel::copyCode(int row)
{
    if (row < 0 || row >= m_codes.count())
        return;
    copyText(m_codes.codes().at(row).payload);
}

void ImageViewerModel::copyText(const QString &text)
{
    if (text.isEmpty())
        return;
    Desktop::copyText(text);
    Q_EMIT copied();
}

void ImageViewerModel::copySelection()
{
    copyText(m_selection.selectedText());
}
