/*
 * Tests how MoreScreen tracks one stored boolean under kKey, and the move prompt that opens only
 * when that value goes from off to on while a screen exists. The value is changed either through
 * UserDefaults or by writing the INI settings file directly, as another program would. That file
 * is either rewritten in place or replaced with a new file. init removes the key, so every test
 * starts from an unset value, which reads as off. Signal spies check that closing the prompt,
 * moving files manually, moving to the cloud and closing the sheet each emit the expected number
 * of changes.
 */
#include "browser/MoreScreen.h"
#include "common/TestSandbox.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
const QString kKey = QStringLiteral("CloudStoresFiles");

void setStored(bool on)
{
    UserDefaults::standard().setValue(kKey, on);
}
bool stored()
{
    return UserDefaults::standard().boolValue(kKey);
}

// Another program rewriting the settings file: in place, or as a new file put in
// its place.
void setStoredFromOutside(const QString &value, bool replacing)
{
    // The user-scope INI file for these organization and application names;
    // changeFromOutsideOpensThePrompt expects UserDefaults to notice writes made to it.
    const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sonvale"),
                                   QStringLiteral("Sonvale")).fileName();
    // The sandbox may not have the settings directory yet, and opening the file for writing would
    // fail without it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An empty value writes an empty file, which drops the key altogether rather than storing a
    // false value.
    const QByteArray bytes = value.isEmpty() ? QByteArray() : "[General]\nCloudStoresFiles=" + value.toUtf8() + "\n";
    if (replacing) {
        // QSaveFile writes to a temporary file and commit renames it over path, so the old file is
        // replaced rather than rewritten.
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        QVERIFY(file.commit());
    } else {
        // Truncating in place keeps the same file; QFile flushes and closes when it leaves scope.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
}
} // namespace

class TestMoreScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Removing the key means a row with an invalid atOpening really starts unset.
    void init() { UserDefaults::standard().remove(kKey); }

    void repositoryPath()
    {
        MoreScreen screen;
        QCOMPARE(screen.githubRepoName(), QStringLiteral("veldrass/Sonvale"));
    }

    // Only a change from off to on, while the screen lives, opens the prompt.
    void promptOpensOnlyWhenTurnedOn_data()
    {
        // An invalid QVariant converts to false with toBool, so the unset case is expected to read
        // as off.
        QTest::addColumn<QVariant>("atOpening"); // invalid: unset
        QTest::addColumn<QList<bool>>("changes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("unset, then on") << QVariant() << QList<bool>{true} << true;
        QTest::newRow("off, then on") << QVariant(false) << QList<bool>{true} << true;
        QTest::newRow("on at opening") << QVariant(true) << QList<bool>{} << false;
        QTest::newRow("on at opening, then off") << QVariant(true) << QList<bool>{false} << false;
        QTest::newRow("on at opening, off, on") << QVariant(true) << QList<bool>{false, true} << true;
        // Writing the same off value again is not a transition, so no prompt is expected.
        QTest::newRow("off written again") << QVariant(false) << QList<bool>{false} << false;
    }
    void promptOpensOnlyWhenTurnedOn()
    {
        QFETCH(QVariant, atOpening);
        QFETCH(QList<bool>, changes);
        QFETCH(bool, opens);
        if (atOpening.isValid())
            setStored(atOpening.toBool());
        MoreScreen screen;
        QCOMPARE(screen.storeFilesInCloud(), atOpening.toBool());
        // Building the screen never opens the prompt, even when the value is already on.
        QVERIFY(!screen.isPendingMoveToiCloudPrompt());
        for (bool on : changes)
            setStored(on);
        QCOMPARE(screen.isPendingMoveToiCloudPrompt(), opens);
        // The flag ends at the last written value, or at the opening value when nothing was
        // written.
        QCOMPARE(screen.storeFilesInCloud(), changes.isEmpty() ? atOpening.toBool() : changes.last());
    }

    void closeSymbolTurnsTheFlagOffAndCloses()
    {
        MoreScreen screen;
        setStored(true);
        QVERIFY(screen.isPendingMoveToiCloudPrompt());
        QSignalSpy flag(&screen, &MoreScreen::storeFilesInCloudChanged);
        QSignalSpy prompt(&screen, &MoreScreen::isPendingMoveToiCloudPromptChanged);
        screen.closeAndTurnOffFileSync();
        QVERIFY(!stored());
        QVERIFY(!screen.storeFilesInCloud());
        QVERIFY(!screen.isPendingMoveToiCloudPrompt());
        // The flag went off before the prompt closed, and the change did not reopen it.
        QCOMPARE(flag.count(), 1);
        // closeAndTurnOffFileSync emits exactly one change for each property.
        QCOMPARE(prompt.count(), 1);
        // A later turn on opens it again.
        setStored(true);
        QVERIFY(screen.isPendingMoveToiCloudPrompt());
    }

    void moveManuallyClosesAndKeepsTheFlag()
    {
        MoreScreen screen;
        setStored(true);
        screen.moveFilesManually();
        // The prompt closes but the stored value stays on.
        QVERIFY(!screen.isPendingMoveToiCloudPrompt());
        QVERIFY(stored());
        // Written on again: no change, no prompt.
        setStored(true);
        QVERIFY(!screen.isPendingMoveToiCloudPrompt());
    }

    void moveToCloudDoesNothing()
    {
        MoreScreen screen;
        setStored(true);
        QSignalSpy prompt(&screen, &MoreScreen::isPendingMoveToiCloudPromptChanged);
        // The call is repeated to show that even several calls leave the prompt open and emit
        // nothing.
        for (int i = 0; i < 3; ++i)
            screen.moveFilesToCloud();
        QVERIFY(screen.isPendingMoveToiCloudPrompt());
        QVERIFY(stored());
        QCOMPARE(prompt.count(), 0);
    }

    void closeAsksTheSheetToClose()
    {
        MoreScreen screen;
        QSignalSpy close(&screen, &MoreScreen::closeRequested);
        screen.close();
        QCOMPARE(close.count(), 1);
    }

    // The key turned on from outside the program (the only way it ever turns on)
    // reaches the open sheet.
    void changeFromOutsideOpensThePrompt()
    {
        MoreScreen screen;
        QSignalSpy flag(&screen, &MoreScreen::storeFilesInCloudChanged);
        setStoredFromOutside(QStringLiteral("true"), false);
        // The file change arrives through the event loop, so QTRY_VERIFY polls until the default
        // timeout.
        QTRY_VERIFY(screen.isPendingMoveToiCloudPrompt());
        QVERIFY(screen.storeFilesInCloud());
        screen.closeAndTurnOffFileSync();
        setStoredFromOutside(QString(), true);
        QTRY_VERIFY(!UserDefaults::standard().contains(kKey));
        setStoredFromOutside(QStringLiteral("true"), true);
        QTRY_VERIFY(screen.isPendingMoveToiCloudPrompt());
        // Three changes: on at 146, off from closeAndTurnOffFileSync, and on at 152. The removal
        // at 150 emits nothing, because the value is already off.
        QCOMPARE(flag.count(), 3);
    }

    // A model made while the key is on, and a sheet that was closed meanwhile, open
    // nothing for the value they start with.
    void eachShowingStartsFromTheStoredValue()
    {
        auto first = std::make_unique<MoreScreen>();
        setStored(true);
        QVERIFY(first->isPendingMoveToiCloudPrompt());
        // The first screen is destroyed while its prompt is open; the second reads on but does not
        // start with a prompt.
        first.reset();
        MoreScreen second;
        QVERIFY(second.storeFilesInCloud());
        QVERIFY(!second.isPendingMoveToiCloudPrompt());
    }
};

SONVALE_TEST_MAIN(TestMoreScreen, QCoreApplication)

#include "tst_more_screen.moc"
