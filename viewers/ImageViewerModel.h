#pragma once

#include "model/ViewPath.h"
#include "viewers/LiveTextModels.h"
#include "viewers/LiveTextQueue.h"
#include "viewers/LiveTextSelection.h"
#include "viewers/ZoomModel.h"

#include <QObject>
#include <QSizeF>

// The image viewer's state. The picture's size is read (off the interface thread)
// when the screen first appears; the view then shows the picture through the image
// layer and reports whether it decoded. A picture that is no image, or that did not
// decode, gives the hint instead. Once it is shown, its Live Text analysis is queued
// (one per viewer); its lines and codes appear when it arrives, and its words can be
// selected.
class ImageViewerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ViewPath viewPath READ viewPath WRITE setViewPath NOTIFY viewPathChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewPathChanged)
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY viewPathChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool showsHint READ showsHint NOTIFY statusChanged)
    Q_PROPERTY(QSizeF pictureSize READ pictureSize NOTIFY pictureSizeChanged)
    Q_PROPERTY(ZoomModel *zoom READ zoom CONSTANT)
    Q_PROPERTY(RecognizedTextModel *lines READ lines CONSTANT)
    Q_PROPERTY(CodeActionsModel *codes READ codes CONSTANT)
    Q_PROPERTY(LiveTextSelection *textSelection READ textSelection CONSTANT)
    Q_PROPERTY(AnalysisState analysisState READ analysisState NOTIFY analysisStateChanged)

public:
    enum class Status { loading, shown, notSupported };
    Q_ENUM(Status)
    enum class AnalysisState { none, analyzing, finished, failed };
    Q_ENUM(AnalysisState)

    explicit ImageViewerModel(QObject *parent = nullptr);
    // For tests: a queue of their own.
    explicit ImageViewerModel(LiveTextQueue *queue, QObject *parent = nullptr);
    ~ImageViewerModel() override;

    static constexpr int kBottomInset = 56;

    const ViewPath &viewPath() const { return m_viewPath; }
    void setViewPath(const ViewPath &viewPath);
    QString title() const;
    QString imagePath() const { return m_viewPath.file().path; }
    Status status() const { return m_status; }
    bool showsHint() const { return m_status == Status::notSupported; }
    QSizeF pictureSize() const { return m_pictureSize; }
    ZoomModel *zoom() { return &m_zoom; }
    RecognizedTextModel *lines() { return &m_lines; }
    CodeActionsModel *codes() { return &m_codes; }
    LiveTextSelection *textSelection() { return &m_selection; }
    AnalysisState analysisState() const { return m_analysisState; }

    // Each time the screen appears; the picture is looked at once.
    Q_INVOKABLE void load();
    // The view's picture at the screen's size arrived: `decoded` when it holds pixels.
    Q_INVOKABLE void pictureLoaded(bool decoded);
    // A tap on a code: opens it when it is a web or mail address; returns whether it did.
    Q_INVOKABLE bool activateCode(int row);
    Q_INVOKABLE void copyCode(int row);
    Q_INVOKABLE void copyText(const QString &text);
    // The selected words to the clipboard; nothing when none is selected.
    Q_INVOKABLE void copySelection();

Q_SIGNALS:
    void viewPathChanged();
    void statusChanged();
    void pictureSizeChanged();
    void analysisStateChanged();
    // After a copy, for the view's confirmation.
    void copied();

private:
    void setStatus(Status status);
    void setAnalysisState(AnalysisState state);
    void startAnalysis();

    LiveTextQueue *m_queue = nullptr;
    ViewPath m_viewPath;
    Status m_status = Status::loading;
    bool m_probing = false;
    QSizeF m_pictureSize;
    ZoomModel m_zoom;
    RecognizedTextModel m_lines;
    CodeActionsModel m_codes;
    LiveTextSelection m_selection;
    AnalysisState m_analysisState = AnalysisState::none;
    LiveTextQueue::Ticket m_ticket;
};
