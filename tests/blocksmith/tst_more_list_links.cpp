#include "common/TestSandbox.h"
#include "managers/NavigationPath.h"
#include "model/ViewPath.h"

#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

// Stands in for the system browser: records what the program asks to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// The More list's two rows as the application uses them: a tap on the repository row
// opens the address, a tap on the attributions row appends the value to the real path.
class TestMoreListLinks : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_view;
    std::unique_ptr<QQuickItem> m_list;
    UrlCatcher m_catcher;
    NavigationPath m_path;

    QQuickItem *row(const char *name) const
    {
        return m_list->findChild<QQuickItem *>(QLatin1String(name));
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData("import Blocksmith\nMoreList { width: 390; height: 600; githubRepoName: \"veldrass/Sonvale\" }",
                          QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("MoreListLinks.qml"))));
        m_list.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_list, qPrintable(component.errorString()));
        m_list->setProperty("attributionsViewPath", QVariant::fromValue(ViewPath::moreAttributions()));
        m_list->setProperty("navigationPath", QVariant::fromValue<QObject *>(&m_path));
        m_view = std::make_unique<QQuickWindow>();
        m_view->resize(390, 600);
        m_list->setParentItem(m_view->contentItem());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_list.reset();
        m_view.reset();
    }

    void repositoryRowOpensTheAddress()
    {
        tap(row("repositoryRow"));
        QCOMPARE(m_catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://github.com/veldrass/Sonvale"))});
        QCOMPARE(m_path.count(), 0);
    }

    void attributionsRowAppendsOneValue()
    {
        tap(row("attributionsRow"));
        QCOMPARE(m_path.values(), QList<ViewPath>{ViewPath::moreAttributions()});
        // The same value again on a second tap: the path may hold it twice.
        tap(row("attributionsRow"));
        QCOMPARE(m_path.count(), 2);
        QCOMPARE(m_catcher.opened.size(), 1);
    }
};

SONVALE_TEST_MAIN(TestMoreListLinks, QGuiApplication)

#include "tst_more_list_links.moc"
