// The text of a PDF document's pages, in a module of its own, loaded when a document's
// text is first read: the program itself links no PDF library.
#include "platform/qt/modules/ModuleApi.h"

#include <QPdfDocument>
#include <QPdfSelection>

namespace {

// The document lives and dies on the thread that asks; each call opens it afresh, and
// a screen asks only for the few pages it shows.
QStringList pageTexts(const QString &path, const QList<int> &pages)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.status() != QPdfDocument::Status::Ready)
        return {};
    QStringList texts;
    texts.reserve(pages.size());
    for (int page : pages) {
        QString text = page >= 0 && page < document.pageCount() ? document.getAllText(page).text() : QString();
        // The engine ends its lines with CRLF: a screen reader is given plain line breaks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        texts.append(text);
    }
    return texts;
}

const PdfTextModuleApi api{&pageTexts};

} // namespace

extern "C" Q_DECL_EXPORT const PdfTextModuleApi *sonvale_pdftext_api()
{
    return &api;
}
