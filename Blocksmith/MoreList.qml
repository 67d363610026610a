import QtQuick
import QtQuick.Layouts
import Blocksmith

// The More screen's list: the caller's own sections, then the kit's section with the
// link to the source repository and, when an attributions value is given, the row that
// opens the attributions screen. Its texts and images are the kit bundle's.
Item {
    id: root

    // Repository path on the hosting service: account name, "/", repository name.
    property string githubRepoName
    // Appended to `navigationPath` by the attributions row; undefined or null: no row.
    property var attributionsViewPath: undefined
    // The enclosing stack's path: any object with append(value), such as a NavigationPath.
    property var navigationPath: null
    property bool showsAttributions: false
    // The caller's sections, shown before the kit's, in the order given.
    default property alias sections: callerSections.data

    // The navigation title.
    readonly property string title: Kit.moduleBundle.localizedString("ViewTitle.More")
    readonly property alias rows: rows
    readonly property alias callerSectionsColumn: callerSections
    readonly property alias kitSection: kitSection
    readonly property alias repositoryRow: repositoryRow
    readonly property alias attributionsRow: attributionsRow

    MoreListRows {
        id: rows
        githubRepoName: root.githubRepoName
        attributionsViewPath: root.attributionsViewPath
    }

    Rectangle {
        anchors.fill: parent
        color: KitStyle.groupedBackground
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: parent.width
            topPadding: 16
            bottomPadding: 24
            spacing: 24

            Column {
                id: callerSections
                width: parent.width
                spacing: 24
                visible: children.length > 0
            }

            InsetSection {
                id: kitSection
                width: parent.width
                visible: rows.rows.length > 0

                KitListRowButton {
                    id: repositoryRow
                    objectName: "repositoryRow"
                    visible: rows.showsRepositoryRow
                    showsSeparator: rows.showsAttributionsRow
                    onClicked: Qt.openUrlExternally(rows.repositoryUrl)
                    Accessible.name: Kit.moduleBundle.localizedString("More.GitHub")
                    Accessible.description: root.githubRepoName

                    contentItem: RowLayout {
                        spacing: 8
                        ListRow {
                            objectName: "repositoryListRow"
                            image: "ListIcon.GitHub"
                            title: "More.GitHub"
                            subtitle: root.githubRepoName
                            includeSpacer: true
                            bundle: Kit.moduleBundle
                        }
                        KitSymbol {
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                            name: "safari"
                            tint: KitStyle.primary
                            opacity: 0.5
                        }
                    }
                }

                KitListRowButton {
                    id: attributionsRow
                    objectName: "attributionsRow"
                    visible: rows.showsAttributionsRow
                    Accessible.name: Kit.moduleBundle.localizedString("More.Attributions")
                    onClicked: {
                        if (root.navigationPath && rows.showsAttributionsRow)
                            root.navigationPath.append(root.attributionsViewPath)
                    }

                    contentItem: RowLayout {
                        spacing: 8
                        ListRow {
                            objectName: "attributionsListRow"
                            image: "ListIcon.Attributions"
                            title: "More.Attributions"
                            includeSpacer: false
                            bundle: Kit.moduleBundle
                        }
                        Item { Layout.fillWidth: true }
                        // A navigation link's disclosure mark.
                        KitSymbol {
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            name: "chevron.right"
                            tint: KitStyle.secondary
                        }
                    }
                }
            }
        }
    }
}
