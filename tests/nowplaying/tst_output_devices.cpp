/*
 * Tests the controller's output-device model against a FakeAudioOutputList whose setOutputs stands
 * for the system's list changing. Rig puts the fake list into the playback services, builds a
 * PlaybackRig from them, attaches a controller and watches its model with a
 * QAbstractItemModelTester. rows() renders the model as names with the current one prefixed by
 * "*". A choice is checked through the players' factory's outputDeviceId and through a second
 * controller, and list changes must update rows in place rather than reset the model.
 */
#include "common/TestSandbox.h"
#include "nowplaying/NowPlayingController.h"
#include "platform/FakeAudioOutputList.h"
#include "playback_helpers.h"

#include <QAbstractItemModelTester>
#include <QtTest>

// The audio-output picker: the system's outputs with the current one marked, a choice
// that applies to the playing player and the ones after it, and outputs that come and go.
class TestOutputDevices : public QObject
{
    Q_OBJECT

    static AudioOutputDevice device(const char *id, const char *name, bool isDefault = false)
    {
        // Builds an output from an id, a display name and a flag saying whether it is the system
        // default.
        return {QByteArray(id), QString::fromUtf8(name), isDefault};
    }

    struct Rig
    {
        Rig()
        {
            // The fake list goes into the services before the PlaybackRig is made from them, so
            // the rig's players see it from the start.
            PlaybackServices services;
            services.outputs = outputs;
            playback = std::make_unique<PlaybackRig>(services);
            controller.setMediaPlayer(playback->manager.get());
            // The tester is attached last, once the controller's model exists.
            tester = std::make_unique<QAbstractItemModelTester>(model());
        }
        OutputDeviceModel *model() { return controller.outputs(); }
        QStringList rows()
        {
            QStringList list;
            for (int row = 0; row < model()->rowCount(); ++row) {
                const QModelIndex index = model()->index(row);
                // Marks the current row with "*" so a test compares names and the current choice
                // in one list.
                const bool current = index.data(OutputDeviceModel::IsCurrentRole).toBool();
                list.append((current ? QStringLiteral("*") : QString()) + index.data(OutputDeviceModel::NameRole).toString());
            }
            return list;
        }
        // Members are destroyed in reverse order: tester, then controller, then the playback rig
        // whose manager the controller was given.
        std::shared_ptr<FakeAudioOutputList> outputs = std::make_shared<FakeAudioOutputList>();
        std::unique_ptr<PlaybackRig> playback;
        NowPlayingController controller;
        std::unique_ptr<QAbstractItemModelTester> tester;
    };

private Q_SLOTS:
    void noOutputAtAll()
    {
        Rig rig;
        QCOMPARE(rig.model()->rowCount(), 0);
        QCOMPARE(rig.model()->currentName(), QString());
        // With no outputs there is no current row (-1) and the current name is empty.
        QCOMPARE(rig.model()->currentRow(), -1);
        // Choosing row 0 of an empty list must change nothing.
        rig.model()->choose(0); // nothing to choose: no harm
        // Playback goes on without an output to hear it on.
        PlaybackScript::run(*rig.playback, "add A; play");
        QVERIFY(rig.playback->player()->isPlaying());
    }

    void theDefaultIsCurrentUntilAChoice()
    {
        Rig rig;
        rig.outputs->setOutputs({device("hdmi", "HDMI"), device("speakers", "Speakers", true)});
        // Before any choice, the output flagged as default is the current one.
        QCOMPARE(rig.rows(), (QStringList{"HDMI", "*Speakers"}));
        QCOMPARE(rig.model()->currentName(), QStringLiteral("Speakers"));

        PlaybackScript::run(*rig.playback, "add A B; play");
        QSignalSpy current(rig.model(), &OutputDeviceModel::currentChanged);
        // Choosing HDMI moves the mark and emits currentChanged once.
        rig.model()->choose(0);
        QCOMPARE(rig.rows(), (QStringList{"*HDMI", "Speakers"}));
        QCOMPARE(current.count(), 1);
        // The players' factory keeps the choice: the playing player and the next one.
        QCOMPARE(rig.playback->players->outputDeviceId(), QByteArray("hdmi"));
        PlaybackScript::run(*rig.playback, "next");
        QCOMPARE(rig.playback->players->outputDeviceId(), QByteArray("hdmi"));
        // A sheet opened later marks the same output.
        NowPlayingController later;
        later.setMediaPlayer(rig.playback->manager.get());
        QCOMPARE(later.outputs()->currentName(), QStringLiteral("HDMI"));
    }

    void outputsComeAndGo()
    {
        Rig rig;
        rig.outputs->setOutputs({device("speakers", "Speakers", true), device("usb", "USB Headset")});
        PlaybackScript::run(*rig.playback, "add A; play");
        rig.model()->choose(1);
        QCOMPARE(rig.rows(), (QStringList{"Speakers", "*USB Headset"}));

        // Unplugged mid-playback: the default output is where playback goes now.
        rig.outputs->setOutputs({device("speakers", "Speakers", true)});
        // When the chosen output disappears, the mark falls back to the default and playback
        // continues.
        QCOMPARE(rig.rows(), (QStringList{"*Speakers"}));
        QVERIFY(rig.playback->player()->isPlaying());
        // Plugged in again (before another one): the choice holds.
        rig.outputs->setOutputs({device("usb", "USB Headset"), device("bt", "Headphones"), device("speakers", "Speakers", true)});
        // The usb id is back, so the mark returns to it even though it is no longer the default.
        QCOMPARE(rig.rows(), (QStringList{"*USB Headset", "Headphones", "Speakers"}));
        // Renamed, and the default moved.
        rig.outputs->setOutputs({device("usb", "USB Headset (2)"), device("speakers", "Speakers")});
        // The row keeps its mark under a new name, because the choice follows the id; Speakers is
        // no longer the default and stays unmarked.
        QCOMPARE(rig.rows(), (QStringList{"*USB Headset (2)", "Speakers"}));
        // All gone.
        rig.outputs->setOutputs({});
        QCOMPARE(rig.model()->rowCount(), 0);
        QCOMPARE(rig.model()->currentName(), QString());
        QVERIFY(rig.playback->player()->isPlaying());
    }

    void rowsChangeInPlace()
    {
        Rig rig;
        rig.outputs->setOutputs({device("a", "A", true), device("b", "B"), device("c", "C")});
        QSignalSpy reset(rig.model(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(rig.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(rig.model(), &QAbstractItemModel::rowsInserted);
        // B goes and D arrives while A and C stay: one removal and one insertion, with no model
        // reset.
        rig.outputs->setOutputs({device("a", "A", true), device("c", "C"), device("d", "D")});
        QCOMPARE(rig.rows(), (QStringList{"*A", "C", "D"}));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 1);
    }
};

SONVALE_TEST_MAIN(TestOutputDevices, QCoreApplication)

#include "tst_output_devices.moc"
