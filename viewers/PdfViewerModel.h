#pragma once

#include "model/ViewPath.h"
#include "platform/FileHandle.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QUrl>

// The PDF viewer's state: the document is opened once, when the screen gets its file,
// and read through that open file, so any name works. Its pages are counted and
// measured off the interface thread; the view then lays them out and has each drawn
// from `documentSource`. A file that cannot be opened gives no pages, silently.
class PdfViewerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ViewPath viewPath READ viewPath WRITE setViewPath NOTIFY viewPathChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewPathChanged)
    // Empty when there is no file to read.
    Q_PROPERTY(QUrl documentSource READ documentSource NOTIFY viewPathChanged)
    Q_PROPERTY(Status status READ status NOTIFY pagesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagesChanged)
    // Points: the width of the widest page, which the view fits to its width.
    Q_PROPERTY(qreal widestPage READ widestPage NOTIFY pagesChanged)

public:
    enum class Status { opening, shown, noDocument };
    Q_ENUM(Status)

    using QObject::QObject;

    static constexpr int kBottomInset = 56;

    const ViewPath &viewPath() const { return m_viewPath; }
    void setViewPath(const ViewPath &viewPath);
    QString title() const;
    QUrl documentSource() const;
    Status status() const { return m_status; }
    int pageCount() const { return int(m_pageSizes.size()); }
    qreal widestPage() const { return m_widestPage; }
    // Points; empty for a page the document does not have.
    Q_INVOKABLE QSizeF pageSize(int page) const;

Q_SIGNALS:
    void viewPathChanged();
    void pagesChanged();

private:
    void openPages();

    ViewPath m_viewPath;
    FileHandle m_handle;
    Status m_status = Status::opening;
    QList<QSizeF> m_pageSizes;
    qreal m_widestPage = 0;
    quint64 m_openToken = 0;
};
