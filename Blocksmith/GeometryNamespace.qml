import QtQuick
import Blocksmith

// A namespace in which the parts of the loading overlays are identified by name. A
// form that is removed releases the frames of its parts here; the form that replaces
// it takes them and morphs its own parts of the same names from there.
QtObject {
    id: root

    // Identifier -> scene rectangle of the part, as released by the form removed last.
    property var releasedFrames: ({})

    // parts: identifier -> item (or null for a part the form does not show).
    function release(parts) {
        const frames = {}
        for (const identifier in parts) {
            const item = parts[identifier]
            if (item && item.visible && item.width > 0 && item.height > 0)
                frames[identifier] = item.mapToItem(null, 0, 0, item.width, item.height)
        }
        root.releasedFrames = frames
    }

    function take() {
        const frames = root.releasedFrames
        root.releasedFrames = ({})
        return frames
    }
}
