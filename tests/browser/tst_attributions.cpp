#include "browser/Attributions.h"
#include "common/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Component
{
    QString name;
    QStringList packages;
};

// What the program links and ships, in the order the screen lists it, and the Debian
// packages whose copyright files carry each one's licence.
const QList<Component> kComponents = {
    {QStringLiteral("Qt 6"), {QStringLiteral("libqt6core6"), QStringLiteral("libqt6qml6"), QStringLiteral("libqt6multimedia6"),
                              QStringLiteral("libqt6svg6"), QStringLiteral("qt6-image-formats-plugins"),
                              QStringLiteral("qml6-module-qt5compat-graphicaleffects"),
                              QStringLiteral("libqt6pdf6")}},
    {QStringLiteral("TagLib"), {QStringLiteral("libtag1v5")}},
    {QStringLiteral("libzip"), {QStringLiteral("libzip4")}},
    {QStringLiteral("zlib"), {QStringLiteral("zlib1g")}},
    {QStringLiteral("nlohmann/json"), {QStringLiteral("nlohmann-json3-dev")}},
    {QStringLiteral("Tesseract"), {QStringLiteral("libtesseract5")}},
    {QStringLiteral("Leptonica"), {QStringLiteral("liblept5")}},
    {QStringLiteral("ZBar"), {QStringLiteral("libzbar0")}},
    {QStringLiteral("libheif"), {QStringLiteral("libheif1")}},
    {QStringLiteral("libde265"), {QStringLiteral("libde265-0")}},
    {QStringLiteral("dav1d"), {QStringLiteral("libdav1d6")}},
    {QStringLiteral("libaom"), {QStringLiteral("libaom3")}},
    {QStringLiteral("x265"), {QStringLiteral("libx265-199")}},
};

const QString kCommonLicenses = QStringLiteral("/usr/share/common-licenses");

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString script()
{
    return QStringLiteral(SONVALE_SOURCE_DIR "/scripts/attributions.py");
}

