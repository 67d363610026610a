import QtQuick

// Moves a sheet by its top: follows the pointer while it drags, and on release lets
// the sheet settle at a height or close (the sheet's dragOffset and settle()).
DragHandler {
    id: handler

    property var sheetItem: null

    target: null
    xAxis.enabled: false
    onActiveChanged: {
        if (!sheetItem)
            return
        sheetItem.dragging = active
        if (!active)
            sheetItem.settle(sheetItem.dragOffset, centroid.velocity.y)
    }
    onCentroidChanged: {
        if (active && sheetItem)
            sheetItem.dragOffset = centroid.scenePosition.y - centroid.scenePressPosition.y
    }
}
