// The application's resident memory at the moments a user's session passes through,
// read by the process itself: VmRSS, and PSS with its anonymous and file-backed parts
// (/proc/self/status and smaps_rollup). One scene per process:
//   sonvale-memory-bench idle                   the Files screen, left alone
//   sonvale-memory-bench play FILE              FILE playing with the now-playing sheet open
//   sonvale-memory-bench viewers PICTURE PDF    idle first; the image viewer on PICTURE until its
//                                               Live Text has arrived, back; the PDF viewer on PDF
//                                               until its first page is drawn, back; then the
//                                               Files screen left alone
//   sonvale-memory-bench bare [--rows N]        a bare ListView of N one-line text rows (12,000)
//   sonvale-memory-bench fixtures DIR           writes DIR/document.pdf (24 pages of text and a
//                                               picture)
// Options: --settle S (default 10) seconds a scene is left alone before it is read;
// --after S (default 65) seconds after leaving the viewers for the last reading;
// --smaps DIR keeps /proc/self/smaps of each moment in DIR, to see where the memory is.
// Prints one line a moment: "<moment>: rss N KiB, pss N KiB, anonymous N KiB, file N KiB".
#include "app/ui/SonvaleApp.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "model/ViewPath.h"
#include "viewers/ImageViewerModel.h"

#include "common/BareList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

// The kB figure of `field` in a /proc file of lines "Name:   N kB".
long kibOf(const QByteArray &text, const char *field)
{
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

QByteArray readProc(const char *name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString g_smapsDir;

void report(const char *moment)
{
    const QByteArray status = readProc("/proc/self/status");
    const QByteArray rollup = readProc("/proc/self/smaps_rollup");
    std::printf("%s: rss %ld KiB, pss %ld KiB, anonymous %ld KiB, file %ld KiB, threads %ld\n", moment,
                kibOf(status, "VmRSS:"), kibOf(rollup, "Pss:"), kibOf(status, "RssAnon:"), kibOf(status, "RssFile:"),
                kibOf(status, "Threads:"));
    std::fflush(stdout);
    if (!g_smapsDir.isEmpty()) {
        QFile out(g_smapsDir + QLatin1Char('/') + QString::fromLatin1(moment).replace(QLatin1Char(' '), QLatin1Char('-'))
                  + QStringLiteral(".smaps"));
        if (out.open(QIODevice::WriteOnly))
            out.write(readProc("/proc/self/smaps"));
    }
}

FSFile fileValue(const QString &path, FileType type)
{
    const QFileInfo info(path);
    return FSFile{info.completeBaseName(), info.suffix().toLower(), info.absoluteFilePath(), type, {}};
}

// Every item of the scene, visible or not, until `test` holds for one.
QQuickItem *findItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &test)
{
    if (!item)
        return nullptr;
    if (test(item))
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findItem(child, test))
            return found;
    return nullptr;
}

// Polls until `ready` holds, then runs `then`.
void whenReady(std::function<bool()> ready, std::function<void()> then)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, ready = std::move(ready), then = std::move(then)] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start();
}

void after(int seconds, std::function<void()> fn)
{
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), std::move(fn));
}

