#pragma once

#include "Blocksmith/NavigatorBase.h"
#include "platform/UserDefaults.h"

#include <QList>
#include <QString>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <unordered_map>

// A tab enumeration describes itself by specialising TabTypeTraits:
//   template <> struct TabTypeTraits<MyTab> {
//       static QList<MyTab> allCases();   // every tab, in declaration order
//       static MyTab defaultTab();        // selected when no valid tab is stored
//   };
// Its raw value is the enumerator's integer value.
template <typename Tab>
struct TabTypeTraits;

// A destination enumeration lists its values by specialising ViewPathTraits with
// `static QList<Path> allCases();`.
template <typename Path>
struct ViewPathTraits;

template <typename Tab>
concept TabTypeProtocol = std::is_enum_v<Tab> && std::is_integral_v<std::underlying_type_t<Tab>>
    && requires {
           { TabTypeTraits<Tab>::allCases() } -> std::convertible_to<QList<Tab>>;
           { TabTypeTraits<Tab>::defaultTab() } -> std::same_as<Tab>;
       };

template <typename Path>
concept ViewPathProtocol = std::is_enum_v<Path> && requires {
    { ViewPathTraits<Path>::allCases() } -> std::convertible_to<QList<Path>>;
};

template <TabTypeProtocol Tab>
int tabRawValue(Tab tab)
{
    return static_cast<int>(tab);
}

// The tab with that raw value; none when no tab has it.
template <TabTypeProtocol Tab>
std::optional<Tab> tabFromRawValue(int rawValue)
{
    for (Tab tab : TabTypeTraits<Tab>::allCases()) {
        if (tabRawValue(tab) == rawValue)
            return tab;
    }
    return std::nullopt;
}

// The navigation state of an interface of several tabs, each with a stack of its own:
// the selected tab, the one selected before, and one path per tab. The selected tab is
// kept under "Navigator.SelectedTab" only when the owner calls saveSelectedTab().
// Everything runs on the caller's thread.
template <TabTypeProtocol Tab, ViewPathProtocol Path>
class Navigator : public NavigatorBase
{
public:
    using PathList = QList<Path>;
    using TabPaths = std::unordered_map<Tab, PathList>;

    explicit Navigator(QObject *parent = nullptr)
        : NavigatorBase(parent)
        , m_defaults(UserDefaults::standard())
        , m_selectedTabKey(QStringLiteral("Navigator.SelectedTab"))
    {
        // A missing entry, or one that holds no number, reads as 0.
        const int stored = m_defaults.intValue(m_selectedTabKey, 0);
        const Tab tab = tabFromRawValue<Tab>(stored).value_or(TabTypeTraits<Tab>::defaultTab());
        m_selectedTab = tab;
        m_previouslySelectedTab = tab;
        for (Tab each : TabTypeTraits<Tab>::allCases())
            m_tabPaths[each] = PathList();
    }

    UserDefaults &defaults() const { return m_defaults; }
    const QString &selectedTabKey() const { return m_selectedTabKey; }

    Tab selectedTab() const { return m_selectedTab; }
    // Stores nothing: the next start sees the tab of the last saveSelectedTab().
    virtual void setSelectedTab(Tab tab)
    {
        Q_EMIT objectWillChange();
        m_selectedTab = tab;
        Q_EMIT selectedTabChanged();
    }

    Tab previouslySelectedTab() const { return m_previouslySelectedTab; }
    virtual void setPreviouslySelectedTab(Tab tab)
    {
        Q_EMIT objectWillChange();
        m_previouslySelectedTab = tab;
        Q_EMIT previouslySelectedTabChanged();
    }

    const TabPaths &tabPaths() const { return m_tabPaths; }
    virtual void setTabPaths(TabPaths paths)
    {
        modifyTabPaths([&paths](TabPaths &current) { current = std::move(paths); });
    }
    // Changes the paths in place; announced as one change, also when nothing changes.
    virtual void modifyTabPaths(const std::function<void(TabPaths &)> &change)
    {
        Q_EMIT objectWillChange();
        change(m_tabPaths);
        Q_EMIT tabPathsChanged();
    }

    // The tab's path: its entry, or an empty list when it has none.
    PathList path(Tab tab) const
    {
        const auto it = m_tabPaths.find(tab);
        return it == m_tabPaths.end() ? PathList() : it->second;
    }
    PathList operator[](Tab tab) const { return path(tab); }
    // Stores the list as the tab's entry, making the entry when there was none.
    virtual void setPath(Tab tab, PathList list)
    {
        modifyTabPaths([&](TabPaths &paths) { paths[tab] = std::move(list); });
    }
    virtual void modifyPath(Tab tab, const std::function<void(PathList &)> &change)
    {
        PathList list = path(tab);
        change(list);
        setPath(tab, std::move(list));
    }

    // Empties the tab's path; a tab without an entry stays without one.
    virtual void popToRoot(Tab tab)
    {
        modifyTabPaths([tab](TabPaths &paths) {
            if (const auto it = paths.find(tab); it != paths.end())
                it->second = PathList(); // gives up the storage too
        });
    }

    // Appends the value to the tab's path; for a tab without an entry it is dropped.
    virtual void push(const Path &value, Tab tab)
    {
        modifyTabPaths([&](TabPaths &paths) {
            if (const auto it = paths.find(tab); it != paths.end())
                it->second.append(value);
        });
    }

    // Stores the selected tab's raw value and writes the defaults out at once.
    virtual void saveSelectedTab()
    {
        m_defaults.setValue(m_selectedTabKey, tabRawValue(m_selectedTab));
        m_defaults.synchronize();
    }

private:
    UserDefaults &m_defaults;
    const QString m_selectedTabKey;
    Tab m_selectedTab;
    Tab m_previouslySelectedTab;
    TabPaths m_tabPaths;
};
