import QtQuick
import QtTest
import Sonvale

// The strip's backdrop without shader effects: a picture of a layer, upright, at the
// picture's size, and following what lies beneath it.
Item {
    id: top
    width: 120
    height: 100

    Component {
        id: sceneComponent
        Item {
            property alias upper: upper
            property alias effectSource: beneath
            width: 100
            height: 100
            Item {
                id: content
                width: 100
                height: 40
                Rectangle { id: upper; width: 100; height: 20; color: "red" }
                Rectangle { y: 20; width: 100; height: 20; color: "blue" }
            }
            ShaderEffectSource {
                id: beneath
                visible: false
                width: 100
                height: 40
                sourceItem: content
                textureMirroring: ShaderEffectSource.NoMirroring
            }
            LayerPicture {
                y: 50
                width: 100
                height: 40
                source: beneath
            }
        }
    }

    TestCase {
        name: "LayerPicture"
        when: windowShown

        function colourAt(image, x, y) {
            const pixel = image.pixel(x, y)
            return pixel.r > 0.8 && pixel.g < 0.2 && pixel.b < 0.2 ? "red"
                 : pixel.b > 0.8 && pixel.r < 0.2 && pixel.g < 0.2 ? "blue"
                 : pixel.g > 0.8 && pixel.r < 0.2 && pixel.b < 0.2 ? "lime" : pixel.toString()
        }

        function test_showsTheLayerUprightAndFollowsIt_data() {
            return [
                { tag: "at its size", textureSize: Qt.size(0, 0) },
                // The backdrop's way: a small layer drawn back over the whole picture.
                { tag: "smaller", textureSize: Qt.size(25, 10) },
            ]
        }
        function test_showsTheLayerUprightAndFollowsIt(data) {
            const scene = createTemporaryObject(sceneComponent, top)
            scene.effectSource.textureSize = data.textureSize
            waitForRendering(scene)
            let image = grabImage(scene)
            compare(colourAt(image, 50, 53), "red")
            compare(colourAt(image, 50, 87), "blue")

            scene.upper.color = "lime"
            waitForRendering(scene)
            image = grabImage(scene)
            compare(colourAt(image, 50, 53), "lime")
            compare(colourAt(image, 50, 87), "blue")
        }
    }
}
