#include "app/ui/SonvaleApp.h"
#include "common/TestSandbox.h"
#include "platform/Bundle.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

QString text(const char *key)
{
    return Bundle::main().localizedString(QString::fromLatin1(key));
}

struct Node
{
    QAccessible::Role role;
    QString name;
    QRect rect;
};

// What a screen reader can reach from the window: every node the tree leads to that
// is not hidden, as the desktop's accessibility bus would show it.
void collectShowing(QAccessibleInterface *iface, QList<Node> &out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 80)
        return;
    if (!iface->state().invisible)
        out.append({iface->role(), iface->text(QAccessible::Name), iface->rect()});
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i)
        collectShowing(iface->child(i), out, depth + 1);
}

QList<Node> showing(QQuickWindow *window)
{
    QList<Node> nodes;
    collectShowing(QAccessible::queryAccessibleInterface(window), nodes);
    return nodes;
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
        QVERIFY(m_app->load());
        m_window = qobject_cast<QQuickWindow *>(m_app->engine()->rootObjects().first());
        QVERIFY(m_window);
        m_window->resize(430, 932);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(m_app->firstFrameShown());
        // The root view: the item above the Files stack that presents the sheet.
        m_root = m_window->findChild<QQuickItem *>(QStringLiteral("filesStack"));
        while (m_root && !m_root->property("isNowPlayingSheetPresented").isValid())
            m_root = m_root->parentItem();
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
        const QString onMyDevice = text("Shared.OnMyDevice");
        const QString bar = text("NowPlaying.OpenSheet");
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
        QVERIFY(has(nodes, QAccessible::Dialog, text("ViewTitle.NowPlaying")));
        const Node *close = find(nodes, QAccessible::Button, text("Shared.Close"));
        QVERIFY(close);
        QVERIFY(close->rect.width() >= 44 && close->rect.height() >= 44);
        const Node *grabber = find(nodes, QAccessible::Button, text("Shared.SheetGrabber"));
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
        const QString onMyDevice = text("Shared.OnMyDevice");
        auto *more = m_window->findChild<QObject *>(QStringLiteral("moreButton"));
        QVERIFY(more);
        QVERIFY(QMetaObject::invokeMethod(more, "clicked"));
        QObject *sheet = nullptr;
        QTRY_VERIFY((sheet = m_window->findChild<QObject *>(QStringLiteral("moreSheet"))));
        QTRY_VERIFY(sheet->property("opened").toBool());

        QList<Node> nodes = showing(m_window);
        QVERIFY(!has(nodes, QAccessible::Button, onMyDevice));
        QVERIFY(!has(nodes, QAccessible::Button, text("NowPlaying.OpenSheet")));
        QVERIFY(has(nodes, QAccessible::Button, text("Shared.Close")));
        const Node *grabber = find(nodes, QAccessible::Button, text("Shared.SheetGrabber"));
        QVERIFY(grabber);
        QVERIFY(grabber->rect.height() >= 44);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("shown").toBool());
        QVERIFY(has(showing(m_window), QAccessible::Button, onMyDevice));
    }
};

SONVALE_TEST_MAIN(TestSheetAccessibility, QGuiApplication)
#include "tst_sheet_accessibility.moc"
