import QtQuick
import Qt5Compat.GraphicalEffects

// The strip backdrop's blur, where shaders draw it (StripBackdrop.qml).
FastBlur {
    radius: 32
}
