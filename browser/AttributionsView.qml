import QtQuick
import Blocksmith
import Sonvale

// The licences of the components the program ships, on the More sheet's stack.
LicensesView {
    property var viewPath
    licenses: Attributions.licenses
}
