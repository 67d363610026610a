#include "common/TestSandbox.h"
#include "managers/DocumentPickerCoordinator.h"
#include "platform/PictureLibrary.h"
#include "platform/SystemFilePicker.h"
#include "platform/qt/PortalFilePicker.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// One filter as the portal got it: its label and its patterns.
using Filters = QList<QPair<QString, QStringList>>;

Filters readFilters(const QVariant &value)
{
    Filters filters;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString label;
        QStringList patterns;
        argument.beginStructure();
        argument >> label;
        argument.beginArray();
        while (!argument.atEnd()) {
            uint kind = 1;
            QString pattern;
            argument.beginStructure();
            argument >> kind >> pattern;
            argument.endStructure();
            if (kind == 0)
                patterns << pattern;
        }
        argument.endArray();
        argument.endStructure();
        filters.append({label, patterns});
    }
    argument.endArray();
    return filters;
}

} // namespace

// A Request object of the fake portal: records that the caller closed it.
class FakeRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    bool closed = false;

public Q_SLOTS:
    void Close() { closed = true; }
};

// The desktop portal's file chooser as a test drives it, on a connection of its own:
// it records each OpenFile call and answers when the test says so.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    struct Call {
        QString parentWindow;
        QString title;
        QVariantMap options;
        QString handle;
        FakeRequest *request = nullptr;
    };

    explicit FakePortal(const QDBusConnection &bus) : m_bus(bus) {}
    QList<Call> calls;

    void respond(uint response, const QStringList &uris)
    {
        QDBusMessage signal = QDBusMessage::createSignal(calls.last().handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        signal << response << QVariantMap{{QStringLiteral("uris"), uris}};
        QVERIFY(m_bus.send(signal));
    }

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        Call call{parentWindow, title, options, {}, new FakeRequest};
        call.request->setParent(this);
        call.handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/')
                      + options.value(QStringLiteral("handle_token")).toString();
        m_bus.registerObject(call.handle, call.request, QDBusConnection::ExportAllSlots);
        calls.append(call);
        return QDBusObjectPath(call.handle);
    }

private:
    QDBusConnection m_bus;
};

