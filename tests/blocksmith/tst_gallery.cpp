#include "common/TestSandbox.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QtPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {
QStringList *g_warnings = nullptr;
QtMessageHandler g_previous = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(message);
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

// Every component of the kit on one page: it must load and draw without a warning on
// whatever platform runs it. Set SONVALE_GALLERY_PNG to a file name to keep a picture
// of it (for example under Xvfb with QT_QPA_PLATFORM=xcb).
class TestGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void galleryLoadsAndDrawsWithoutWarnings()
    {
        QStringList warnings;
        g_warnings = &warnings;
        g_previous = qInstallMessageHandler(collectWarnings);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(SONVALE_TEST_DIR "/gallery/Gallery.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Let the forms finish their way in.
        QTest::qWait(400);
        const QImage picture = view.grabWindow();

        qInstallMessageHandler(g_previous);
        g_warnings = nullptr;
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));

        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(1280, 960));
        const QByteArray keep = qgetenv("SONVALE_GALLERY_PNG");
        if (!keep.isEmpty())
            QVERIFY(picture.save(QString::fromLocal8Bit(keep)));
    }
};

SONVALE_TEST_MAIN(TestGallery, QGuiApplication)

#include "tst_gallery.moc"
