#include "browser/Attributions.h"
#include "common/TemporaryFolder.h"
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
    // The components in their order, then the licence texts.
    void namesInOrder()
    {
        QStringList names;
        for (const auto &record : Attributions::records())
            names.append(record.libraryName);
        QStringList expected;
        for (const auto &component : kComponents)
            expected.append(component.name);
        QVERIFY(names.size() > expected.size());
        QCOMPARE(names.mid(0, expected.size()), expected);
        for (const QString &name : names.mid(expected.size()))
            QVERIFY2(name.startsWith(QLatin1String("Licence: ")), qPrintable(name));
        QCOMPARE(Attributions::licenses().size(), names.size());
        QCOMPARE(Attributions::licenses().first().toMap().value(QStringLiteral("libraryName")).toString(), expected.first());
    }

    // Every component names its holders and licences, every licence it names has its
    // text on the screen, each distinct text stands once, and every common licence the
    // packages refer to is there verbatim.
    void everyLicenceNamedStandsOnce()
    {
        QHash<QString, QString> licenceTexts;
        QSet<QString> normalisedTexts;
        const QList<Attributions::Record> &records = Attributions::records();
        qsizetype lines = 0;
        for (const auto &record : records) {
            lines += record.text.count(QLatin1Char('\n')) + 1;
            if (!record.libraryName.startsWith(QLatin1String("Licence: ")))
                continue;
            licenceTexts.insert(record.libraryName.mid(9), record.text);
            const QString normalised = record.text.simplified();
            QVERIFY2(!normalisedTexts.contains(normalised), qPrintable(record.libraryName));
            normalisedTexts.insert(normalised);
        }
        // A person can find one component's licence without scrolling through a book.
        QVERIFY2(lines < 10000, qPrintable(QString::number(lines)));

        for (int i = 0; i < kComponents.size(); ++i) {
            const QString text = records.at(i).text;
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(kComponents.at(i).name));
            static const QRegularExpression licencesLine(QStringLiteral("^Licences: (.*) \\(each text under its name below\\)$"),
                                                         QRegularExpression::MultilineOption);
            const QRegularExpressionMatch match = licencesLine.match(text);
            bool namesLicences = false; // a free-form file that quotes its licence names none
            for (const QString &package : kComponents.at(i).packages) {
                const QString copyright = readText(QStringLiteral("/usr/share/doc/%1/copyright").arg(package));
                QVERIFY2(!copyright.isEmpty(), qPrintable(package));
                if (!copyright.startsWith(QLatin1String("Format:")))
                    QVERIFY2(text.contains(copyright), qPrintable(package)); // free form: shown whole
                else
                    QVERIFY2(text.startsWith(QLatin1String("Copyright:\n")), qPrintable(package));
                namesLicences = namesLicences || copyright.startsWith(QLatin1String("Format:"))
                    || !referencedLicences(copyright).isEmpty();
                for (const QString &licence : referencedLicences(copyright)) {
                    const QString full = licenceTexts.value(licence + QStringLiteral(" (full text)"));
                    QVERIFY2(full == kCommonLicenses + QLatin1Char('/') + licence + QStringLiteral("\n\n")
                                         + readText(kCommonLicenses + QLatin1Char('/') + licence),
                             qPrintable(licence));
                }
            }
            QCOMPARE(match.hasMatch(), namesLicences);
            for (const QString &title : match.hasMatch() ? match.captured(1).split(QStringLiteral(", ")) : QStringList{})
                QVERIFY2(licenceTexts.contains(title), qPrintable(kComponents.at(i).name + QLatin1String(": ") + title));
        }
    }

    // Holders and licences come from what is shipped: the packaging's and the tests'
    // paragraphs add nothing; a licence two components share stands once.
    void machineReadableFilesAreReadByParagraph()
    {
        TemporaryFolder docs;
        TemporaryFolder licenses;
        const QString copyright = QStringLiteral(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            "Upstream-Name: sample\n\n"
            "Files: *\n"
            "Copyright: 2001-2004, Ada Author <ada@example.org>\n"
            "           2010 Örjan Ström\n"
            "License: GPL-2+ or MIT\n\n"
            "Files: tests/* src/tests/*\n"
            "Copyright: 2019 Test Writer\n"
            "License: Apache-2.0\n\n"
            "Files: debian/*\n"
            "Copyright: 2020 Debian Packager\n"
            "License: GPL-2+\n\n"
            "License: GPL-2+\n"
            " This program is free software.\n"
            " .\n"
            " On Debian systems see /usr/share/common-licenses/GPL-2.\n\n"
            "License: MIT\n"
            " Permission is hereby granted.\n\n"
            "License: Apache-2.0\n"
            " See /usr/share/common-licenses/Apache-2.0.\n");
        for (const auto &component : kComponents) {
            for (const QString &package : component.packages)
                writeText(docs.filePath(package + QStringLiteral("/copyright")),
                          package == QLatin1String("libtag1v5") || package == QLatin1String("libzip4")
                              ? copyright : QStringLiteral("Plain notice\n"));
        }
        writeText(licenses.filePath(QStringLiteral("GPL-2")), QStringLiteral("GNU GENERAL PUBLIC LICENSE\nVersion 2\n"));
        const Run run = generate(docs.path(), licenses.path(), docs.filePath(QStringLiteral("licenses.json")));
        QCOMPARE(run.exitCode, 0);
        const QString tag = run.records.at(1).text;
        QCOMPARE(tag, QStringLiteral("Copyright:\nAda Author <ada@example.org>\nÖrjan Ström\n\n"
                                     "Licences: GPL-2+, MIT (each text under its name below)\n"));
        QCOMPARE(run.records.at(2).text, tag);
        QStringList titles;
        for (const auto &record : run.records.mid(kComponents.size()))
            titles.append(record.libraryName);
        QCOMPARE(titles, (QStringList{QStringLiteral("Licence: GPL-2 (full text)"), QStringLiteral("Licence: GPL-2+"),
                                      QStringLiteral("Licence: MIT")}));
        QCOMPARE(run.records.at(kComponents.size()).text,
                 QStringLiteral("/usr/share/common-licenses/GPL-2\n\nGNU GENERAL PUBLIC LICENSE\nVersion 2\n"));
        QCOMPARE(run.records.at(kComponents.size() + 1).text,
                 QStringLiteral("This program is free software.\n\nOn Debian systems see /usr/share/common-licenses/GPL-2.\n"));
    }

    void missingCopyrightFileFailsNamingTheComponent()
    {
        TemporaryFolder docs;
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
        TemporaryFolder docs;
        TemporaryFolder licenses;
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
        TemporaryFolder docs;
        TemporaryFolder licenses;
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
        QCOMPARE(run.records.size(), kComponents.size() + 1);
        const QString tag = run.records.at(1).text;
        QCOMPARE(run.records.at(1).libraryName, QStringLiteral("TagLib"));
        QVERIFY(tag.startsWith(notice));
        QVERIFY(tag.contains(QLatin1String("Licences: LGPL-2.1 (full text)")));
        QCOMPARE(run.records.last().libraryName, QStringLiteral("Licence: LGPL-2.1 (full text)"));
        QVERIFY(run.records.last().text.endsWith(licence));
        QCOMPARE(run.records.last().text.count(QLatin1Char('\f')), 2);
        QCOMPARE(run.records.at(3).text, QStringLiteral("Jean-lou Dupont été\n"));
    }
};

SONVALE_TEST_MAIN(TestAttributions, QCoreApplication)

#include "tst_attributions.moc"
