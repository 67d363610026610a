#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "model/ViewPath.h"
#include "platform/qt/QtImageCodec.h"
#include "viewers/PdfViewerModel.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

QString dataFile(const char *name)
{
    return QStringLiteral(SONVALE_TEST_DATA "/") + QLatin1String(name);
}

ViewPath pdfAt(const QString &path)
{
    FSFile file;
    file.name = QFileInfo(path).completeBaseName();
    file.extension = QStringLiteral("pdf");
    file.path = path;
    file.type = FileType::pdf;
    return ViewPath::pdfViewer(file);
}

} // namespace

class TestPdfViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    // Pages are counted and measured off the interface thread; what does not open as
    // a PDF gives no pages and says nothing.
    void pagesOfTheDocument_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<QSizeF>>("pages");
        const QSizeF tall(300, 400);
        QTest::newRow("two pages") << dataFile("two-pages.pdf") << QList<QSizeF>{tall, tall};
        QTest::newRow("pages of two widths") << dataFile("mixed-widths.pdf") << QList<QSizeF>{tall, QSizeF(150, 200)};
        QTest::newRow("not a PDF") << dataFile("not-a-pdf.pdf") << QList<QSizeF>{};
        QTest::newRow("truncated") << dataFile("truncated.pdf") << QList<QSizeF>{};
        QTest::newRow("needs a password") << dataFile("encrypted.pdf") << QList<QSizeF>{};
        QTest::newRow("missing") << dataFile("missing.pdf") << QList<QSizeF>{};
    }
    void pagesOfTheDocument()
    {
        QFETCH(QString, path);
        QFETCH(QList<QSizeF>, pages);
        PdfViewerModel model;
        QSignalSpy changed(&model, &PdfViewerModel::pagesChanged);
        model.setViewPath(pdfAt(path));
        QCOMPARE(model.status(), PdfViewerModel::Status::opening);
        QCOMPARE(model.pageCount(), 0);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(model.status(), pages.isEmpty() ? PdfViewerModel::Status::noDocument : PdfViewerModel::Status::shown);
        QCOMPARE(model.pageCount(), pages.size());
        qreal widest = 0;
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(model.pageSize(i), pages.at(i));
            widest = qMax(widest, pages.at(i).width());
        }
        QCOMPARE(model.widestPage(), widest);
        QCOMPARE(model.pageSize(pages.size()), QSizeF());
        QCOMPARE(model.pageSize(-1), QSizeF());
        QCOMPARE(model.documentSource().isEmpty(), !QFile::exists(path));
    }

    // The screen reads the file it was given even when that name is gone at once.
    void readsTheOpenFileWhateverBecomesOfTheName()
    {
        TemporaryFolder dir;
        const QString path = dir.filePath(QStringLiteral("manual #1?.pdf"));
        QVERIFY(QFile::copy(dataFile("two-pages.pdf"), path));
        PdfViewerModel model;
        model.setViewPath(pdfAt(path));
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE(model.status(), PdfViewerModel::Status::shown);
        QCOMPARE(model.pageCount(), 2);
        QVERIFY(model.documentSource().isLocalFile());
        QVERIFY(QFile::exists(model.documentSource().toLocalFile()));
    }

    // What a screen reader says for the document: its file name, then the page shown of
    // how many, or that it could not be opened.
    void theDocumentsSpokenName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("spoken"); // after opening, then on each later page
        QTest::newRow("two pages") << "two-pages.pdf" << "report.pdf"
                                   << QStringList{"report.pdf, page 1 of 2", "report.pdf, page 2 of 2"};
        QTest::newRow("a name with a placeholder") << "two-pages.pdf" << "100%2 sure.pdf"
                                                   << QStringList{"100%2 sure.pdf, page 1 of 2", "100%2 sure.pdf, page 2 of 2"};
        QTest::newRow("not a PDF") << "not-a-pdf.pdf" << "notes.pdf" << QStringList{"notes.pdf, could not be opened"};
        QTest::newRow("needs a password") << "encrypted.pdf" << "locked.pdf" << QStringList{"locked.pdf, could not be opened"};
        QTest::newRow("truncated") << "truncated.pdf" << "cut.pdf" << QStringList{"cut.pdf, could not be opened"};
    }
    void theDocumentsSpokenName()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QStringList, spoken);
        TemporaryFolder dir;
        const QString path = dir.filePath(name);
        QVERIFY(QFile::copy(dataFile(source.toUtf8().constData()), path));
        PdfViewerModel model;
        QSignalSpy changed(&model, &PdfViewerModel::accessibleNameChanged);
        model.setViewPath(pdfAt(path));
        QCOMPARE(model.accessibleName(), name); // while it opens
        QTRY_VERIFY(model.status() != PdfViewerModel::Status::opening);
        QCOMPARE(model.accessibleName(), spoken.first());
        QVERIFY(changed.count() >= 2);
        for (int page = 1; page < spoken.size(); ++page) {
            model.setShownPage(page);
            QCOMPARE(model.shownPage(), page);
            QCOMPARE(model.accessibleName(), spoken.at(page));
            QCOMPARE(model.pageName(page), QStringLiteral("Page %1 of %2").arg(page + 1).arg(spoken.size()));
        }
        // Past the last page (or with none) it stays on one the document has.
        model.setShownPage(spoken.size() + 3);
        QCOMPARE(model.accessibleName(), spoken.last());
        model.setShownPage(-1);
        QCOMPARE(model.accessibleName(), spoken.first());
    }

    // A page's text is read off the interface thread when first asked for, and then
    // given at once; a document that does not open has none.
    void theTextOfEachPage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("two pages") << dataFile("two-pages.pdf") << QStringList{"Page one", "Page two"};
        QTest::newRow("two lines, with plain line breaks") << dataFile("two-lines.pdf") << QStringList{"First line\nSecond line"};
        QTest::newRow("not a PDF") << dataFile("not-a-pdf.pdf") << QStringList{};
        QTest::newRow("needs a password") << dataFile("encrypted.pdf") << QStringList{};
    }
    void theTextOfEachPage()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, texts);
        PdfViewerModel model;
        QSignalSpy read(&model, &PdfViewerModel::pageTextsChanged);
        model.setViewPath(pdfAt(path));
        QTRY_VERIFY(model.status() != PdfViewerModel::Status::opening);
        QCOMPARE(model.pageCount(), texts.size());
        // Every page asked for at once is read in one go.
        for (int page = 0; page < texts.size(); ++page)
            QCOMPARE(model.pageText(page), QString());
        QTRY_VERIFY(!model.isReadingText() && (texts.isEmpty() || read.count() > 0));
        for (int page = 0; page < texts.size(); ++page)
            QCOMPARE(model.pageText(page).trimmed(), texts.at(page));
        QCOMPARE(model.pageText(texts.size()), QString());
        QCOMPARE(model.pageText(-1), QString());
        QCOMPARE(read.count(), texts.isEmpty() ? 0 : 1);
        QVERIFY(!model.isReadingText());
    }

    // A result still on its way when the screen goes is dropped.
    void goingBeforeThePagesArriveIsSafe()
    {
        for (int i = 0; i < 8; ++i) {
            auto model = std::make_unique<PdfViewerModel>();
            model->setViewPath(pdfAt(dataFile("two-pages.pdf")));
        }
        PdfViewerModel last;
        last.setViewPath(pdfAt(dataFile("two-pages.pdf")));
        QTRY_COMPARE(last.status(), PdfViewerModel::Status::shown);
        for (int i = 0; i < 8; ++i) {
            auto model = std::make_unique<PdfViewerModel>();
            model->setViewPath(pdfAt(dataFile("two-pages.pdf")));
            QTRY_COMPARE(model->status(), PdfViewerModel::Status::shown);
            model->pageText(0);
            // The job starts; the screen goes with it on its way (or not yet started).
            if (i % 2)
                QCoreApplication::processEvents();
        }
        last.pageText(1);
        QTRY_COMPARE(last.pageText(1).trimmed(), QStringLiteral("Page two"));
    }
};

SONVALE_TEST_MAIN(TestPdfViewer, QGuiApplication)
#include "tst_pdf_viewer.moc"
