import QtQuick
import Qt5Compat.GraphicalEffects

// The artwork's soft shadow in the bar and the sheet, where shaders draw it. Made only
// there, from a file of its own: the software scene graph never shows it, yet making
// one compiles its shaders (15 MB that stay and 150 ms), and naming any of Qt's
// effects in a file loads their module (8 MB).
DropShadow {
    radius: 10
    samples: 21
    color: Qt.rgba(0, 0, 0, 0.1)
    cached: true
}
