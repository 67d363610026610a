#include "common/TestSandbox.h"
#include "managers/DocumentPickerCoordinator.h"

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
        QVERIFY(picker.nameFilters().first().contains(QStringLiteral("*.mp3")));
        picker.freeze();
        picker.setAllowedUTIs({QStringLiteral("public.image")});
        QCOMPARE(picker.allowedUTIs(), QStringList{QStringLiteral("public.audio")});
    }
};

SONVALE_TEST_MAIN(TestDocumentPicker, QCoreApplication)
#include "tst_document_picker.moc"
