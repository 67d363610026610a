#include "common/TestSandbox.h"
#include "managers/DocumentPickerCoordinator.h"
#include "platform/PosixFiles.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

class TestDocumentPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pickHandsOnTheFirstItemInPlace()
    {
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({QStringLiteral("public.folder")});
        QVERIFY(picker.picksFolder());
        QSignalSpy spy(&picker, &DocumentPickerCoordinator::documentPicked);
        picker.didPickDocuments({QUrl::fromLocalFile(QStringLiteral("/music/My #1 Album")),
                                 QUrl::fromLocalFile(QStringLiteral("/music/other"))});
        QCOMPARE(spy.count(), 1);
        // The item itself, by its plain path: "#" is part of the name, not a fragment.
        QCOMPARE(spy.first().first().toString(), QStringLiteral("/music/My #1 Album"));
    }

    // A file URL carries a name's bytes percent-encoded; those that are not UTF-8 reach
    // the app as themselves.
    void pickHandsOnTheNamesExactBytes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("native");
        QTest::newRow("Latin-1 folder") << "file:///music/caf%E9" << QByteArray("/music/caf\xe9");
        QTest::newRow("UTF-8 file") << "file:///music/caf%C3%A9.mp3" << QByteArray("/music/caf\xc3\xa9.mp3");
        QTest::newRow("escapes in the name") << "file:///m/100%2541%20%23%3F.png" << QByteArray("/m/100%41 #?.png");
        QTest::newRow("an undecodable byte among others") << "file:///m/%FF%C3%A9%80" << QByteArray("/m/\xff\xc3\xa9\x80");
    }
    void pickHandsOnTheNamesExactBytes()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, native);
        DocumentPickerCoordinator picker;
        QSignalSpy spy(&picker, &DocumentPickerCoordinator::documentPicked);
        picker.didPickDocuments({QUrl(url)});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(PosixFiles::nativePath(spy.first().first().toString()), native);
    }

    void emptyPickCallsNothing()
    {
        DocumentPickerCoordinator picker;
        QSignalSpy spy(&picker, &DocumentPickerCoordinator::documentPicked);
        picker.didPickDocuments({});
        QCOMPARE(spy.count(), 0);
    }

    void contentTypesAreFixedOnceShown()
    {
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({QStringLiteral("public.audio")});
        QVERIFY(!picker.picksFolder());
        QVERIFY(picker.nameFilters().first().contains(QStringLiteral("*.[mM][pP]3")));
        picker.freeze();
        picker.setAllowedUTIs({QStringLiteral("public.image")});
        QCOMPARE(picker.allowedUTIs(), QStringList{QStringLiteral("public.audio")});
    }

    // Names on disk come in any letter case; the image picker offers every format the
    // image decoder reads.
    void filtersMatchAnyLetterCase_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        const QString audio = QStringLiteral("public.audio"), image = QStringLiteral("public.image");
        QTest::newRow("mp3") << audio << "a.mp3" << true;
        QTest::newRow("Mp3") << audio << "a.Mp3" << true;
        QTest::newRow("M4A") << audio << "a.M4A" << true;
        QTest::newRow("audio is not text") << audio << "a.txt" << false;
        QTest::newRow("mp3 inside the name") << audio << "a.mp3.txt" << false;
        QTest::newRow("JPG") << image << "b.JPG" << true;
        QTest::newRow("jPeG") << image << "b.jPeG" << true;
        QTest::newRow("gif") << image << "c.gif" << true;
        QTest::newRow("Bmp") << image << "c.Bmp" << true;
        QTest::newRow("WEBP") << image << "c.WEBP" << true;
        QTest::newRow("heic") << image << "c.heic" << true;
        QTest::newRow("heif") << image << "c.HEIF" << true;
        QTest::newRow("tiff") << image << "c.TiFf" << true;
        QTest::newRow("image is not audio") << image << "c.mp3" << false;
    }
    void filtersMatchAnyLetterCase()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(bool, offered);
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({type});
        const QString filter = picker.nameFilters().value(0);
        const QStringList patterns = filter.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' '));
        bool matched = false;
        for (const QString &pattern : patterns) {
            // Matched the way dialogs match: letter case counts.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
            matched = matched || re.match(name).hasMatch();
        }
        QCOMPARE(matched, offered);
    }
};

SONVALE_TEST_MAIN(TestDocumentPicker, QCoreApplication)
#include "tst_document_picker.moc"
