#pragma once

#include "model/ViewPath.h"
#include "platform/FileHandle.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>

// The PDF viewer's state: the document is opened once, when the screen gets its file,
// and read through that open file, so any name works. Its pages are counted and
// measured off the interface thread; the view then lays them out and has each drawn
// from `documentSource`. A file that cannot be opened gives no pages, silently on
// screen; the document's spoken name says so. The text of a page is read off the
// interface thread when the view first asks for it (only pages laid out ask).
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
    // The page the view shows (the one at its middle), which the view sets.
    Q_PROPERTY(int shownPage READ shownPage WRITE setShownPage NOTIFY shownPageChanged)
    // What a screen reader says for the document: its file name and, once opened, the
    // page shown of how many; or that it could not be opened.
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)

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
    int shownPage() const { return m_shownPage; }
    void setShownPage(int page);
    QString accessibleName() const;
    // "Page 2 of 5".
    Q_INVOKABLE QString pageName(int page) const;
    // The page's text once read (pageTextsChanged then), empty until then and for a
    // page without text; asking for one not read yet has it read on a worker.
    Q_INVOKABLE QString pageText(int page);
    // For tests: whether any page's text is still being read.
    bool isReadingText() const { return m_textJobRunning; }

Q_SIGNALS:
    void viewPathChanged();
    void pagesChanged();
    void shownPageChanged();
    void accessibleNameChanged();
    void pageTextsChanged();

private:
    void openPages();
    void readWantedTexts();

    ViewPath m_viewPath;
    FileHandle m_handle;
    Status m_status = Status::opening;
    QList<QSizeF> m_pageSizes;
    qreal m_widestPage = 0;
    quint64 m_openToken = 0;
    int m_shownPage = 0;
    QHash<int, QString> m_texts;
    // Pages asked for and not read yet, in the order asked; one job reads them at a time.
    QList<int> m_wantedTexts;
    QList<int> m_readingTexts;
    bool m_textJobRunning = false;
    bool m_textsScheduled = false;
};
