// Timings of the viewers against bare Qt Quick items doing the same, one job per
// process (the image layer caches what it decoded):
//   sonvale-viewer-bench image app|bare|bare-sized FILE   tap to the first frame showing the picture
//   sonvale-viewer-bench text app|bare FILE [--while-loading]
//                                                         tap to the first frame showing the text; frames
//                                                         watched from the screen's first frame on
//   sonvale-viewer-bench livetext FILE [RUNS]             Live Text analyses of one picture, one after another
//   sonvale-viewer-bench show image|text|pdf FILE...      the application with those viewers opened, to look at
//   sonvale-viewer-bench fixtures DIR                     writes photo-24mp.jpg, page-3000x2000.jpg, text-50mb.txt
// Each prints one line "<job> <mode> <ms> ms, longest frame interval <ms> ms".
#include "app/ui/SonvaleApp.h"
#include "managers/NavigationManager.h"
#include "model/ViewPath.h"
#include "viewers/ImageViewerModel.h"

#include "common/FrameWatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExtensionPlugin>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

FSFile fileValue(const QString &path, FileType type)
{
    const QFileInfo info(path);
    return FSFile{info.completeBaseName(), info.suffix().toLower(), info.absoluteFilePath(), type, {}};
}

QString bareImage(const QString &path, bool sized)
{
    return QStringLiteral("import QtQuick\nWindow { width: 430; height: 860; visible: true\n"
                          " Image { objectName: \"picture\"; anchors.fill: parent;"
                          " fillMode: Image.PreserveAspectFit; asynchronous: true; %1 } }")
        .arg(sized ? QStringLiteral("sourceSize: Qt.size(430, 860)") : QString());
}

// A 24-megapixel "photo": smooth colour with fine grain, which JPEG cannot squeeze away.
bool writePhoto(const QString &path)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(24);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24)) - 12;
            line[x] = qRgb(qBound(0, x * 255 / 6000 + grain, 255), qBound(0, y * 255 / 4000 + grain, 255),
                           qBound(0, 128 + (x ^ y) % 64 + grain, 255));
        }
    }
    return image.save(path, "JPEG", 90);
}

