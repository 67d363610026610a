#include "Blocksmith/Navigator.h"
#include "common/TestSandbox.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

enum class Tab { files = 0, playlists = 1, more = 2 };
enum class Route { folder, settings, about };
// A tab set without a tab of raw value 0.
enum class SparseTab { first = 1, second = 2, third = 5 };

} // namespace

template <>
struct TabTypeTraits<Tab>
{
    static QList<Tab> allCases() { return {Tab::files, Tab::playlists, Tab::more}; }
    static Tab defaultTab() { return Tab::playlists; }
};
template <>
struct TabTypeTraits<SparseTab>
{
    static QList<SparseTab> allCases() { return {SparseTab::first, SparseTab::second, SparseTab::third}; }
    static SparseTab defaultTab() { return SparseTab::third; }
};
template <>
struct ViewPathTraits<Route>
{
    static QList<Route> allCases() { return {Route::folder, Route::settings, Route::about}; }
};

static_assert(TabTypeProtocol<Tab> && ViewPathProtocol<Route>);
static_assert(!TabTypeProtocol<int> && !TabTypeProtocol<Route>); // no traits, no tab type

class TestNavigator : public QObject
{
    Q_OBJECT

    static const QString &key()
    {
        static const QString k = QStringLiteral("Navigator.SelectedTab");
        return k;
    }

private Q_SLOTS:
    void init() { UserDefaults::standard().remove(key()); }

    void startsFromTheStoredTab_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("sparseTab");
        QTest::newRow("nothing stored: raw 0, or the default") << QVariant() << 0 << 5;
        QTest::newRow("a saved tab") << QVariant(2) << 2 << 2;
        QTest::newRow("no tab has that value") << QVariant(7) << 1 << 5;
        QTest::newRow("negative") << QVariant(-1) << 1 << 5;
        QTest::newRow("not a number reads as 0") << QVariant(QStringLiteral("files")) << 0 << 5;
    }
    void startsFromTheStoredTab()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, tab);
        QFETCH(int, sparseTab);
        if (stored.isValid())
            UserDefaults::standard().setValue(key(), stored);

        Navigator<Tab, Route> navigator;
        QCOMPARE(int(navigator.selectedTab()), tab);
        QCOMPARE(int(navigator.previouslySelectedTab()), tab);
        QCOMPARE(navigator.selectedTabKey(), key());

        Navigator<SparseTab, Route> sparse;
        QCOMPARE(int(sparse.selectedTab()), sparseTab);
        QCOMPARE(int(sparse.previouslySelectedTab()), sparseTab);
    }

    void newNavigatorHasAnEmptyPathPerTab()
    {
        Navigator<Tab, Route> navigator;
        QCOMPARE(navigator.tabPaths().size(), size_t(3));
        for (Tab tab : TabTypeTraits<Tab>::allCases()) {
            QVERIFY(navigator.tabPaths().count(tab));
            QVERIFY(navigator[tab].isEmpty());
        }
    }

    void savedTabIsWhatTheNextStartSees()
    {
        {
            Navigator<Tab, Route> navigator;
            navigator.setSelectedTab(Tab::more);
            navigator.saveSelectedTab();
            QCOMPARE(UserDefaults::standard().intValue(key(), -1), 2);
            // Selecting alone stores nothing.
            navigator.setSelectedTab(Tab::files);
            QCOMPARE(UserDefaults::standard().intValue(key(), -1), 2);
        }
        Navigator<Tab, Route> next;
        QCOMPARE(next.selectedTab(), Tab::more);
        QCOMPARE(next.previouslySelectedTab(), Tab::more);
    }

    void pushAndPopToRootTouchOneTab()
    {
        Navigator<Tab, Route> navigator;
        navigator.push(Route::about, Tab::more);
        navigator.push(Route::folder, Tab::files);
        navigator.push(Route::settings, Tab::files);
        QCOMPARE(navigator.path(Tab::files), (QList<Route>{Route::folder, Route::settings}));

        navigator.popToRoot(Tab::files);
        QVERIFY(navigator.path(Tab::files).isEmpty());
        QVERIFY(navigator.tabPaths().count(Tab::files)); // the entry stays
        QCOMPARE(navigator.path(Tab::more), QList<Route>{Route::about});
        QVERIFY(navigator.path(Tab::playlists).isEmpty());
    }

    void tabWithoutEntry()
    {
        Navigator<Tab, Route> navigator;
        navigator.setTabPaths({{Tab::files, {Route::folder}}});
        QVERIFY(navigator.path(Tab::more).isEmpty());

        navigator.push(Route::about, Tab::more);
        navigator.popToRoot(Tab::more);
        QVERIFY(!navigator.tabPaths().count(Tab::more));
        QCOMPARE(navigator.path(Tab::files), QList<Route>{Route::folder});

        navigator.setPath(Tab::more, {Route::settings});
        QCOMPARE(navigator.path(Tab::more), QList<Route>{Route::settings});
        navigator.modifyPath(Tab::playlists, [](QList<Route> &path) { path.append(Route::about); });
        QCOMPARE(navigator.path(Tab::playlists), QList<Route>{Route::about});
    }

    void everyChangeIsAnnouncedBeforeItIsMade()
    {
        Navigator<Tab, Route> navigator;
        navigator.setTabPaths({{Tab::files, {}}});
        QList<int> seenLengths;
        QObject::connect(&navigator, &NavigatorBase::objectWillChange, &navigator,
                         [&] { seenLengths.append(int(navigator.path(Tab::files).size())); });
        QSignalSpy pathsChanged(&navigator, &NavigatorBase::tabPathsChanged);
        QSignalSpy tabChanged(&navigator, &NavigatorBase::selectedTabChanged);

        navigator.push(Route::folder, Tab::files);
        navigator.push(Route::folder, Tab::more);  // no entry: nothing changes, still announced
        navigator.popToRoot(Tab::more);
        navigator.popToRoot(Tab::files);
        navigator.setSelectedTab(Tab::more);

        // Announced before: the first push was heard while the path was still empty.
        QCOMPARE(seenLengths, (QList<int>{0, 1, 1, 1, 0}));
        QCOMPARE(pathsChanged.count(), 4);
        QCOMPARE(tabChanged.count(), 1);
    }
};

SONVALE_TEST_MAIN(TestNavigator, QCoreApplication)

#include "tst_navigator.moc"
