#include "common/TestSandbox.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Changes of the stored settings made by another program reach the observers, once
// per changed key; this process's own writes are told once, not again by the file.
class TestUserDefaults : public QObject
{
    Q_OBJECT

    static QString file()
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sonvale"), QStringLiteral("Sonvale"))
            .fileName();
    }
    static void writeFromOutside(const QByteArray &ini)
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QFile out(file());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(ini);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything is stored: the file made later is found too.
        QVERIFY(!QFile::exists(file()));
        UserDefaults::standard().observeExternalChanges();
        UserDefaults::standard().observeExternalChanges();
    }

    void outsideChangesAreToldPerKey()
    {
        UserDefaults &defaults = UserDefaults::standard();
        QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
        writeFromOutside("[General]\nA=1\nB=x\n");
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(defaults.intValue(QStringLiteral("A")), 1);

        changed.clear();
        writeFromOutside("[General]\nA=1\nB=y\nC=true\n");
        QTRY_COMPARE(changed.count(), 2);
        QStringList keys{changed.at(0).at(0).toString(), changed.at(1).at(0).toString()};
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
        QVERIFY(defaults.boolValue(QStringLiteral("C")));

        changed.clear();
        writeFromOutside("[General]\nA=1\n");
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(!defaults.contains(QStringLiteral("B")));
    }

    void ownWritesAreToldOnce()
    {
        UserDefaults &defaults = UserDefaults::standard();
        QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
        defaults.setValue(QStringLiteral("D"), true);
        defaults.setValue(QStringLiteral("D"), true);
        defaults.remove(QStringLiteral("A"));
        QCOMPARE(changed.count(), 2);
        // The file's own change notifications bring nothing more.
        QTest::qWait(300);
        QCOMPARE(changed.count(), 2);
    }
};

SONVALE_TEST_MAIN(TestUserDefaults, QCoreApplication)

#include "tst_user_defaults.moc"
