import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred picture of what lies under the now-playing strip.
FastBlur {
    property alias sourceItem: source.sourceItem
    property alias sourceRect: source.sourceRect

    radius: 32
    source: ShaderEffectSource {
        id: source
        visible: false
    }
}
