import QtQuick
import QtTest
import Sonvale

// The seek slider by pointer and by touch: it writes what it is dragged to, says when
// the drag starts and ends, and its labels follow.
Item {
    id: top
    width: 400
    height: 100

    Component {
        id: sliderComponent
        MusicProgressSlider {
            id: slider
            width: 400
            property var written: []
            property var reports: []
            value: 50
            from: 0
            to: 200
            onMoved: value => written.push(value)
            onEditingChanged: editing => reports.push(editing)
        }
    }

    Component {
        id: timeLabel
        TimeLabel { font.pixelSize: 12; font.bold: true }
    }
    FontMetrics { id: metrics }

    // The time labels keep their width while the time runs, also in a font whose
    // figures are proportional.
    TestCase {
        name: "TimeLabel"
        when: windowShown

        // An installed font whose "1" is narrower than its "0" (such as Cantarell).
        function proportionalFamily() {
            for (const family of Qt.fontFamilies()) {
                metrics.font = Qt.font({ family: family, pixelSize: 12, bold: true })
                if (metrics.advanceWidth("1") < metrics.advanceWidth("0"))
                    return family
            }
            return ""
        }
        function test_digitsTakeOneWidth_data() {
            return [
                { tag: "the system's font", proportional: false },
                { tag: "proportional figures", proportional: true },
            ]
        }
        function test_digitsTakeOneWidth(data) {
            const label = createTemporaryObject(timeLabel, top, { text: "00:00" })
            if (data.proportional) {
                const family = proportionalFamily()
                if (family === "")
                    skip("no font with proportional figures is installed")
                label.font.family = family
                // As plain text, the time would change its width.
                metrics.font = label.font
                verify(metrics.advanceWidth("11:11") < metrics.advanceWidth("00:00"))
            }
            const width = label.implicitWidth
            verify(width > 0)
            for (const text of ["11:11", "01:47", "88:88", "10:00"]) {
                label.text = text
                compare(label.implicitWidth, width, text)
            }
            label.text = "-11:11"
            const remaining = label.implicitWidth
            label.text = "-08:59"
            compare(label.implicitWidth, remaining)
            compare(label.Accessible.name, "-08:59")
        }
    }

    TestCase {
        name: "SeekSlider"
        when: windowShown

        function label(slider, name) { return findChild(slider, name).text }

        function test_dragThenRelease_data() {
            return [
                { tag: "mouse", touch: false },
                { tag: "touch", touch: true },
            ]
        }
        function test_dragThenRelease(data) {
            const slider = createTemporaryObject(sliderComponent, top)
            compare(label(slider, "elapsedLabel"), "00:50")
            compare(label(slider, "remainingLabel"), "-02:30")
            const y = slider.height / 2
            // A quarter of the width to the right, starting anywhere.
            if (data.touch) {
                const touch = touchEvent(slider)
                touch.press(0, slider, 300, y).commit()
                for (let i = 1; i <= 5; ++i)
                    touch.move(0, slider, 300 + 20 * i, y).commit()
                verify(slider.isActive)
                compare(slider.reports, [true])
                touch.release(0, slider, 400, y).commit()
            } else {
                mousePress(slider, 300, y)
                for (let i = 1; i <= 5; ++i)
                    mouseMove(slider, 300 + 20 * i, y)
                verify(slider.isActive)
                compare(slider.reports, [true])
                slider.value = 10 // the player's time, arriving meanwhile
                compare(label(slider, "elapsedLabel"), "01:40")
                mouseRelease(slider, 400, y)
            }
            verify(!slider.isActive)
            compare(slider.reports, [true, false])
            compare(slider.written[slider.written.length - 1], 100)
            compare(label(slider, "elapsedLabel"), "01:40")
        }

        function test_aTapReportsStartAndEnd() {
            const slider = createTemporaryObject(sliderComponent, top)
            mouseClick(slider, 10, slider.height / 2)
            compare(slider.reports, [true, false])
            compare(slider.written[slider.written.length - 1], 50)
        }

        function test_anEmptyRange() {
            const slider = createTemporaryObject(sliderComponent, top, { value: 0, to: 0 })
            compare(label(slider, "elapsedLabel"), "00:00")
            compare(label(slider, "remainingLabel"), "-00:00")
            mouseDrag(slider, 100, slider.height / 2, 100, 0)
            for (const v of slider.written)
                compare(v, 0)
        }

        function test_keyboardSteps() {
            const slider = createTemporaryObject(sliderComponent, top)
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(slider.written[slider.written.length - 1], 60)
            compare(slider.reports, [true, false])
        }
    }
}
