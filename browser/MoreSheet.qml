import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The More sheet as the Files screen presents it: over the whole window, resting at a
// medium or a large height, with a drag indicator. Dragging its top (the indicator or
// the bar of the screen shown) moves it between the two heights and, far enough down,
// closes it; from any of its screens. A tap outside it closes it too, and Escape once
// its stack is back at the list.
Item {
    id: root
    objectName: "moreSheet"

    // Shown while true; the presenter binds its flag here.
    property bool presented: false
    // The sheet closed by itself or by the user; the presenter sets its flag false.
    signal dismissed()

    enum Detent { Medium, Large }
    property alias detent: sheet.detent
    readonly property alias opened: sheet.opened
    readonly property alias shown: sheet.visible
    readonly property alias sheetHeight: sheet.height
    readonly property alias largeHeight: sheet.largeHeight
    readonly property alias content: sheet.content
    readonly property alias grabber: sheet.grabber
    readonly property alias popup: sheet

    onPresentedChanged: presented ? sheet.open() : sheet.close()
    Component.onCompleted: if (presented) sheet.open()

    Popup {
        id: sheet

        property int detent: MoreSheet.Detent.Medium
        readonly property real largeHeight: Math.max(0, (parent ? parent.height : 0) - 44)
        readonly property real mediumHeight: Math.round((parent ? parent.height : 0) / 2)
        readonly property real restingHeight: detent === MoreSheet.Detent.Large ? largeHeight : mediumHeight
        // Downwards from the resting height while the top is dragged; negative grows it.
        property real dragOffset: 0
        // 1 while it slides in or out, 0 when shown.
        property real slide: 0
        readonly property alias content: loader.item
        readonly property alias grabber: grabber

        parent: Overlay.overlay
        modal: true
        dim: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        focus: true
        x: 0
        width: parent ? parent.width : 0
        height: Math.min(largeHeight, Math.max(0, restingHeight - dragOffset))
        y: (parent ? parent.height : 0) - height + slide * height

        // Set while the sheet's top is dragged (SheetDragHandler).
        property bool dragging: false

        Behavior on height {
            enabled: !sheet.dragging
            NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
        }
        enter: Transition { NumberAnimation { property: "slide"; from: 1; to: 0; duration: 220; easing.type: Easing.OutCubic } }
        exit: Transition { NumberAnimation { property: "slide"; from: 0; to: 1; duration: 180; easing.type: Easing.InCubic } }

        background: Rectangle {
            color: KitStyle.groupedBackground
            radius: 12
            // Square corners at the bottom edge.
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.radius
                color: parent.color
            }
        }

        onAboutToShow: {
            detent = MoreSheet.Detent.Medium
            dragOffset = 0
        }
        onClosed: {
            if (root.presented)
                root.dismissed()
        }

        // Where a released drag leaves the sheet: closed past half the medium height or
        // after a quick flick down, else at the nearer of the two heights.
        function settle(offset, velocity) {
            const height = restingHeight - offset
            dragOffset = 0
            if (height < mediumHeight / 2 || (velocity > 1500 && offset > 0)) {
                close()
                return
            }
            if (velocity < -1500)
                detent = MoreSheet.Detent.Large
            else if (velocity > 1500)
                detent = MoreSheet.Detent.Medium
            else
                detent = Math.abs(height - largeHeight) < Math.abs(height - mediumHeight)
                         ? MoreSheet.Detent.Large : MoreSheet.Detent.Medium
        }

        // The popup's own item is the dialog a screen reader meets; it is named after the
        // screen shown (a popup takes no accessible name of its own in this Qt).
        readonly property string accessibleName: loader.item && loader.item.title !== undefined ? loader.item.title : ""
        Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => sheet.accessibleName)

        contentItem: Item {

            // Made afresh for every showing: the sheet's screens come back from the More
            // path, and the prompt watches the setting only while the sheet is shown.
            Loader {
                id: loader
                anchors { fill: parent; topMargin: 14 }
                active: sheet.visible
                focus: true
                sourceComponent: MoreView {
                    sheetItem: sheet
                    onCloseRequested: sheet.close()
                }
            }

            // The drag indicator; for a screen reader, a button that switches the height.
            AbstractButton {
                id: grabber
                objectName: "sheetGrabber"
                anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
                width: 64
                // A finger's height to tap; the indicator drawn in it stays small.
                height: KitStyle.minimumTouchSize
                enabled: !(loader.item && loader.item.isCovered)
                Accessible.name: Kit.localizedString("Shared.SheetGrabber")
                // This Qt does not click a button on a screen reader's press by itself.
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: sheet.detent = sheet.detent === MoreSheet.Detent.Large ? MoreSheet.Detent.Medium
                                                                                   : MoreSheet.Detent.Large
                SheetDragHandler { sheetItem: sheet }
                contentItem: Item {
                    Rectangle {
                        anchors { top: parent.top; topMargin: 5; horizontalCenter: parent.horizontalCenter }
                        width: 36
                        height: 5
                        radius: 2.5
                        color: KitStyle.separator
                    }
                }
            }
        }
    }
}