// A 3,000 × 2,000 photo of a printed page: paragraphs of English and Japanese on
// slightly tinted paper, a little turned, with sensor noise.
bool writePage(const QString &path)
{
    QImage page(3000, 2000, QImage::Format_RGB32);
    page.fill(QColor(238, 234, 224));
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(1500, 1000);
        painter.rotate(0.6);
        painter.translate(-1500, -1000);
        painter.setPen(QColor(30, 30, 35));
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(38);
        painter.setFont(font);
        const QStringList english = {
            QStringLiteral("The quick brown fox jumps over the lazy dog while the band plays on."),
            QStringLiteral("Every file you keep stays where you put it: folders, not a library."),
            QStringLiteral("Tags are written as ID3 version 2.3, with the padding the player expects."),
            QStringLiteral("Playlists live in one small file beside your music, easy to back up."),
        };
        const QString japanese = QStringLiteral("音楽ファイルはフォルダーのまま再生できます。");
        int y = 180;
        for (int paragraph = 0; paragraph < 6; ++paragraph) {
            for (int i = 0; i < 4; ++i, y += 58)
                painter.drawText(QPoint(200, y), english.at((paragraph + i) % english.size()));
            painter.drawText(QPoint(200, y), japanese);
            y += 100;
        }
    }
    QRandomGenerator random(7);
    for (int y = 0; y < page.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const int n = int(random.bounded(16)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return page.save(path, "JPEG", 92);
}

// 50 MB of UTF-8 lines, mostly Latin with accents and some Japanese.
bool writeText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QStringList words = {QStringLiteral("alpha"), QStringLiteral("délta"), QStringLiteral("ünïcode"),
                               QStringLiteral("テキスト"), QStringLiteral("日本語"), QStringLiteral("line"),
                               QStringLiteral("of"), QStringLiteral("the"), QStringLiteral("quick"), QStringLiteral("fox")};
    QRandomGenerator random(50);
    qint64 written = 0;
    QByteArray chunk;
    while (written < 50ll * 1024 * 1024) {
        QStringList line;
        const int n = 3 + int(random.bounded(12));
        for (int i = 0; i < n; ++i)
            line.append(words.at(int(random.bounded(words.size()))));
        chunk += (line.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8();
        if (chunk.size() > 1 << 20) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    const QString job = args.value(1);
    const QString mode = args.value(2);
    const QString path = QFileInfo(args.value(job == QLatin1String("livetext") ? 2 : 3)).absoluteFilePath();
    const int runs = job == QLatin1String("livetext") ? qMax(2, args.value(3, QStringLiteral("3")).toInt()) : 1;
    if (job == QLatin1String("fixtures")) {
        const QString dir = args.value(2);
        const bool ok = writePhoto(dir + QStringLiteral("/photo-24mp.jpg")) && writePage(dir + QStringLiteral("/page-3000x2000.jpg"))
            && writeText(dir + QStringLiteral("/text-50mb.txt"));
        return ok ? 0 : 1;
    }
    if (job == QLatin1String("show")) {
        // Every further argument is a file to open on the Files stack, in order.
        SonvaleApp shown;
        if (!shown.load())
            return 1;
        const FileType type = mode == QLatin1String("image") ? FileType::image
            : mode == QLatin1String("pdf")                   ? FileType::pdf
                                                              : FileType::text;
        for (const QString &file : args.mid(3)) {
            const FSFile value = fileValue(file, type);
            shown.navigationManager()->filesTabPath()->append(type == FileType::image ? ViewPath::imageViewer(value)
                                                              : type == FileType::pdf ? ViewPath::pdfViewer(value)
                                                                                      : ViewPath::textViewer(value));
        }
        return QCoreApplication::exec();
    }
    if (job.isEmpty() || !QFileInfo::exists(path)) {
        std::fprintf(stderr, "usage: sonvale-viewer-bench image|text app|bare FILE, or livetext FILE [RUNS]\n");
        return 2;
    }

    std::unique_ptr<SonvaleApp> app;
    std::unique_ptr<QQmlApplicationEngine> bareEngine;
    QQuickWindow *window = nullptr;
    const bool bare = mode.startsWith(QLatin1String("bare"));
    if (bare) {
        bareEngine = std::make_unique<QQmlApplicationEngine>();
        if (job == QLatin1String("image"))
            bareEngine->loadData(bareImage(path, mode == QLatin1String("bare-sized")).toUtf8());
        else
            bareEngine->loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { width: 430; height: 860; visible: true\n"
                                 " ScrollView { anchors.fill: parent\n TextArea { objectName: \"textArea\"; textFormat: TextEdit.PlainText;"
                                 " wrapMode: TextEdit.Wrap } } }");
        window = qobject_cast<QQuickWindow *>(bareEngine->rootObjects().value(0));
    } else {
        app = std::make_unique<SonvaleApp>();
        if (app->load())
            window = app->window();
    }
    if (!window)
        return 1;
    auto *watch = new FrameWatch(window);
    QElapsedTimer clock;

    auto report = [&](const QString &what) {
        std::printf("%s %s %.1f ms, longest frame interval %.1f ms\n", qPrintable(job), qPrintable(what),
                    clock.nsecsElapsed() / 1e6, watch->longestMs());
        std::fflush(stdout);
    };

    // The "tap", once the window has settled.
    QTimer::singleShot(1500, [&] {
        QQuickItem *content = window->contentItem();
        if (job == QLatin1String("image")) {
            if (bare) {
                QQuickItem *picture = findItem(content, "picture");
                clock.start();
                watch->startMeasuring();
                picture->setProperty("source", QUrl::fromLocalFile(path));
                whenReady(watch, [picture] { return picture->property("status").toInt() == 1; }, [&] {
                    report(mode);
                    QCoreApplication::exit(0);
                });
            } else {
                clock.start();
                watch->startMeasuring();
                app->navigationManager()->filesTabPath()->append(ViewPath::imageViewer(fileValue(path, FileType::image)));
                whenReady(watch, [content] {
                    QQuickItem *picture = findItem(content, "basePicture");
                    return picture && picture->property("status").toInt() == 1 && picture->implicitWidth() > 0;
                }, [&] {
                    report(mode);
                    QCoreApplication::exit(0);
                });
            }
        } else if (job == QLatin1String("text")) {
            if (bare) {
                QQuickItem *area = findItem(content, "textArea");
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                const QString text = QString::fromUtf8(file.readAll());
                clock.start();
                watch->startMeasuring();
                area->setProperty("text", text);
                watch->afterNextFrame([&] {
                    report(mode);
                    QCoreApplication::exit(0);
                });
            } else {
                clock.start();
                watch->startMeasuring();
                app->navigationManager()->filesTabPath()->append(ViewPath::textViewer(fileValue(path, FileType::text)));
                // Frames are watched from the screen's first on: while the file loads.
                if (args.contains(QStringLiteral("--while-loading")))
                    watch->afterNextFrame([watch] { watch->startMeasuring(); });
                whenReady(watch, [content] {
                    QQuickItem *area = findItem(content, "textArea");
                    return area && area->property("length").toInt() > 0;
                }, [&] {
                    report(mode);
                    QCoreApplication::exit(0);
                });
            }
        } else if (job == QLatin1String("livetext")) {
            // The same picture analysed `runs` times, one viewer after another; the
            // recogniser's models load with the first.
            auto next = std::make_shared<std::function<void(int)>>();
            *next = [&, next](int run) {
                if (run > runs) {
                    QCoreApplication::exit(0);
                    return;
                }
                auto *viewer = new ImageViewerModel;
                viewer->setViewPath(ViewPath::imageViewer(fileValue(path, FileType::image)));
                QObject::connect(viewer, &ImageViewerModel::pictureSizeChanged, viewer, [&, viewer] {
                    clock.start();
                    watch->startMeasuring();
                    viewer->pictureLoaded(true);
                });
                QObject::connect(viewer, &ImageViewerModel::analysisStateChanged, viewer, [&, viewer, next, run] {
                    if (viewer->analysisState() == ImageViewerModel::AnalysisState::analyzing)
                        return;
                    report(QStringLiteral("run %1 (%2 lines, %3 codes)").arg(run).arg(viewer->lines()->count()).arg(viewer->codes()->count()));
                    viewer->deleteLater();
                    (*next)(run + 1);
                });
                viewer->load();
            };
            (*next)(1);
        }
    });
    return QCoreApplication::exec();
}
