import QtQuick
import Blocksmith as Kit

// A centred hint: a large system symbol above a short localised text, both in the
// secondary colour. `image` names the symbol, `text` is a localisation key.
Kit.HintOverlay {
    Accessible.role: Accessible.StaticText
    Accessible.name: textLabel.text
}
