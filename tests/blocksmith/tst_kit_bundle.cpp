#include "Blocksmith/KitBundle.h"
#include "Blocksmith/ResourceBundle.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtConcurrent>
#include <QtTest>
#include <numeric>
#include <sys/resource.h>

namespace {

// Lets the test run the program's stop on a missing bundle in a child process.
constexpr char kStopChildVariable[] = "BLOCKSMITH_TEST_MISSING_BUNDLE";

// A folder holding a "Blocksmith_Blocksmith.bundle" whose "More.GitHub" reads `text`.
void makeBundle(const QString &folder, const QString &text)
{
    const QString bundle = folder + QStringLiteral("/Blocksmith_Blocksmith.bundle");
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/l10n")));
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/images")));
    QFile table(bundle + QStringLiteral("/l10n/en.json"));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(QStringLiteral("{\"More.GitHub\": \"%1\"}").arg(text).toUtf8());
    QFile image(bundle + QStringLiteral("/images/ListIcon.GitHub.svg"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
}

} // namespace

class TestKitBundle : public QObject
{
    Q_OBJECT

    TemporaryFolder m_dir;
    QString folder(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        makeBundle(folder(QStringLiteral("resources")), QStringLiteral("from resources"));
        makeBundle(folder(QStringLiteral("code")), QStringLiteral("from code"));
        makeBundle(folder(QStringLiteral("program")), QStringLiteral("from program"));
        QVERIFY(QDir().mkpath(folder(QStringLiteral("empty"))));
        // A file of the bundle's name is no bundle.
        QVERIFY(QDir().mkpath(folder(QStringLiteral("plainfile"))));
        QFile file(folder(QStringLiteral("plainfile/Blocksmith_Blocksmith.bundle")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void lookupOrder_data()
    {
        QTest::addColumn<QStringList>("candidates"); // "-" stands for an absent place
        QTest::addColumn<QString>("expected");       // "" for no bundle
        QTest::newRow("resource folder before program folder")
            << QStringList{"resources", "-", "program"} << "from resources";
        QTest::newRow("all three: the first")
            << QStringList{"resources", "code", "program"} << "from resources";
        QTest::newRow("absent places are skipped") << QStringList{"-", "-", "program"} << "from program";
        QTest::newRow("code's folder when resources lack it")
            << QStringList{"empty", "code", "program"} << "from code";
        QTest::newRow("a file of that name is passed over")
            << QStringList{"plainfile", "-", "program"} << "from program";
        QTest::newRow("none holds it") << QStringList{"empty", "-", "plainfile"} << "";
        QTest::newRow("no places at all") << QStringList{"-", "-", "-"} << "";
    }
    void lookupOrder()
    {
        QFETCH(QStringList, candidates);
        QFETCH(QString, expected);
        QList<std::optional<QString>> places;
        for (const QString &name : candidates)
            places.append(name == QLatin1String("-") ? std::nullopt : std::optional<QString>(folder(name)));

        const std::optional<ResourceBundle> bundle = KitBundle::findResourceBundle(places);
        QCOMPARE(bundle.has_value(), !expected.isEmpty());
        if (bundle)
            QCOMPARE(bundle->localizedString(QStringLiteral("More.GitHub")), expected);
    }

    void openedBundleLooksUpTextsAndImages()
    {
        const auto bundle = ResourceBundle::open(folder(QStringLiteral("program/Blocksmith_Blocksmith.bundle")));
        QVERIFY(bundle);
        QCOMPARE(bundle->localizedString(QStringLiteral("No.Such.Key")), QStringLiteral("No.Such.Key"));
        QVERIFY(bundle->hasImage(QStringLiteral("ListIcon.GitHub")));
        QVERIFY(bundle->imageUrl(QStringLiteral("ListIcon.GitHub")).startsWith(QLatin1String("file:")));
        QVERIFY(!bundle->hasImage(QStringLiteral("ListIcon.Attributions")));
        QCOMPARE(bundle->imageUrl(QStringLiteral("ListIcon.Attributions")), QString());
        // A name is never a way out of the bundle's folder.
        QVERIFY(!bundle->hasImage(QStringLiteral("../images/ListIcon.GitHub")));
        QVERIFY(!ResourceBundle::open(folder(QStringLiteral("missing"))));
    }

    // Before any other use of the kit bundle in this process.
    void concurrentFirstUsesGetOneBundle()
    {
        QList<int> runs(8);
        std::iota(runs.begin(), runs.end(), 0);
        const QList<quintptr> seen = QtConcurrent::blockingMapped(runs, [](int) {
            return quintptr(&KitBundle::module());
        });
        QCOMPARE(QSet<quintptr>(seen.begin(), seen.end()).size(), 1);
    }

    void installedKitBundleHoldsItsTextsAndImages()
    {
        const ResourceBundle &kit = KitBundle::module();
        QCOMPARE(kit.path(), QStringLiteral(":/Blocksmith_Blocksmith.bundle"));
        for (const char *key : {"ViewTitle.More", "ViewTitle.Attributions", "More.GitHub", "More.Attributions"})
            QVERIFY2(kit.localizedString(QLatin1String(key)) != QLatin1String(key), key);
        for (const char *image : {"ListIcon.GitHub", "ListIcon.Attributions"})
            QVERIFY2(kit.imageUrl(QLatin1String(image)).startsWith(QLatin1String("qrc:/")), image);
        // The kit's texts are its own, not the application's table.
        QVERIFY(kit.localizedString(QStringLiteral("Shared.Play")) == QLatin1String("Shared.Play"));
        QVERIFY(ResourceBundle::main().localizedString(QStringLiteral("Shared.Play")) != QLatin1String("Shared.Play"));
        // The main bundle's images are the application's assets.
        QVERIFY(ResourceBundle::main().hasImage(QStringLiteral("Album.Generic")));
        QVERIFY(!ResourceBundle::main().hasImage(QStringLiteral("ListIcon.GitHub")));
    }

    void missingBundleStopsTheProgram()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kStopChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(errors.contains(QLatin1String("unable to find bundle named Blocksmith_Blocksmith")), qPrintable(errors));
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kStopChildVariable)) {
        // No core dump for an expected stop.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        QCoreApplication app(argc, argv);
        KitBundle::findResourceBundleOrStop({std::nullopt, QStringLiteral("/nonexistent-folder"), std::nullopt});
        return 0;
    }
    TestSandbox sandbox;
    QCoreApplication app(argc, argv);
    TestKitBundle tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_kit_bundle.moc"
