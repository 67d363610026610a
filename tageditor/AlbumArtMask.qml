import QtQuick
import Qt5Compat.GraphicalEffects

// The album-art tile's rounded corners, where shaders draw them (AlbumArtTile.qml).
// A file of its own, so that the effects' module (8 MB) is loaded only where used.
OpacityMask {
}