// The common licences a copyright file refers to instead of quoting them.
QStringList referencedLicences(const QString &copyright)
{
    QStringList names;
    static const QRegularExpression reference(QStringLiteral("/usr/share/common-licenses/([A-Za-z0-9][A-Za-z0-9.+_-]*)"));
    for (auto it = reference.globalMatch(copyright); it.hasNext();) {
        QString name = it.next().captured(1);
        while (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

struct Run
{
    int exitCode = -1;
    QString errors;
    QList<Attributions::Record> records;
};

// The build's generator on another packages folder.
Run generate(const QString &docRoot, const QString &licensesRoot, const QString &out)
{
    QProcess process;
    process.start(QStringLiteral("python3"), {script(), QStringLiteral("--out"), out, QStringLiteral("--doc-root"), docRoot,
                                              QStringLiteral("--licenses-root"), licensesRoot});
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    QFile file(out);
    if (file.open(QIODevice::ReadOnly))
        run.records = Attributions::parse(file.readAll());
    return run;
}

} // namespace

class TestAttributions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesInOrder()
    {
        QStringList names;
        for (const auto &record : Attributions::records())
            names.append(record.libraryName);
        QStringList expected;
        for (const auto &component : kComponents)
            expected.append(component.name);
        QCOMPARE(names, expected);
        QCOMPARE(Attributions::licenses().size(), expected.size());
        QCOMPARE(Attributions::licenses().first().toMap().value(QStringLiteral("libraryName")).toString(), expected.first());
    }

    // Each record holds its packages' copyright files and every common licence they
    // name, each verbatim, and nothing else but the headings of those licences.
    void textsAreWhatThePackagesShip_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < kComponents.size(); ++i)
            QTest::newRow(qPrintable(kComponents.at(i).name)) << i;
    }
    void textsAreWhatThePackagesShip()
    {
        QFETCH(int, index);
        const Component &component = kComponents.at(index);
        QVERIFY(index < Attributions::records().size());
        QString rest = Attributions::records().at(index).text;
        QVERIFY(!rest.trimmed().isEmpty());

        QStringList parts;
        QStringList licences;
        for (const QString &package : component.packages) {
            const QString copyright = readText(QStringLiteral("/usr/share/doc/%1/copyright").arg(package));
            QVERIFY2(!copyright.isEmpty(), qPrintable(package));
            if (!parts.contains(copyright))
                parts.append(copyright);
            for (const QString &licence : referencedLicences(copyright)) {
                if (!licences.contains(licence))
                    licences.append(licence);
            }
        }
        QVERIFY(rest.startsWith(parts.first()));
        for (const QString &licence : licences) {
            const QString text = readText(kCommonLicenses + QLatin1Char('/') + licence);
            QVERIFY2(!text.isEmpty(), qPrintable(licence));
            parts.append(text);
            QVERIFY2(rest.contains(kCommonLicenses + QLatin1Char('/') + licence + QStringLiteral("\n\n") + text), qPrintable(licence));
        }
        for (const QString &part : std::as_const(parts)) {
            const qsizetype at = rest.indexOf(part);
            QVERIFY2(at >= 0, qPrintable(part.left(200)));
            rest.remove(at, part.size());
        }
        for (const QString &licence : std::as_const(licences))
            rest.remove(kCommonLicenses + QLatin1Char('/') + licence);
        QCOMPARE(rest.trimmed(), QString());
    }

    void missingCopyrightFileFailsNamingTheComponent()
    {
        QTemporaryDir docs;
        for (const auto &component : kComponents) {
            for (const QString &package : component.packages) {
                if (package != QLatin1String("libzbar0"))
                    writeText(docs.filePath(package + QStringLiteral("/copyright")), QStringLiteral("Plain notice\n"));
            }
        }
        const Run run = generate(docs.path(), kCommonLicenses, docs.filePath(QStringLiteral("out/licenses.json")));
        QVERIFY(run.exitCode > 0);
        QVERIFY2(run.errors.contains(QLatin1String("ZBar")), qPrintable(run.errors));
        QVERIFY(run.errors.contains(docs.filePath(QStringLiteral("libzbar0/copyright"))));
        QVERIFY(!QFile::exists(docs.filePath(QStringLiteral("out/licenses.json"))));
    }

    void missingCommonLicenceFailsNamingTheComponent()
    {
        QTemporaryDir docs;
        QTemporaryDir licenses;
        for (const auto &component : kComponents) {
            for (const QString &package : component.packages)
                writeText(docs.filePath(package + QStringLiteral("/copyright")),
                          package == QLatin1String("libzip4")
                              ? QStringLiteral("See /usr/share/common-licenses/GPL-3.\n") : QStringLiteral("Plain notice\n"));
        }
        const Run run = generate(docs.path(), licenses.path(), docs.filePath(QStringLiteral("licenses.json")));
        QVERIFY(run.exitCode > 0);
        QVERIFY2(run.errors.contains(QLatin1String("libzip")), qPrintable(run.errors));
        QVERIFY(run.errors.contains(QLatin1String("GPL-3")));
    }

    // Non-ASCII names and the form feeds between the pages of a licence come through
    // as they are, as does a Latin-1 file.
    void textsKeepEveryCharacter()
    {
        QTemporaryDir docs;
        QTemporaryDir licenses;
        const QString notice = QStringLiteral("Copyright © 2002 Lukáš Lalinský, 文字\n"
                                              "On Debian systems see /usr/share/common-licenses/LGPL-2.1.\n");
        const QString licence = QStringLiteral("Preamble\n\f\nTERMS AND CONDITIONS\n\f\nEnd\n");
        for (const auto &component : kComponents) {
            for (const QString &package : component.packages)
                writeText(docs.filePath(package + QStringLiteral("/copyright")),
                          package == QLatin1String("libtag1v5") ? notice : QStringLiteral("Plain notice\n"));
        }
        {
            QFile latin1(docs.filePath(QStringLiteral("zlib1g/copyright")));
            QVERIFY(latin1.open(QIODevice::WriteOnly | QIODevice::Truncate));
            latin1.write("Jean-lou Dupont \xe9t\xe9\n");
        }
        writeText(licenses.filePath(QStringLiteral("LGPL-2.1")), licence);
        const Run run = generate(docs.path(), licenses.path(), docs.filePath(QStringLiteral("licenses.json")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.records.size(), kComponents.size());
        const QString tag = run.records.at(1).text;
        QCOMPARE(run.records.at(1).libraryName, QStringLiteral("TagLib"));
        QVERIFY(tag.startsWith(notice));
        QVERIFY(tag.contains(licence));
        QCOMPARE(tag.count(QLatin1Char('\f')), 2);
        QCOMPARE(run.records.at(3).text, QStringLiteral("Jean-lou Dupont été\n"));
    }
};

SONVALE_TEST_MAIN(TestAttributions, QCoreApplication)

#include "tst_attributions.moc"
