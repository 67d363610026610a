// The folder screen under load: the time from the navigation to the first frame that
// shows rows, and the frame intervals while the list scrolls from top to bottom at a
// steady speed; the same for a bare ListView of as many one-line text rows.
//   sonvale-folder-bench app|bare [--rows N] [--seconds S] [--opens N]
// app: the application, opening On My Device (fill the documents folder first).
// bare: a window with a ListView of N text rows (default 12000).
// The screen is opened --opens times (default 9), going back in between; the median
// time is printed, with the interface thread's own CPU time for it.
#include "app/ui/SonvaleApp.h"
#include "managers/NavigationManager.h"

#include "common/BareList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

long residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// CPU time of the calling thread, in ms: what the interface thread itself spent.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// By the item tree: pushed screens need not be QObject children of the window's items.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool bare = args.value(1) == QLatin1String("bare");
    const auto option = [&](const char *name, int fallback) {
        const int at = args.indexOf(QLatin1String(name));
        return at > 0 ? args.value(at + 1).toInt() : fallback;
    };
    const int rows = option("--rows", 12000);
    const int seconds = option("--seconds", 60);
    const int opens = std::max(1, option("--opens", 9));
    const char *label = bare ? "bare" : "app";

    std::unique_ptr<SonvaleApp> app;
    QQmlApplicationEngine bareEngine;
    QQuickWindow *window = nullptr;
    if (bare) {
        bareEngine.loadData(kBareListWindow);
        window = qobject_cast<QQuickWindow *>(bareEngine.rootObjects().value(0));
        if (window)
            window->setProperty("rows", rows);
    } else {
        app = std::make_unique<SonvaleApp>();
        if (app->load())
            window = app->window();
    }
    if (!window)
        return 1;
    const QString listName = QLatin1String(bare ? "benchList" : "folderList");

    enum class Phase { starting, opening, open, scrolling };
    Phase phase = Phase::starting;
    QElapsedTimer clock;
    double cpuAtOpen = 0;
    double cpuAtScroll = 0;
    std::vector<double> openTimes, openCpu, openLongest, intervals;
    qint64 lastFrame = -1;
    QQuickItem *list = nullptr;

    const auto open = [&] {
        phase = Phase::opening;
        clock.start();
        lastFrame = 0;
        openLongest.push_back(0);
        cpuAtOpen = threadCpuMs();
        if (bare)
            QMetaObject::invokeMethod(window, "show");
        else
            app->navigationManager()->filesTabPath()->append(ViewPath::fileBrowser(std::nullopt, StorageLocation::local));
    };
    const auto close = [&] {
        if (bare)
            QMetaObject::invokeMethod(window, "hide");
        else
            app->navigationManager()->filesTabPath()->removeLast();
    };
    const auto scroll = [&] {
        const qreal from = list->property("originY").toReal();
        const qreal to = from + list->property("contentHeight").toReal() - list->height();
        auto *animation = new QPropertyAnimation(list, "contentY", list);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setDuration(seconds * 1000);
        QObject::connect(animation, &QPropertyAnimation::finished, &application, [&] {
            std::printf("%s scroll: %zu frames in %d s, frame interval p50 %.1f ms, p99 %.1f ms, max %.1f ms; "
                        "interface thread busy %.0f%%; resident %ld MiB (peak %ld MiB)\n",
                        label, intervals.size(), seconds, percentile(intervals, 0.5), percentile(intervals, 0.99),
                        percentile(intervals, 1.0), (threadCpuMs() - cpuAtScroll) / (seconds * 10.0),
                        residentKiB("VmRSS:") / 1024, residentKiB("VmHWM:") / 1024);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        phase = Phase::scrolling;
        clock.start();
        cpuAtScroll = threadCpuMs();
        lastFrame = -1;
        animation->start();
    };

    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [&] {
        switch (phase) {
        case Phase::starting:
            // The window is up; let its start-up work settle, then open the screen.
            phase = Phase::open;
            QTimer::singleShot(1500, &application, open);
            return;
        case Phase::opening: {
            // Frames keep coming while the screen opens: the longest gap is how long
            // the interface stood still.
            const qint64 now = clock.nsecsElapsed();
            openLongest.back() = std::max(openLongest.back(), double(now - lastFrame) / 1e6);
            lastFrame = now;
            list = findItem(window->contentItem(), listName);
            if (!list || list->property("count").toInt() <= 0) {
                window->update();
                return;
            }
            phase = Phase::open;
            openTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
            openCpu.push_back(threadCpuMs() - cpuAtOpen);
            if (int(openTimes.size()) < opens) {
                QTimer::singleShot(300, &application, close);
                QTimer::singleShot(800, &application, open);
                return;
            }
            std::printf("%s first frame with rows: median %.1f ms, min %.1f ms over %d opens (%d rows; interface "
                        "thread busy %.1f ms; longest frame interval while opening %.1f ms)\n",
                        label, percentile(openTimes, 0.5), percentile(openTimes, 0), opens,
                        list->property("count").toInt(), percentile(openCpu, 0.5), percentile(openLongest, 1.0));
            std::fflush(stdout);
            QTimer::singleShot(1000, &application, scroll);
            return;
        }
        case Phase::open:
            return;
        case Phase::scrolling: {
            const qint64 now = clock.nsecsElapsed();
            if (lastFrame >= 0)
                intervals.push_back(double(now - lastFrame) / 1e6);
            lastFrame = now;
            return;
        }
        }
    });
    window->update();
    return QCoreApplication::exec();
}
