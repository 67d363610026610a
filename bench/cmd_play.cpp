// Playback over the real manager:
//   play [--repeat none|single|all] FILE...   plays the files as a queue until playback ends
//   playall N [RUNS]                          times a Play All of N entries (fake player)
//   playstart FILE [RUNS]                     times play-now of FILE until it plays (real player)
// Fixtures: bench/make_play_fixtures.sh.
#include "bench/BenchCommand.h"
#include "managers/MediaPlayerManager.h"
#include "platform/PosixFiles.h"
#include "platform/qt/QtPlaybackServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

FSFile fileFor(const QString &argument)
{
    return BenchCommand::fileArgument(argument, FileType::audio);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

QString list(const QList<double> &values)
{
    QStringList parts;
    for (const double value : values)
        parts.append(QString::number(value, 'f', 1));
    return parts.join(QLatin1Char(' '));
}

int play(const QStringList &args)
{
    QStringList files = args;
    RepeatMode mode = RepeatMode::none;
    if (files.size() >= 2 && files.first() == QLatin1String("--repeat")) {
        bool ok = false;
        mode = RepeatMode(QMetaEnum::fromType<RepeatMode>().keyToValue(files[1].toLatin1(), &ok));
        if (!ok) {
            std::fprintf(stderr, "unknown repeat mode: %s\n", qPrintable(files[1]));
            return 2;
        }
        files = files.mid(2);
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: sonvale-bench play [--repeat none|single|all] FILE...\n");
        return 2;
    }

    MediaPlayerManager manager(QtPlaybackServices::create());
    while (manager.repeatMode() != mode)
        manager.cycleRepeatMode();
    for (const QString &file : std::as_const(files))
        manager.playLast(fileFor(file));
    manager.play();

    // Done when playback ended after the last entry, or when a failure walk left a
    // stopped player with nothing after it (no pause by anyone: nothing will resume).
    const auto finished = [&manager] {
        if (!manager.isPlaybackActive())
            return true;
        const auto &player = manager.audioPlayer();
        return player && !player->isPlaying() && !manager.isPaused();
    };
    if (finished())
        return 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished())
            QCoreApplication::quit();
    });
    poll.start(100);
    QCoreApplication::exec();
    return 0;
}

int playAll(const QStringList &args)
{
    bool ok = false;
    const int count = args.value(0).toInt(&ok);
    const int runs = args.size() > 1 ? args[1].toInt() : 5;
    if (!ok || count < 1 || runs < 1) {
        std::fprintf(stderr, "usage: sonvale-bench playall N [RUNS]\n");
        return 2;
    }
    // The folder's listing exists before the tap; Play All itself is what is timed.
    QList<FSFile> listing;
    listing.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Track %1").arg(i, 5, 10, QLatin1Char('0'));
        listing.append(FSFile{name, QStringLiteral("mp3"), QStringLiteral("/bench/") + name + QStringLiteral(".mp3"),
            FileType::audio, {}});
    }
    MediaPlayerManager manager; // the fake player and in-memory centres
    QList<double> times;
    for (int run = 0; run <= runs; ++run) { // run 0 warms up
        QElapsedTimer clock;
        clock.start();
        manager.stopAndClearQueue();
        for (const FSFile &file : std::as_const(listing))
            manager.playLast(file);
        manager.play();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (run > 0)
            times.append(ms);
        QCoreApplication::processEvents(); // let the refresh it started finish
    }
    std::printf("playall %d: median %.1f ms (runs: %s)\n", count, median(times), qPrintable(list(times)));
    return manager.queue().size() == count && manager.isPlaybackActive() ? 0 : 1;
}

int playStart(const QStringList &args)
{
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: sonvale-bench playstart FILE [RUNS]\n");
        return 2;
    }
    const FSFile file = fileFor(args[0]);
    const int runs = args.size() > 1 ? args[1].toInt() : 20;
    MediaPlayerManager manager(QtPlaybackServices::create());
    QList<double> toPlayingState;
    QList<double> toSound;
    double firstPlaying = 0, firstSound = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 brings up the back end
        manager.stopAndClearQueue();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        manager.play(file, true);
        const auto &player = manager.audioPlayer();
        if (!player || !player->isPlaying()) {
            std::fprintf(stderr, "could not play %s\n", qPrintable(file.path));
            return 1;
        }
        const double playing = double(clock.nsecsElapsed()) / 1e6;
        // The position moves once samples flow through the pipeline.
        while (player->currentTime() <= 0 && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        const double sounding = double(clock.nsecsElapsed()) / 1e6;
        if (run > 0) {
            toPlayingState.append(playing);
            toSound.append(sounding);
        } else {
            firstPlaying = playing;
            firstSound = sounding;
        }
    }
    std::printf("playstart %s, %d runs\n", qPrintable(PosixFiles::escapedText(PosixFiles::displayName(file.path))), runs);
    std::printf("  to the playing state: median %.1f ms (%s)\n", median(toPlayingState), qPrintable(list(toPlayingState)));
    std::printf("  to the position moving: median %.1f ms (%s)\n", median(toSound), qPrintable(list(toSound)));
    std::printf("  first run, back end starting: %.1f ms to the playing state, %.1f ms to the position moving\n",
        firstPlaying, firstSound);
    return 0;
}

const BenchCommand playCommand("play", "play [--repeat none|single|all] FILE...", play, BenchCommand::Application::Gui);
const BenchCommand playAllCommand("playall", "playall N [RUNS]", playAll);
const BenchCommand playStartCommand("playstart", "playstart FILE [RUNS]", playStart, BenchCommand::Application::Gui);

} // namespace