// The desktop's own picker through the portal, against a fake portal on the test's
// private session bus: what the portal is asked, and that its answer reaches the
// one who showed the picker as the app's own picker's would.
class TestPortalFilePicker : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePortal> m_portal;
    QDBusConnection m_bus{QString()};

    void startPortal()
    {
        m_portal = std::make_unique<FakePortal>(m_bus);
        QVERIFY(m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(),
                                     QDBusConnection::ExportAllSlots));
        QVERIFY(m_bus.registerService(kPortal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // Not already there: the bus is this test's own.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortal));
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        QVERIFY(m_bus.isConnected());
        PortalFilePicker::install();
    }
    void cleanup()
    {
        m_bus.unregisterService(kPortal);
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"), QDBusConnection::UnregisterTree);
        if (m_portal) {
            for (const FakePortal::Call &call : std::as_const(m_portal->calls))
                m_bus.unregisterObject(call.handle);
        }
        m_portal.reset();
    }
    void cleanupTestCase()
    {
        SystemFilePicker::install(nullptr);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    // The folder picker asks for one folder, at home; the folder chosen reaches the
    // caller by its plain path ("#" is part of a name).
    void folderPickAsksForOneFolderAndHandsItOn()
    {
        startPortal();
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({QStringLiteral("public.folder")});
        QSignalSpy picked(&picker, &DocumentPickerCoordinator::documentPicked);
        QSignalSpy closed(&picker, &DocumentPickerCoordinator::systemPickerClosed);
        QSignalSpy own(&picker, &DocumentPickerCoordinator::ownPickerNeeded);
        picker.present(QStringLiteral("Choose a Folder"), QStringLiteral("Open"));
        QTRY_COMPARE(m_portal->calls.size(), 1);
        const FakePortal::Call call = m_portal->calls.first();
        QCOMPARE(call.title, QStringLiteral("Choose a Folder"));
        QCOMPARE(call.options.value(QStringLiteral("directory")).toBool(), true);
        QCOMPARE(call.options.value(QStringLiteral("multiple")).toBool(), false);
        QCOMPARE(call.options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Open"));
        QCOMPARE(call.options.value(QStringLiteral("current_folder")).toByteArray(), QFile::encodeName(QDir::homePath()) + '\0');
        QVERIFY(!call.options.contains(QStringLiteral("filters")));
        QCOMPARE(picked.count(), 0);

        m_portal->respond(0, {QStringLiteral("file:///music/My%20%231%20Album")});
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().first().toString(), QStringLiteral("/music/My #1 Album"));
        QCOMPARE(own.count(), 0);
    }

    // Choose from Pictures: images only, in any letter case, at the Pictures folder
    // (made when missing); a cancel or a dialog closed otherwise hands on nothing.
    void picturePickOffersImagesAtPictures_data()
    {
        QTest::addColumn<uint>("response");
        QTest::newRow("cancelled") << 1u;
        QTest::newRow("closed otherwise") << 2u;
    }
    void picturePickOffersImagesAtPictures()
    {
        QFETCH(uint, response);
        startPortal();
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({QStringLiteral("public.image")});
        picker.setStartsAtPictures(true);
        QSignalSpy picked(&picker, &DocumentPickerCoordinator::documentPicked);
        QSignalSpy closed(&picker, &DocumentPickerCoordinator::systemPickerClosed);
        picker.present(QStringLiteral("Choose a Picture"), QStringLiteral("Open"));
        QTRY_COMPARE(m_portal->calls.size(), 1);
        const QVariantMap options = m_portal->calls.first().options;
        QCOMPARE(options.value(QStringLiteral("directory")).toBool(), false);
        QCOMPARE(options.value(QStringLiteral("current_folder")).toByteArray(), QFile::encodeName(PictureLibrary::folder()) + '\0');
        QVERIFY(QFileInfo(PictureLibrary::folder()).isDir());
        const Filters filters = readFilters(options.value(QStringLiteral("filters")));
        QCOMPARE(filters.size(), 1);
        QCOMPARE(filters.first().first, QStringLiteral("Images"));
        QVERIFY(filters.first().second.contains(QStringLiteral("*.[pP][nN][gG]")));
        QVERIFY(filters.first().second.contains(QStringLiteral("*.[jJ][pP][gG]")));
        QVERIFY(!filters.first().second.contains(QStringLiteral("*.[mM][pP]3")));

        m_portal->respond(response, {});
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(picked.count(), 0);
    }

    // A session without the portal, or whose portal has no file chooser: the caller
    // is told to show its own picker, and nothing else happens.
    void withoutAFileChooserTheOwnPickerIsNeeded_data()
    {
        QTest::addColumn<bool>("portalRuns");
        QTest::newRow("no portal") << false;
        QTest::newRow("a portal without a file chooser") << true;
    }
    void withoutAFileChooserTheOwnPickerIsNeeded()
    {
        QFETCH(bool, portalRuns);
        if (portalRuns) {
            QVERIFY(m_bus.registerService(kPortal));
        } else if (QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(kPortal)) {
            QSKIP("This machine's session bus starts a desktop portal of its own");
        }
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({QStringLiteral("public.image")});
        QSignalSpy own(&picker, &DocumentPickerCoordinator::ownPickerNeeded);
        QSignalSpy closed(&picker, &DocumentPickerCoordinator::systemPickerClosed);
        picker.present(QStringLiteral("Choose an Image File"), QStringLiteral("Open"));
        QCOMPARE(own.count(), 0); // never from inside the call
        QTRY_COMPARE(own.count(), 1);
        QCOMPARE(closed.count(), 0);
    }

    // A picker shown twice while the portal's dialog is open asks once; the one who
    // asked going away closes the portal's dialog.
    void theDialogGoesWithItsCaller()
    {
        startPortal();
        auto picker = std::make_unique<DocumentPickerCoordinator>();
        picker->setAllowedUTIs({QStringLiteral("public.folder")});
        picker->present(QStringLiteral("Choose a Folder"), QStringLiteral("Open"));
        picker->present(QStringLiteral("Choose a Folder"), QStringLiteral("Open"));
        QTRY_COMPARE(m_portal->calls.size(), 1);
        QTest::qWait(0);
        QCOMPARE(m_portal->calls.size(), 1);
        FakeRequest *request = m_portal->calls.first().request;
        QVERIFY(!request->closed);
        picker.reset();
        QTRY_VERIFY(request->closed);
    }
};

SONVALE_TEST_MAIN(TestPortalFilePicker, QGuiApplication)
#include "tst_portal_file_picker.moc"
