/*
 * Checks the console's debug form and its ordered bulk printing to standard error,
 * localized-string lookup with fallback, change signals from user defaults, where the cloud
 * container is found, and whether the file coordinator runs its accessor.
 */
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "platform/Bundle.h"
#include "platform/CloudContainer.h"
#include "platform/Console.h"
#include "platform/FileCoordinator.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void debugForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form");
        // The debug form wraps text in double quotes.
        QTest::newRow("plain") << "Creating placeholder files" << "\"Creating placeholder files\"";
        // Double quotes and backslashes get a backslash, while single quotes stay as they are.
        QTest::newRow("quotes and backslash") << "say \"hi\" \\ 'x'" << "\"say \\\"hi\\\" \\\\ 'x'\"";
        QTest::newRow("line break") << "Error:\nbad" << "\"Error:\\nbad\"";
        QTest::newRow("tab, return, NUL") << QStringLiteral("a\tb\rc") + QChar(0) << "\"a\\tb\\rc\\0\"";
        QTest::newRow("other control") << QStringLiteral("\x01") << "\"\\u{1}\"";
        // Non-ASCII characters are kept unescaped.
        QTest::newRow("non-ASCII kept") << QStringLiteral("Caf\u00e9 \u266A") << QStringLiteral("\"Caf\u00e9 \u266A\"");
    }
    void debugForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, form);
        QCOMPARE(Console::debugForm(text), form);
    }

    // Many lines, far more than one piece written at a time, reach standard error
    // whole and in order, each in its debug form.
    void manyLinesArePrintedWholeAndInOrder()
    {
        QTemporaryFile capture;
        QVERIFY(capture.open());
        // Flushing first keeps earlier buffered output out of the capture. dup keeps the real
        // standard error so it can be restored afterwards.
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        QVERIFY(saved >= 0);
        QVERIFY(::dup2(int(capture.handle()), STDERR_FILENO) >= 0);
        const qsizetype count = 3001;
        // Plain lines and lines that need escaping, in turn.
        const auto line = [](qsizetype i) {
            // Odd lines put quotes around café, which forces escaping. The run of 0 to 96 x's
            // makes line lengths vary.
            return QStringLiteral("line %1 %2caf\u00e9%2 %3")
                .arg(i)
                .arg(i % 2 ? QStringLiteral("\"") : QString())
                .arg(QString(int(i % 97), QLatin1Char('x')));
        };
        Console::printLines(count, line);
        Console::printLines(QStringList{QStringLiteral("last")});
        // A count of zero must print nothing, because expected has no line for it.
        Console::printLines(0, line);
        // Flushing again before restoring makes sure every line has reached the capture file.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);

        QByteArray expected;
        for (qsizetype i = 0; i < count; ++i)
            expected += Console::debugForm(line(i)).toUtf8() + '\n';
        expected += "\"last\"\n";
        // Reads from the start of the capture.
        QVERIFY(capture.seek(0));
        QCOMPARE(capture.readAll(), expected);
    }

    void bundleMissingKeyYieldsKey()
    {
        // A key that is missing comes back as itself.
        QCOMPARE(Bundle::main().localizedString(QStringLiteral("No.Such.Key")), QStringLiteral("No.Such.Key"));
        QVERIFY(Bundle::main().contains(QStringLiteral("Shared.Cancel")));
        // The argument is substituted into the looked-up text.
        QVERIFY(Bundle::main().localizedString(QStringLiteral("Alert.ExtractingZIP.Text"), QStringLiteral("42")).contains(QStringLiteral("42")));
    }

    void userDefaultsAnnounceChanges()
    {
        auto &defaults = UserDefaults::standard();
        QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
        // The key must start out false in the test sandbox.
        QVERIFY(!defaults.boolValue(QStringLiteral("CloudStoresPlaylists")));
        defaults.setValue(QStringLiteral("CloudStoresPlaylists"), true);
        QVERIFY(defaults.boolValue(QStringLiteral("CloudStoresPlaylists")));
        defaults.setValue(QStringLiteral("CloudStoresPlaylists"), true); // unchanged: no signal
        // Setting the same value twice emits only one signal.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("CloudStoresPlaylists"));
        defaults.remove(QStringLiteral("CloudStoresPlaylists"));
        // Removing the key emits a second signal.
        QCOMPARE(spy.count(), 2);
    }

    void cloudContainerFromSettingOrEnvironment()
    {
        QTemporaryDir fromEnv, fromSetting;
        // The environment variable alone sets the container, and Documents sits directly inside
        // it.
        qputenv("SONVALE_CLOUD_CONTAINER", QFile::encodeName(fromEnv.path()));
        QCOMPARE(CloudContainer::containerPath(), fromEnv.path());
        QVERIFY(CloudContainer::hasIdentityToken());
        QCOMPARE(CloudContainer::documentsPath(), fromEnv.path() + QStringLiteral("/Documents"));

        // The setting takes precedence over the environment variable.
        UserDefaults::standard().setValue(QStringLiteral("CloudContainerPath"), fromSetting.path());
        QCOMPARE(CloudContainer::containerPath(), fromSetting.path());
        UserDefaults::standard().setValue(QStringLiteral("CloudContainerPath"), fromSetting.filePath(QStringLiteral("missing")));
        // A configured container that does not exist counts as having no identity token.
        QVERIFY(!CloudContainer::hasIdentityToken()); // configured but missing: signed out
        UserDefaults::standard().remove(QStringLiteral("CloudContainerPath"));
        qunsetenv("SONVALE_CLOUD_CONTAINER");
        // With both the setting and the variable cleared, the container path tests false.
        QVERIFY(!CloudContainer::containerPath());
    }

    void coordinatorRunsAccessorOrFails()
    {
        TemporaryFolder dir;
        const QString target = dir.filePath(QStringLiteral("new.json"));
        QString seen;
        // For a new file in an existing folder, the writer runs with the target path and no error
        // comes back.
        QCOMPARE(FileCoordinator::coordinateWriting(target, [&](const QString &p) { seen = p; }), QString());
        QCOMPARE(seen, target);

        bool ran = false;
        // Reading under folders that do not exist returns an error text, and the accessor never
        // runs.
        const QString error = FileCoordinator::coordinateReading(dir.filePath(QStringLiteral("no/such/dir/file")),
                                                                 [&](const QString &) { ran = true; });
        QVERIFY(!error.isEmpty());
        QVERIFY(!ran);
    }
};

SONVALE_TEST_MAIN(TestPlatform, QCoreApplication)
#include "tst_platform.moc"
