#include "Blocksmith/AppIcon.h"
#include "Blocksmith/Kit.h"
#include "Blocksmith/MatchedGeometry.h"
#include "Blocksmith/MoreListRows.h"
#include "Blocksmith/SymbolImageProvider.h"
#include "common/TestSandbox.h"

#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QtTest>

class TestKitValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appIconIdentity_data()
    {
        QTest::addColumn<AppIcon>("a");
        QTest::addColumn<AppIcon>("b");
        QTest::addColumn<bool>("equal");
        const QString name = QStringLiteral("AppIcon.Dark");
        QTest::newRow("absent vs empty image name") << AppIcon(name, std::nullopt) << AppIcon(name, QString()) << false;
        QTest::newRow("same present image name") << AppIcon(name, QStringLiteral("Dark")) << AppIcon(name, QStringLiteral("Dark")) << true;
        QTest::newRow("both absent") << AppIcon(name, std::nullopt) << AppIcon(name, std::nullopt) << true;
        QTest::newRow("other image name") << AppIcon(name, QStringLiteral("Dark")) << AppIcon(name, QStringLiteral("Light")) << false;
        QTest::newRow("other name") << AppIcon(name, std::nullopt) << AppIcon(QStringLiteral("AppIcon.Light"), std::nullopt) << false;
    }
    void appIconIdentity()
    {
        QFETCH(AppIcon, a);
        QFETCH(AppIcon, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(QSet<AppIcon>({a, b}).size(), equal ? 1 : 2);
    }

    void appIconPreviewImage()
    {
        QCOMPARE(AppIcon(QStringLiteral("x"), std::nullopt).previewImageName(), QStringLiteral("AppIcon.Preview"));
        QCOMPARE(AppIcon(QStringLiteral("x"), QStringLiteral("Retro")).previewImageName(), QStringLiteral("Retro.Preview"));
        QCOMPARE(AppIcon(QStringLiteral("x"), QString()).previewImageName(), QStringLiteral(".Preview"));
    }

    void repositoryAddress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("address"); // "" when the row is left out
        QTest::newRow("the application's") << "veldrass/Sonvale" << "https://github.com/veldrass/Sonvale";
        QTest::newRow("no separator is added") << "/veldrass" << "https://github.com//veldrass";
        QTest::newRow("a space is no address") << "veldrass/Son vale" << "";
        QTest::newRow("a broken escape is no address") << "veldrass/%zz" << "";
    }
    void repositoryAddress()
    {
        QFETCH(QString, path);
        QFETCH(QString, address);
        const QUrl url = MoreListRows::repositoryUrl(path);
        QCOMPARE(url.isValid(), !address.isEmpty());
        if (url.isValid())
            QCOMPARE(url.toString(), address);
    }

    void kitSectionRows_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("attributions");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("without attributions value") << "veldrass/Sonvale" << QVariant() << QStringList{"repository"};
        QTest::newRow("null is no value") << "veldrass/Sonvale" << QVariant::fromValue(nullptr) << QStringList{"repository"};
        QTest::newRow("with one") << "veldrass/Sonvale" << QVariant(QStringLiteral("attributions"))
                                  << QStringList{"repository", "attributions"};
        QTest::newRow("a false value is still a value") << "veldrass/Sonvale" << QVariant(0)
                                                        << QStringList{"repository", "attributions"};
        QTest::newRow("invalid path, with attributions") << "a b" << QVariant(1) << QStringList{"attributions"};
    }
    void kitSectionRows()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, attributions);
        QFETCH(QStringList, rows);
        MoreListRows list;
        QSignalSpy changed(&list, &MoreListRows::changed);
        list.setGithubRepoName(path);
        list.setAttributionsViewPath(attributions);
        QCOMPARE(list.rows(), rows);
        QCOMPARE(list.showsRepositoryRow(), rows.contains(QLatin1String("repository")));
        QCOMPARE(list.showsAttributionsRow(), rows.contains(QLatin1String("attributions")));
        QCOMPARE(changed.count(), 2);
    }

    void textsWithArguments_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("entry") << "Shared.Play" << QVariantList{} << "Play";
        QTest::newRow("missing key shows the key") << "No.Such.Key" << QVariantList{} << "No.Such.Key";
        QTest::newRow("one argument") << "Alert.ExtractingZIP.Text" << QVariantList{42} << "Extracting… 42%";
        // A value is not read again as a placeholder.
        QTest::newRow("value holding a placeholder") << "%1 of %2" << QVariantList{"%2", "B"} << "%2 of B";
        QTest::newRow("two digits") << "%10 %1" << QVariantList{"a", 2, 3, 4, 5, 6, 7, 8, 9, "j"} << "j a";
        QTest::newRow("placeholder without argument stays") << "%1 %3" << QVariantList{"a"} << "a %3";
    }
    void textsWithArguments()
    {
        QFETCH(QString, key);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, text);
        std::unique_ptr<Kit> kit(Kit::create(nullptr, nullptr));
        QCOMPARE(kit->localizedString(key, arguments), text);
    }

    void iconFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("asset") << "Play" << ":/images/Play.svg" << "";
        QTest::newRow("system symbol") << "repeat" << ":/symbols/repeat.svg" << ":/symbols/repeat.svg";
        QTest::newRow("kit's own symbol") << "xmark.circle.fill" << ":/Blocksmith/symbols/xmark.circle.fill.svg"
                                          << ":/Blocksmith/symbols/xmark.circle.fill.svg";
        QTest::newRow("neither") << "plus.square.on.nothing" << "" << "";
        QTest::newRow("no paths in names") << "../images/Play" << "" << "";
    }
    void iconFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, symbol);
        QCOMPARE(SymbolImageProvider::iconPath(name), icon);
        QCOMPARE(SymbolImageProvider::symbolPath(name), symbol);
        // No source for nothing, so an Image keeps its empty frame without an error.
        QCOMPARE(SymbolImageProvider::iconSource(name, Qt::white).isEmpty(), icon.isEmpty());
    }

    void symbolsAreDrawnInTheirTint()
    {
        SymbolImageProvider provider;
        QSize size;
        const QString id = SymbolImageProvider::symbolSource(QStringLiteral("xmark.circle.fill"), QColor(0, 0, 255))
                               .section(QLatin1Char('/'), 3);
        const QImage image = provider.requestImage(id, &size, QSize(40, 40));
        QCOMPARE(size, QSize(40, 40));
        QSet<int> alphas;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    continue;
                QCOMPARE(pixel.red(), 0);
                QCOMPARE(pixel.green(), 0);
                QVERIFY(pixel.blue() >= 250);
                alphas.insert(pixel.alpha() / 32);
            }
        }
        // The circle and the mark keep their different shades.
        QVERIFY(alphas.size() >= 2);

        // A wide request keeps the aspect ratio.
        provider.requestImage(id, &size, QSize(80, 20));
        QCOMPARE(size, QSize(20, 20));
        QVERIFY(provider.requestImage(QStringLiteral("symbol/none/no.such.symbol"), &size, QSize()).isNull());
        QVERIFY(provider.requestImage(QStringLiteral("garbage"), &size, QSize()).isNull());
    }

    void morphTransform()
    {
        const QRectF from(10, 20, 100, 40);
        const QRectF to(200, 300, 50, 10);
        // At the start the item, laid out at `to`, is shown over `from`.
        const QMatrix4x4 start = MatchedGeometry::transform(from, to, 0, false);
        QCOMPARE(start.map(QPointF(0, 0)) + to.topLeft(), from.topLeft());
        QCOMPARE(start.map(QPointF(50, 10)) + to.topLeft(), from.bottomRight());
        QVERIFY(MatchedGeometry::transform(from, to, 1, false).isIdentity());
        // Halfway, the centre is halfway.
        const QMatrix4x4 half = MatchedGeometry::transform(from, to, 0.5, false);
        QCOMPARE(half.map(QPointF(25, 5)) + to.topLeft(), (from.center() + to.center()) / 2);
        // Uniform: the heights' ratio on both axes, centred on `from`.
        const QMatrix4x4 uniform = MatchedGeometry::transform(from, to, 0, true);
        QCOMPARE(uniform.map(QPointF(25, 5)) + to.topLeft(), from.center());
        QCOMPARE(uniform.map(QPointF(50, 10)) - uniform.map(QPointF(0, 0)), QPointF(200, 40));
        // Nothing to morph from: stays in place.
        QVERIFY(MatchedGeometry::transform(QRectF(), to, 0, false).isIdentity());
    }

    void tabletIdiom()
    {
        QVERIFY(!Kit::isTabletScreen(390, 844));
        QVERIFY(!Kit::isTabletScreen(844, 390));
        QVERIFY(Kit::isTabletScreen(820, 1180));
        QVERIFY(Kit::isTabletScreen(1280, 800));
    }
};

SONVALE_TEST_MAIN(TestKitValues, QGuiApplication)

#include "tst_kit_values.moc"
