import QtQuick
import Qt5Compat.GraphicalEffects

// ListAppIconRow's rounded corners, where shaders draw them. A file of its own, so
// that the effects' module (8 MB) is loaded only where it is used.
OpacityMask {
    maskSource: Rectangle { width: 60; height: 60; radius: 14 }
}
