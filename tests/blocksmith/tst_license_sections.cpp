#include "Blocksmith/LicenseSections.h"
#include "Blocksmith/License.h"
#include "common/TestSandbox.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

QString lines(int count, int blankEvery = 0)
{
    QStringList all;
    for (int i = 1; i <= count; ++i)
        all.append(blankEvery && i % blankEvery == 0 ? QString() : QStringLiteral("line %1").arg(i));
    return all.join(QLatin1Char('\n'));
}

} // namespace

class TestLicenseSections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Passages hold every character once, in order: joined by line breaks they are
    // the text, whatever it holds.
    void passagesAreTheTextCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("one line") << QStringLiteral("MIT") << 1;
        QTest::newRow("trailing line break") << QStringLiteral("a\nb\n") << 1;
        QTest::newRow("21 lines") << lines(21) << 1;
        QTest::newRow("no empty line: cut at the maximum") << lines(100) << 3;
        QTest::newRow("paragraphs") << lines(100, 5) << 7;
        QTest::newRow("form feed pages") << QString(lines(13) + QStringLiteral("\n\f\n") + lines(13) + QStringLiteral("\n\f\nEnd\n"))
                                         << 3;
        QTest::newRow("ends on a cut") << QString(lines(11) + QStringLiteral("\n\n")) << 2;
        QTest::newRow("non-ASCII") << QStringLiteral("Copyright © Lukáš Lalinský\n文字\tTab\r\n") << 1;
    }
    void passagesAreTheTextCut()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        const QStringList passages = LicenseSections::passages(text);
        QCOMPARE(passages.join(QLatin1Char('\n')), text);
        QCOMPARE(passages.size(), count);
        for (const QString &passage : passages)
            QVERIFY(passage.count(QLatin1Char('\n')) < LicenseSections::kMaximumLines);
    }

    void rowsFollowTheRecords()
    {
        LicenseSections model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString longText = lines(100, 5);
        model.setLicenses({QVariant::fromValue(License{QStringLiteral("Qt 6"), longText}),
                           QVariantMap{{QStringLiteral("libraryName"), QStringLiteral("zlib")},
                                       {QStringLiteral("text"), QString()}},
                           QVariant::fromValue(License{QStringLiteral("TagLib"), QStringLiteral("LGPL")})});
        QCOMPARE(model.recordCount(), 3);
        QCOMPARE(model.rowCount(), 7 + 1 + 1);

        QStringList names;
        QString first;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const int record = index.data(LicenseSections::RecordIndexRole).toInt();
            const bool isFirst = index.data(LicenseSections::IsFirstRole).toBool();
            QCOMPARE(isFirst, row == 0 || row == 7 || row == 8);
            QCOMPARE(index.data(LicenseSections::IsLastRole).toBool(), row == 6 || row == 7 || row == 8);
            if (isFirst)
                names.append(index.data(LicenseSections::LibraryNameRole).toString());
            if (record == 0)
                first += (row ? QStringLiteral("\n") : QString()) + index.data(LicenseSections::TextRole).toString();
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Qt 6"), QStringLiteral("zlib"), QStringLiteral("TagLib")}));
        QCOMPARE(first, longText);

        // Replaced as a whole, reported as rows that go and come.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setLicenses({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.count(), 0);
    }
};

SONVALE_TEST_MAIN(TestLicenseSections, QGuiApplication)

#include "tst_license_sections.moc"
