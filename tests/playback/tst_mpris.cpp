#include "common/TestSandbox.h"
#include "platform/AppInfo.h"
#include "platform/qt/MprisService.h"
#include "platform/qt/QtImageCodec.h"
#include "playback_helpers.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

// The MPRIS player as a desktop's media controls see it: a client on its own bus
// connection reads the properties, hears PropertiesChanged and Seeked, and calls
// the commands. Runs inside the session bus that wraps the test run.
class TestMpris : public QObject
{
    Q_OBJECT

    static inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
    static inline const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");

    std::shared_ptr<MprisService> m_mpris;
    std::unique_ptr<PlaybackRig> m_rig;
    QDBusConnection m_client{QString()};
    QList<QVariantMap> m_changes;
    QList<qlonglong> m_seeks;

    // The client blocks on its calls, so it runs on a thread of its own while this
    // one serves the player.
    template <typename Function>
    static auto asClient(Function function)
    {
        auto future = QtConcurrent::run(function);
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return future.result();
    }

    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        const QString service = m_mpris->serviceName();
        const QDBusConnection client = m_client;
        return asClient([=] {
            QDBusInterface player(service, MprisService::objectPath, kPlayer, client);
            return player.callWithArgumentList(QDBus::Block, method, arguments);
        });
    }

    QVariant property(const QString &name, const QString &interface = kPlayer)
    {
        const QString service = m_mpris->serviceName();
        const QDBusConnection client = m_client;
        return asClient([=] {
            QDBusInterface properties(service, MprisService::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), client);
            const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), interface, name);
            return reply.isValid() ? reply.value().variant() : QVariant();
        });
    }

    QVariantMap metadata()
    {
        return qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")).value<QDBusArgument>());
    }

    static bool failed(const QDBusMessage &reply) { return reply.type() == QDBusMessage::ErrorMessage; }

    // Waits for the refreshes and for their announcements to reach the client.
    void settle()
    {
        PlaybackRig::settle();
        QTest::qWait(50);
    }

private Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface == kPlayer)
            m_changes.append(changed);
    }
    void seeked(qlonglong position) { m_seeks.append(position); }

    void initTestCase()
    {
        AppInfo::setDisplayName(QStringLiteral("Sonvale"));
        QtImageCodec::install();
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run the tests inside dbus-run-session");
        m_client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mpris-test-client"));
        QVERIFY(m_client.isConnected());
    }

    void init()
    {
        m_mpris = std::make_shared<MprisService>();
        QVERIFY(m_mpris->registerOn(QDBusConnection::sessionBus()));
        PlaybackServices services;
        services.remoteCommands = m_mpris;
        services.nowPlaying = m_mpris;
        m_rig = std::make_unique<PlaybackRig>(services);
        m_changes.clear();
        m_seeks.clear();
        const QString service = m_mpris->serviceName();
        QVERIFY(m_client.connect(service, MprisService::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(m_client.connect(service, MprisService::objectPath, kPlayer, QStringLiteral("Seeked"), this,
            SLOT(seeked(qlonglong))));
    }

    void cleanup()
    {
        m_client.disconnect(m_mpris->serviceName(), MprisService::objectPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
            SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        m_client.disconnect(m_mpris->serviceName(), MprisService::objectPath, kPlayer, QStringLiteral("Seeked"), this,
            SLOT(seeked(qlonglong)));
        m_rig.reset();
        m_mpris.reset();
    }

    void busNameFallsBackWhenTaken()
    {
        // A second process's player: a connection of its own.
        MprisService second;
        QVERIFY(second.registerOn(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"))));
        QVERIFY(second.serviceName() != m_mpris->serviceName());
        if (m_mpris->serviceName() == MprisService::baseServiceName)
            QCOMPARE(second.serviceName(),
                MprisService::baseServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid()));
        QCOMPARE(property(QStringLiteral("Identity"), kRoot).toString(), QStringLiteral("Sonvale"));
        QCOMPARE(property(QStringLiteral("CanQuit"), kRoot).toBool(), false);
    }

    void publishesWhatPlays()
    {
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        QVERIFY(metadata().isEmpty());

        PlaybackScript::run(*m_rig, QStringLiteral("add A B C; tap A"));
        settle();
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QCOMPARE(property(QStringLiteral("CanPlay")).toBool(), true);
        QCOMPARE(property(QStringLiteral("CanPause")).toBool(), true);
        QCOMPARE(property(QStringLiteral("CanGoNext")).toBool(), true);
        QCOMPARE(property(QStringLiteral("CanGoPrevious")).toBool(), false);
        QCOMPARE(property(QStringLiteral("CanSeek")).toBool(), true);
        QCOMPARE(property(QStringLiteral("CanControl")).toBool(), true);
        QCOMPARE(property(QStringLiteral("Rate")).toDouble(), 1.0);

        const QVariantMap map = metadata();
        QCOMPARE(map.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>(),
            MprisService::trackPath(m_rig->manager->currentlyPlayingID()));
        QCOMPARE(map.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("A"));
        QCOMPARE(map.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Sonvale")});
        QCOMPARE(map.value(QStringLiteral("mpris:length")).toLongLong(), qlonglong(m_rig->player()->duration() * 1e6));
        const QUrl art(map.value(QStringLiteral("mpris:artUrl")).toString());
        QVERIFY(art.isLocalFile() && QFileInfo(art.toLocalFile()).isFile());

        // Every change was announced; the last announcement of each property holds its value.
        QVariantMap announced;
        for (const QVariantMap &change : std::as_const(m_changes))
            announced.insert(change);
        QCOMPARE(announced.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QVERIFY(announced.contains(QStringLiteral("Metadata")));
        QVERIFY(announced.contains(QStringLiteral("CanGoPrevious"))); // the only flag that left its default
        QCOMPARE(announced.value(QStringLiteral("CanGoPrevious")).toBool(), false);

        // Clearing empties the metadata; the flags stay as the last refresh set them.
        m_changes.clear();
        m_rig->manager->stopAndClearQueue();
        settle();
        QVERIFY(metadata().isEmpty());
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        QCOMPARE(property(QStringLiteral("CanGoNext")).toBool(), true);
        QVERIFY(!m_changes.isEmpty());
    }

    // The program's own pause button publishes nothing, yet the desktop must not go
    // on showing the file as playing.
    void statusFollowsAPauseFromTheProgram()
    {
        PlaybackScript::run(*m_rig, QStringLiteral("add A; tap A"));
        settle();
        m_changes.clear();
        const int publications = m_mpris->updateCount();
        m_rig->manager->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!m_changes.isEmpty(), 3000);
        QCOMPARE(m_changes.last().value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        QCOMPARE(m_mpris->updateCount(), publications);
    }

    // Whatever happened, the desktop's status and the screens' Play or Pause agree:
    // Pause is offered exactly while the desktop says Playing.
    void statusAgreesWithTheScreens_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("status");
        QTest::newRow("playing") << "add A; tap A" << false << "Playing";
        QTest::newRow("a folder gone while A plays, then Next")
            << "add A B C; tap A; fail A; fail B; fail C; next" << true << "Paused";
        QTest::newRow("the rest unreadable when A ends") << "add A B C; tap A; fail B; fail C; end" << true << "Paused";
        QTest::newRow("a decode error, every entry gone, Play")
            << "add A B C; tap A; fail A; fail B; fail C; decodeError; play" << true << "Paused";
        QTest::newRow("interrupted") << "add A; tap A; interrupt" << true << "Paused";
        QTest::newRow("interruption over, should resume") << "add A; tap A; interrupt; interruptEnd" << false << "Playing";
        QTest::newRow("interruption over, should resume, nothing held")
            << "add A B; tap B; end; interrupt; interruptEnd" << true << "Stopped";
        QTest::newRow("interruption over, should resume, broken player")
            << "add A B; tap B; decodeError; interrupt; interruptEnd" << true << "Paused";
    }
    void statusAgreesWithTheScreens()
    {
        QFETCH(QString, script);
        QFETCH(bool, paused);
        QFETCH(QString, status);
        PlaybackScript::run(*m_rig, script);
        settle();
        QCOMPARE(m_rig->manager->isPaused(), paused);
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), status);
    }

    // After a walk that found nothing, the Play offered plays the current entry again,
    // and the desktop is told.
    void playAfterAWalkThatFoundNothing()
    {
        PlaybackScript::run(*m_rig, QStringLiteral("add A B C; tap A"));
        settle();
        PlaybackScript::run(*m_rig, QStringLiteral("fail A; fail B; fail C; next"));
        settle();
        QVERIFY(m_rig->manager->isPaused());
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        QVariantMap told;
        for (const QVariantMap &change : std::as_const(m_changes))
            told.insert(change);
        QCOMPARE(told.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));

        m_changes.clear();
        m_rig->manager->play();
        settle();
        QVERIFY(!m_rig->manager->isPaused());
        QVERIFY(m_rig->player()->isPlaying());
        QCOMPARE(QFileInfo(m_rig->player()->path()).completeBaseName(), QStringLiteral("A"));
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QVariantMap announced;
        for (const QVariantMap &change : std::as_const(m_changes))
            announced.insert(change);
        QCOMPARE(announced.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("status");  // PlaybackStatus afterwards
        QTest::addColumn<QString>("current"); // the held player's file, "-" for none
        QTest::newRow("play without player") << "add A" << "Play" << true << "Stopped" << "-";
        QTest::newRow("play while playing") << "add A; tap A" << "Play" << true << "Playing" << "A";
        QTest::newRow("play while paused") << "add A; tap A; pause" << "Play" << false << "Playing" << "A";
        QTest::newRow("pause while playing") << "add A; tap A" << "Pause" << false << "Paused" << "A";
        QTest::newRow("pause while paused") << "add A; tap A; pause" << "Pause" << true << "Paused" << "A";
        QTest::newRow("play-pause while playing pauses") << "add A; tap A" << "PlayPause" << false << "Paused" << "A";
        QTest::newRow("play-pause while paused plays") << "add A; tap A; pause; seek 1" << "PlayPause" << false << "Playing" << "A";
        QTest::newRow("play-pause without player") << "add A" << "PlayPause" << true << "Stopped" << "-";
        QTest::newRow("next") << "add A B; tap A" << "Next" << false << "Playing" << "B";
        QTest::newRow("next on the last entry") << "add A B; tap B" << "Next" << false << "Playing" << "B";
        QTest::newRow("previous") << "add A B; tap B" << "Previous" << false << "Playing" << "A";
        QTest::newRow("stop does nothing") << "add A; tap A" << "Stop" << false << "Playing" << "A";
        QTest::newRow("quit does nothing") << "add A; tap A" << "Quit" << false << "Playing" << "A";
    }
    void commands()
    {
        QFETCH(QString, setup);
        QFETCH(QString, method);
        QFETCH(bool, fails);
        QFETCH(QString, status);
        QFETCH(QString, current);
        PlaybackScript::run(*m_rig, setup);
        settle();
        const bool root = method == QLatin1String("Quit");
        const QDBusMessage reply = root ? asClient([service = m_mpris->serviceName(), client = m_client] {
            QDBusInterface app(service, MprisService::objectPath, kRoot, client);
            return app.call(QStringLiteral("Quit"));
        })
                                        : call(method);
        QCOMPARE(failed(reply), fails);
        settle();
        // The status follows the player itself, also where nothing new was published.
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), status);
        const QString held = m_rig->player() ? QFileInfo(m_rig->player()->path()).completeBaseName() : QStringLiteral("-");
        QCOMPARE(held, current);
        if (method == QLatin1String("Pause") && !fails)
            QVERIFY(m_rig->manager->isPaused() && !m_rig->player()->isPlaying());
        if (method == QLatin1String("PlayPause") && !fails)
            QCOMPARE(m_rig->player()->isPlaying(), setup.contains(QLatin1String("pause")));
    }

    void positions()
    {
        PlaybackScript::run(*m_rig, QStringLiteral("add A B; tap A"));
        settle();
        const QDBusObjectPath track = MprisService::trackPath(m_rig->manager->currentlyPlayingID());
        const QDBusObjectPath other = MprisService::trackPath(m_rig->manager->queue()[1].playbackQueueID);
        const qlonglong second = 1000000;

        QVERIFY(!failed(call(QStringLiteral("SetPosition"), {QVariant::fromValue(track), 30 * second})));
        QCOMPARE(m_rig->player()->currentTime(), 30.0);
        settle();
        QCOMPARE(m_seeks.size(), 1);
        QVERIFY(qAbs(m_seeks[0] - 30 * second) < second);
        QVERIFY(qAbs(property(QStringLiteral("Position")).toLongLong() - 30 * second) < second);

        // Another track, a position past the end or before the start: nothing changes.
        const QVariantList ignored[] = {
            {QVariant::fromValue(other), 10 * second},
            {QVariant::fromValue(track), qlonglong(m_rig->player()->duration() + 5) * second},
            {QVariant::fromValue(track), -5 * second},
        };
        for (const QVariantList &arguments : ignored) {
            QVERIFY(!failed(call(QStringLiteral("SetPosition"), arguments)));
            QCOMPARE(m_rig->player()->currentTime(), 30.0);
        }

        // Seek is relative; before the start it stops at 0; past the end it is Next.
        QVERIFY(!failed(call(QStringLiteral("Seek"), {qlonglong(-5 * second)})));
        QVERIFY(qAbs(m_rig->player()->currentTime() - 25.0) < 0.5);
        QVERIFY(!failed(call(QStringLiteral("Seek"), {qlonglong(-500 * second)})));
        QCOMPARE(m_rig->player()->currentTime(), 0.0);
        QVERIFY(!failed(call(QStringLiteral("Seek"), {qlonglong(100000 * second)})));
        QCOMPARE(QFileInfo(m_rig->player()->path()).completeBaseName(), QStringLiteral("B"));
    }
};

SONVALE_TEST_MAIN(TestMpris, QCoreApplication)
#include "tst_mpris.moc"
