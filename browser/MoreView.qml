import QtQuick
import Blocksmith
import Sonvale

// The More sheet's content: its own navigation stack on NavigationManager.moreTabPath
// with the kit's More list at its root (the repository row and the attributions row),
// the close button on that root screen only, and the move-to-cloud prompt.
Item {
    id: root

    readonly property alias screen: screen
    readonly property alias stack: stack
    readonly property alias closeButton: closeButton
    readonly property alias prompt: prompt
    readonly property string title: stack.currentItem && stack.currentItem.title !== undefined ? stack.currentItem.title : ""
    // The prompt stands over the sheet: nothing beneath it can be used, by a screen
    // reader either.
    readonly property bool isCovered: screen.isPendingMoveToiCloudPrompt

    // The sheet that shows this view; its top is dragged by the stack's bar.
    property var sheetItem: null

    // The close button was tapped.
    signal closeRequested()

    MoreScreen {
        id: screen
        onCloseRequested: root.closeRequested()
    }

    NavigationStack {
        id: stack
        objectName: "moreStack"
        anchors.fill: parent
        enabled: !root.isCovered
        navigationPath: NavigationManager.moreTabPath
        destination: function (value) { return Destinations.moreDestination(value) }
        rootComponent: Component {
            MoreList {
                objectName: "moreList"
                githubRepoName: screen.githubRepoName
                attributionsViewPath: ViewPaths.moreAttributions()
                navigationPath: NavigationManager.moreTabPath
            }
        }
    }

    SheetDragHandler {
        parent: stack.toolBar
        sheetItem: root.sheetItem
    }

    // In the bar's trailing place, over the stack's bar, while the list is shown.
    CloseButton {
        id: closeButton
        objectName: "moreCloseButton"
        anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: (52 - height) / 2 }
        visible: stack.depth === 1
        enabled: !root.isCovered
        action: function () { screen.close() }
    }

    MoreMoveToCloudView {
        id: prompt
        presented: screen.isPendingMoveToiCloudPrompt
        onCloseAndTurnOffFileSync: screen.closeAndTurnOffFileSync()
        onMoveFilesManually: screen.moveFilesManually()
        onMoveFilesToCloud: screen.moveFilesToCloud()
    }
}