// A document of the usual kind: pages of text with a picture on the first.
bool writeDocument(const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    QImage picture(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 1200, y * 255 / 800, (x ^ y) & 0xff));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(11);
    painter.setFont(font);
    const QString line = QStringLiteral("Every file you keep stays where you put it: folders, not a library. Page %1, line %2.");
    for (int page = 0; page < 24; ++page) {
        if (page > 0)
            writer.newPage();
        int y = 200;
        if (page == 0) {
            painter.drawImage(QRect(200, 200, 2000, 1333), picture);
            y = 1700;
        }
        for (int i = 0; y < 3300; ++i, y += 60)
            painter.drawText(QPoint(200, y), line.arg(page + 1).arg(i + 1));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    const auto option = [&args](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        if (at < 0)
            return fallback;
        const int value = args.value(at + 1).toInt();
        args.remove(at, 2);
        return value;
    };
    const int settle = option("--settle", 10);
    const int afterViewers = option("--after", 65);
    const int rows = option("--rows", 12000);
    if (const qsizetype at = args.indexOf(QStringLiteral("--smaps")); at >= 0) {
        g_smapsDir = args.value(at + 1);
        QDir().mkpath(g_smapsDir);
        args.remove(at, 2);
    }
    const QString scene = args.value(0);

    if (scene == QLatin1String("fixtures"))
        return writeDocument(args.value(1) + QStringLiteral("/document.pdf")) ? 0 : 1;
    if (scene == QLatin1String("bare")) {
        QQmlApplicationEngine engine;
        engine.loadData(kBareListWindow);
        QObject *window = engine.rootObjects().value(0);
        if (!window)
            return 1;
        window->setProperty("rows", rows);
        QMetaObject::invokeMethod(window, "show");
        after(settle, [] {
            report("bare list");
            QCoreApplication::exit(0);
        });
        return QCoreApplication::exec();
    }
    const bool play = scene == QLatin1String("play") && args.size() == 2;
    const bool viewers = scene == QLatin1String("viewers") && args.size() == 3;
    if (scene != QLatin1String("idle") && !play && !viewers) {
        std::fprintf(stderr, "usage: sonvale-memory-bench idle | play FILE | viewers PICTURE PDF | bare [--rows N] | "
                             "fixtures DIR  [--settle S] [--after S] [--smaps DIR]\n");
        return 2;
    }

    SonvaleApp app;
    if (play)
        app.mediaPlayerManager()->playLast(fileValue(args.value(1), FileType::audio));
    if (!app.load())
        return 1;
    QQuickWindow *window = app.window();
    QQuickItem *content = window->contentItem();
    QQuickItem *root = findItem(content, [](QQuickItem *item) {
        return item->property("isNowPlayingSheetPresented").isValid();
    });
    if (!root)
        return 1;
    NavigationPath *path = app.navigationManager()->filesTabPath();

    if (play) {
        app.mediaPlayerManager()->play();
        after(1, [root] { root->setProperty("isNowPlayingSheetPresented", true); });
        after(1 + settle, [] {
            report("playing, sheet open");
            QCoreApplication::exit(0);
        });
        return QCoreApplication::exec();
    }
    after(settle, [&] {
        report("idle at the Files screen");
        if (!viewers) {
            QCoreApplication::exit(0);
            return;
        }
        path->append(ViewPath::imageViewer(fileValue(args.value(1), FileType::image)));
        const auto analysed = [content] {
            QQuickItem *screen = findItem(content, [](QQuickItem *item) {
                return qobject_cast<ImageViewerModel *>(item->property("viewer").value<QObject *>()) != nullptr;
            });
            auto *model = screen ? qobject_cast<ImageViewerModel *>(screen->property("viewer").value<QObject *>()) : nullptr;
            return model
                && (model->analysisState() == ImageViewerModel::AnalysisState::finished
                    || model->analysisState() == ImageViewerModel::AnalysisState::failed);
        };
        whenReady(analysed, [&] {
            after(1, [&] {
                report("image viewer, Live Text shown");
                path->removeLast();
                after(1, [&] {
                    path->append(ViewPath::pdfViewer(fileValue(args.value(2), FileType::pdf)));
                    const auto drawn = [content] {
                        return findItem(content, [](QQuickItem *item) {
                            return item->objectName() == QLatin1String("pdfPage") && item->property("status").toInt() == 1;
                        }) != nullptr;
                    };
                    whenReady(drawn, [&] {
                        after(1, [&] {
                            report("PDF viewer, page drawn");
                            path->removeLast();
                            after(5, [] { report("5 s after leaving the viewers"); });
                            after(afterViewers, [] {
                                report("a minute after leaving the viewers");
                                QCoreApplication::exit(0);
                            });
                        });
                    });
                });
            });
        });
    });
    return QCoreApplication::exec();
}
