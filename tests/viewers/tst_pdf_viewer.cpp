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
    }
};

SONVALE_TEST_MAIN(TestPdfViewer, QGuiApplication)
#include "tst_pdf_viewer.moc"
