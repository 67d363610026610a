#include "accessibility_helpers.h"
#include "app/ui/SonvaleApp.h"
#include "common/TestSandbox.h"
#include "managers/NavigationManager.h"
#include "managers/NavigationPath.h"
#include "model/ViewPath.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

using Node = AccessibleNode;

QList<Node> showing(QQuickWindow *window)
{
    return showingNodes(window);
}

bool has(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const Node &n) { return n.role == role && n.name == name; });
}

// The topmost of the nodes of that role and name (a sheet's own controls stand at its top).
const Node *find(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
{
    const Node *found = nullptr;
    for (const Node &n : nodes) {
        if (n.role == role && n.name == name && (!found || n.rect.y() < found->rect.y()))
            found = &n;
    }
    return found;
}

} // namespace

class TestSheetAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<SonvaleApp> m_app;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_root = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_app = std::make_unique<SonvaleApp>();
        QVERIFY((m_window = loadPhoneWindow(*m_app)));
        m_root = rootView(m_window);
        QVERIFY(m_root);
    }
    void cleanup()
    {
        // Whatever a failed test left open.
        m_root->setProperty("isNowPlayingSheetPresented", false);
        QObject *more = m_window->findChild<QObject *>(QStringLiteral("moreSheet"));
        if (more && more->property("shown").toBool())
            QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!m_window->findChild<QObject *>(QStringLiteral("nowPlayingSheet"))->property("visible").toBool());
        QTRY_VERIFY(!more || !more->property("shown").toBool());
    }
    void cleanupTestCase()
    {
        m_app.reset();
    }

    // The screens are there for a screen reader until the sheet opens, and then only
    // the sheet is: a dialog named after it, with its Close control and the grabber.
    void nowPlayingSheetHidesWhatIsBehindIt()
    {
        const QString onMyDevice = localized("Shared.OnMyDevice");
        const QString bar = localized("NowPlaying.OpenSheet");
        QList<Node> nodes = showing(m_window);
        QVERIFY(has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(has(nodes, QAccessible::Button, bar));

        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("nowPlayingSheet"));
        QVERIFY(sheet);
        m_root->setProperty("isNowPlayingSheetPresented", true);
        QTRY_VERIFY(sheet->property("opened").toBool());

        nodes = showing(m_window);
        QVERIFY(!has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(!has(nodes, QAccessible::Button, bar));
        QVERIFY(has(nodes, QAccessible::Dialog, localized("ViewTitle.NowPlaying")));
        const Node *close = find(nodes, QAccessible::Button, localized("Shared.Close"));
        QVERIFY(close);
        QVERIFY(close->rect.width() >= 44 && close->rect.height() >= 44);
        const Node *grabber = find(nodes, QAccessible::Button, localized("Shared.SheetGrabber"));
        QVERIFY(grabber);
        QVERIFY(grabber->rect.height() >= 44);
        // Nothing behind the sheet answers a point on the screen either.
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window);
        QAccessibleInterface *atTop = window->childAt(m_window->x() + 200, m_window->y() + 20);
        QVERIFY(!atTop || atTop->text(QAccessible::Name) != onMyDevice);

        m_root->setProperty("isNowPlayingSheetPresented", false);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        nodes = showing(m_window);
        QVERIFY(has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(has(nodes, QAccessible::Button, bar));
    }

    void moreSheetHidesWhatIsBehindIt()
    {
        const QString onMyDevice = localized("Shared.OnMyDevice");
        auto *more = m_window->findChild<QObject *>(QStringLiteral("moreButton"));
        QVERIFY(more);
        QVERIFY(QMetaObject::invokeMethod(more, "clicked"));
        QObject *sheet = nullptr;
        QTRY_VERIFY((sheet = m_window->findChild<QObject *>(QStringLiteral("moreSheet"))));
        QTRY_VERIFY(sheet->property("opened").toBool());

        QList<Node> nodes = showing(m_window);
        QVERIFY(!has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(!has(nodes, QAccessible::Button, localized("NowPlaying.OpenSheet")));
        QVERIFY(has(nodes, QAccessible::Button, localized("Shared.Close")));
        const Node *grabber = find(nodes, QAccessible::Button, localized("Shared.SheetGrabber"));
        QVERIFY(grabber);
        QVERIFY(grabber->rect.height() >= 44);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("shown").toBool());
        QVERIFY(has(showing(m_window), QAccessible::Button, onMyDevice));
    }

    // An alert is as modal for a screen reader as it is for a finger: while it shows,
    // only the alert can be reached.
    void anAlertHidesWhatIsBehindIt()
    {
        NavigationPath &files = *m_app->navigationManager()->filesTabPath();
        files.append(ViewPath::fileBrowser(std::nullopt, StorageLocation::local));
        const QString back = localized("Shared.Back");
        QTRY_VERIFY(has(showing(m_window), QAccessible::Button, back));
        auto *stack = m_window->findChild<QObject *>(QStringLiteral("filesStack"));
        QObject *screen = stack->property("currentItem").value<QObject *>()->property("screen").value<QObject *>();
        QObject *state = screen->property("state").value<QObject *>();
        state->setProperty("errorTitle", QStringLiteral("Alert.ExtractingZIP.Error.Title"));
        state->setProperty("errorText", QStringLiteral("The archive is damaged."));
        state->setProperty("isErrorAlertPresenting", true);
        auto *alert = m_window->findChild<QObject *>(QStringLiteral("extractionErrorAlert"));
        QTRY_VERIFY(alert->property("opened").toBool());

        QList<Node> nodes = showing(m_window);
        QVERIFY(!has(nodes, QAccessible::Button, back));
        QVERIFY(!has(nodes, QAccessible::Button, localized("NowPlaying.OpenSheet")));
        QVERIFY(has(nodes, QAccessible::Dialog, localized("Alert.ExtractingZIP.Error.Title")));
        QVERIFY(has(nodes, QAccessible::Button, localized("Shared.OK")));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!alert->property("visible").toBool());
        QVERIFY(!state->property("isErrorAlertPresenting").toBool());
        QTRY_VERIFY(has(showing(m_window), QAccessible::Button, back));
        files.truncate(0);
    }
};

SONVALE_TEST_MAIN(TestSheetAccessibility, QGuiApplication)
#include "tst_sheet_accessibility.moc"
