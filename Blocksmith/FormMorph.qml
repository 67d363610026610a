import QtQuick
import Blocksmith

// The morph of one loading form: its identified parts move from the frames the form
// before it released, while its other parts fade in (revealOpacity).
QtObject {
    id: root

    // 0 at the start of a morph, 1 when done or when there is none.
    property real progress: 1
    // Identifier -> { from, to, uniform } of the parts being morphed.
    property var frames: ({})
    // Identifiers hidden at once because the next form carries them on.
    property var hidden: ({})
    // The opacity of everything that is not morphed: the fade in and out.
    property real revealOpacity: 1
    property int duration: 250

    readonly property NumberAnimation morphAnimation: NumberAnimation {
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: root.duration
        easing.type: Easing.OutBack
        easing.overshoot: 0.6
    }
    readonly property NumberAnimation revealAnimation: NumberAnimation {
        target: root
        property: "revealOpacity"
        duration: root.duration
        easing.type: Easing.OutCubic
    }
    property var revealDone: null
    readonly property Connections revealConnection: Connections {
        target: root.revealAnimation
        function onFinished() {
            const done = root.revealDone
            root.revealDone = null
            if (done)
                done()
        }
    }

    function fadeIn() {
        root.revealOpacity = 0
        root.revealAnimation.to = 1
        root.revealAnimation.restart()
    }
    function fadeOut(done) {
        root.revealDone = done
        root.revealAnimation.from = root.revealOpacity
        root.revealAnimation.to = 0
        root.revealAnimation.restart()
    }

    // released: identifier -> scene rect; parts: identifier -> item. Returns the
    // identifiers that morph.
    function begin(released, parts) {
        const morphed = {}
        const matched = []
        for (const identifier in parts) {
            const item = parts[identifier]
            if (!item || !item.visible || released[identifier] === undefined)
                continue
            morphed[identifier] = {
                from: released[identifier],
                to: item.mapToItem(null, 0, 0, item.width, item.height),
                uniform: identifier !== "LoadingWindow"
            }
            matched.push(identifier)
        }
        root.frames = morphed
        if (matched.length > 0) {
            root.progress = 0
            root.morphAnimation.restart()
        }
        return matched
    }

    function hide(identifiers) {
        const set = {}
        for (const identifier of identifiers)
            set[identifier] = true
        root.hidden = set
    }

    function opacityOf(identifier) {
        if (root.hidden[identifier])
            return 0
        return root.frames[identifier] !== undefined ? 1 : root.revealOpacity
    }

    function transformOf(identifier) {
        const frame = root.frames[identifier]
        if (frame === undefined || root.progress >= 1)
            return Qt.matrix4x4()
        return Kit.morphTransform(frame.from, frame.to, root.progress, frame.uniform)
    }
}
