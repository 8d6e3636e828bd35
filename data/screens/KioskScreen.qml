// The layout shared by the customer screens of every language: one state per
// frame label, the screen variables as string properties, and the signal
// command(name, args) for what the customer does. A language file gives the
// texts (KioskTexts) and the font.
import QtQuick

Rectangle {
    id: root
    width: 1024
    height: 768
    color: "#f3f5f8"

    signal command(string name, string args)

    // The screen variables the kiosk reads and writes.
    property string accFieldvar: ""
    property string accNameFieldvar: ""
    property string depAmtFieldvar: ""
    property string refNoFieldvar: ""
    property string adjAmtvar: "0"
    property string realAdjAmtFieldvar: ""
    property string retAmtvar: "0"
    property string retAmtFieldvar: ""
    property string adjAmtFieldvar: ""
    property string realDepAmtFieldvar: ""
    property string chqRcvFieldvar: ""
    property string chqRejFieldvar: ""
    property string pANFieldvar: ""
    property string sAN1Fieldvar: ""
    property string sAN2Fieldvar: ""
    property string realAdjAmtvar: ""

    // Given by the language file.
    property string fontFamily: ""
    property string bankName: ""
    property string serviceName: ""
    property var texts: ({})
    property var words: ({})

    readonly property real u: Math.min(width / 1024, height / 768)
    readonly property var page: layouts[state] !== undefined ? layouts[state] : ({})
    readonly property var pageText: texts[state] !== undefined ? texts[state] : ({ title: "", message: "" })
    readonly property bool isEntry: page.entry !== undefined

    function propertyOf(variable) { return variable.charAt(0).toLowerCase() + variable.slice(1) }
    function valueOf(variable) { return root[propertyOf(variable)] }
    function setValue(variable, value) { root[propertyOf(variable)] = value }
    function word(key) { return words[key] !== undefined ? words[key] : key }

    // What the typed text becomes after a key, for each kind of entry.
    function typed(kind, old, key) {
        if (key === "clear")
            return kind === "reamount" ? "0" : ""
        if (key === "back") {
            var shorter = old.slice(0, -1)
            return (kind === "reamount" && shorter === "") ? "0" : shorter
        }
        if (kind === "account")
            return (/^[0-9]$/.test(key) && old.length < 19) ? old + key : old
        if (kind === "reference")
            return (/^[0-9]$/.test(key) && old.length < 16) ? old + key : old
        // amounts: at most 8 digits before the point and 2 after it
        old = old.replace(/,/g, "")
        var start = (old === "0" && key !== ".") ? "" : old
        var next = start + key
        return /^(0|[1-9][0-9]{0,7})(\.[0-9]{0,2})?$/.test(next) ? next : old
    }
    function entryValid(kind, text) {
        if (kind === "account" || kind === "reference")
            return text.length > 0
        var plain = text.replace(/,/g, "")
        return /^[0-9]+(\.[0-9]{1,2})?$/.test(plain) && parseFloat(plain) > 0
    }
    function pressKey(key) {
        var kind = page.entry
        var old = valueOf(page.field)
        var next = typed(kind, old, key)
        if (next !== old)
            setValue(page.field, next)
        command("KeyPad", key)
        if (kind === "reamount")
            command("ReenterAmt", next === "" ? "0" : next)
    }
    function press(button) {
        command(button.command, button.args)
    }
    function shownAmount(text) {
        if (text === "")
            return ""
        var parts = text.replace(/,/g, "").split(".")
        var digits = parts[0]
        var whole = ""
        while (digits.length > 3) {
            whole = "," + digits.slice(-3) + whole
            digits = digits.slice(0, -3)
        }
        whole = digits + whole
        return "THB " + whole + (parts.length > 1 ? "." + parts[1] : "")
    }

    state: "INIT_SCREEN"
    states: [
        State { name: "INIT_SCREEN" },
        State { name: "A01A" },
        State { name: "A01B" },
        State { name: "A02" },
        State { name: "A03" },
        State { name: "J01" },
        State { name: "J02" },
        State { name: "J03" },
        State { name: "J04" },
        State { name: "K01" },
        State { name: "K02" },
        State { name: "K03" },
        State { name: "C01" },
        State { name: "C02" },
        State { name: "K04" },
        State { name: "G02" },
        State { name: "G01" },
        State { name: "A05" },
        State { name: "I03" },
        State { name: "A06" },
        State { name: "A08" },
        State { name: "A07" },
        State { name: "A09" },
        State { name: "D01" },
        State { name: "E01" },
        State { name: "E02" },
        State { name: "E03" },
        State { name: "E04" },
        State { name: "E05" },
        State { name: "F01" },
        State { name: "A04" },
        State { name: "B01" },
        State { name: "B02" },
        State { name: "B03" },
        State { name: "B04" },
        State { name: "B05" },
        State { name: "B06" },
        State { name: "B07" },
        State { name: "B08" },
        State { name: "B11" },
        State { name: "B12" },
        State { name: "B09" },
        State { name: "B10" },
        State { name: "B14" },
        State { name: "I01" },
        State { name: "I02" },
        State { name: "H01" },
        State { name: "H02" },
        State { name: "H03" },
        State { name: "H04" },
        State { name: "A10" },
        State { name: "E06" },
        State { name: "E07" },
        State { name: "E08" },
        State { name: "E09" },
        State { name: "E10" },
        State { name: "E11" },
        State { name: "E12" },
        State { name: "E13" },
        State { name: "I04" },
        State { name: "A11" },
        State { name: "A12" },
        State { name: "A13" },
        State { name: "I05" },
        State { name: "M01" },
        State { name: "M02" },
        State { name: "M03" },
        State { name: "M04" },
        State { name: "M05" },
        State { name: "M06" },
        State { name: "M07" },
        State { name: "N01" },
        State { name: "N02" },
        State { name: "N03" },
        State { name: "N04" },
        State { name: "N05" },
        State { name: "N06" },
        State { name: "N07" }
    ]

    // What each screen offers. entry: a keypad that writes the variable
    // `field`; buttons: what each button sends (kind "choice" in the middle,
    // "confirm" and "cancel" at the bottom); show: variables shown as lines.
    readonly property var layouts: ({
        "A01A": { icon: "card" },
        "A01B": { buttons: [ { key: "start", command: "BeginTrans", args: "", kind: "choice" } ] },
        "J01": { buttons: [ { key: "english", command: "SelLanguage", args: "English", kind: "choice" },
                            { key: "chinese", command: "SelLanguage", args: "Chinese", kind: "choice" } ] },
        "J02": { entry: "account", field: "AccFieldvar", sta: "ENTERACC_STA" },
        "J03": { entry: "account", field: "AccFieldvar", sta: "NO_ACC_STA" },
        "J04": { entry: "account", field: "AccFieldvar", sta: "INVALID_ACC_STA" },
        "K01": { entry: "amount", field: "DepAmtFieldvar", sta: "ENTERAMT_STA",
                 show: [ { key: "account", field: "AccFieldvar" }, { key: "name", field: "AccNameFieldvar" } ] },
        "K02": { entry: "reference", field: "RefNoFieldvar", sta: "ENTERREF_STA" },
        "K03": { entry: "reamount", field: "AdjAmtvar", sta: "REENTERAMT_STA", clear: true,
                 show: [ { key: "amountEntered", field: "DepAmtFieldvar" } ] },
        "K04": { entry: "reference", field: "RefNoFieldvar", sta: "REENTERREF_STA" },
        "C01": { buttons: [ { key: "primaryAccount", field: "PANFieldvar", command: "AccSel", args: "PAN", kind: "choice" },
                            { key: "otherAccount", field: "SAN1Fieldvar", command: "AccSel", args: "SAN1", kind: "choice" },
                            { key: "otherAccount", field: "SAN2Fieldvar", command: "AccSel", args: "SAN2", kind: "choice" },
                            { key: "cancel", command: "Cancel", args: "SEL_DACC_STA", kind: "cancel" } ] },
        "C02": { buttons: [ { key: "cardAccount", field: "PANFieldvar", command: "AccSel", args: "CCAN", kind: "choice" },
                            { key: "otherAccount", field: "SAN1Fieldvar", command: "AccSel", args: "SAN1", kind: "choice" },
                            { key: "otherAccount", field: "SAN2Fieldvar", command: "AccSel", args: "SAN2", kind: "choice" },
                            { key: "cancel", command: "Cancel", args: "SEL_CACC_STA", kind: "cancel" } ] },
        "G02": { buttons: [ { key: "continue", command: "Confirm", args: "NEXTBUSSDT_STA", kind: "confirm" },
                            { key: "cancel", command: "Cancel", args: "NEXTBUSSDT_STA", kind: "cancel" } ] },
        "G01": { buttons: [ { key: "continue", command: "Confirm", args: "NOCAS_PRINT_STA", kind: "confirm" },
                            { key: "cancel", command: "Cancel", args: "NOCAS_PRINT_STA", kind: "cancel" } ] },
        "I03": { image: true },
        "A08": { image: true, show: [ { key: "received", field: "ChqRcvFieldvar" }, { key: "returned", field: "ChqRejFieldvar" } ] },
        "A07": { image: true, show: [ { key: "received", field: "ChqRcvFieldvar" }, { key: "returned", field: "ChqRejFieldvar" } ] },
        "A09": { show: [ { key: "received", field: "ChqRcvFieldvar" }, { key: "returned", field: "ChqRejFieldvar" } ] },
        "D01": { buttons: [ { key: "continue", command: "Confirm", args: "RETRY_EXCEED_STA", kind: "confirm" } ] },
        "E01": { buttons: [ { key: "receiptEnglish", command: "Print", args: "ENGIMAGE", kind: "choice" },
                            { key: "receiptChinese", command: "Print", args: "CHIIMAGE", kind: "choice" },
                            { key: "receiptNoImages", command: "Print", args: "NOIMAGE", kind: "choice" },
                            { key: "noReceipt", command: "Cancel", args: "TRANS_OK_PRINT_STA", kind: "cancel" } ] },
        "E02": { buttons: [ { key: "receiptImages", command: "Print", args: "IMAGE", kind: "choice" },
                            { key: "receiptNoImages", command: "Print", args: "NOIMAGE", kind: "choice" },
                            { key: "noReceipt", command: "Cancel", args: "TRANS_3P_PRINT_STA", kind: "cancel" } ] },
        "E03": { buttons: [ { key: "ok", command: "Cancel", args: "TRANS_NO_PRINT_STA", kind: "confirm" } ] },
        "H04": { buttons: [ { key: "continue", command: "Confirm", args: "RETRY_EXCEED_NOCHQ_STA", kind: "confirm" } ] },
        "E06": { buttons: [ { key: "printReceipt", command: "Print", args: "TRANS_XORDER_STA", kind: "confirm" },
                            { key: "noReceipt", command: "Cancel", args: "TRANS_XORDER_STA", kind: "cancel" } ] },
        "E07": { buttons: [ { key: "ok", command: "Cancel", args: "TRANS_XORDER_XPRN_STA", kind: "confirm" } ] },
        "E08": { buttons: [ { key: "printReceipt", command: "Print", args: "TRANS_TOUT_XTRY_STA", kind: "confirm" },
                            { key: "noReceipt", command: "Cancel", args: "TRANS_TOUT_XTRY_STA", kind: "cancel" } ] },
        "E09": { buttons: [ { key: "ok", command: "Cancel", args: "TRANS_TOUT_XTRY_XPRN_STA", kind: "confirm" } ] },
        "E10": { buttons: [ { key: "printReceipt", command: "Print", args: "TRANS_XOUTPUT_STA", kind: "confirm" },
                            { key: "noReceipt", command: "Cancel", args: "TRANS_XOUTPUT_STA", kind: "cancel" } ] },
        "E11": { buttons: [ { key: "ok", command: "Cancel", args: "TRANS_XOUTPUT_XPRN_STA", kind: "confirm" } ] },
        "E12": { buttons: [ { key: "printReceipt", command: "Print", args: "TRANS_XFEEDER_STA", kind: "confirm" },
                            { key: "noReceipt", command: "Cancel", args: "TRANS_XFEEDER_STA", kind: "cancel" } ] },
        "E13": { buttons: [ { key: "ok", command: "Cancel", args: "TRANS_XFEEDER_XPRN_STA", kind: "confirm" } ] },
        "A11": { buttons: [ { key: "yes", command: "Confirm", args: "RETRY_PROMPT_STA", kind: "confirm" },
                            { key: "noFinish", command: "Cancel", args: "RETRY_PROMPT_STA", kind: "cancel" } ] },
        "A12": { buttons: [ { key: "yes", command: "Confirm", args: "NEXT_TRANS_PROMPT_STA", kind: "confirm" },
                            { key: "no", command: "Cancel", args: "NEXT_TRANS_PROMPT_STA", kind: "cancel" } ] },
        "A13": { buttons: [ { key: "yes", command: "Confirm", args: "ADD_REF_PROMPT_STA", kind: "confirm" },
                            { key: "no", command: "Cancel", args: "ADD_REF_PROMPT_STA", kind: "cancel" } ] },
        "M01": { buttons: [ { key: "ok", command: "Cancel", args: "TRX_PROBLEM", kind: "confirm" } ] },
        "M02": { buttons: [ { key: "ok", command: "Cancel", args: "TRX_CARD_FEE_OVER", kind: "confirm" } ] },
        "M03": { buttons: [ { key: "ok", command: "Cancel", args: "TRX_HOT_CARD", kind: "confirm" } ] },
        "M04": { buttons: [ { key: "ok", command: "Cancel", args: "TRX_EXP_CARD", kind: "confirm" } ] },
        "M05": { buttons: [ { key: "ok", command: "Cancel", args: "TRX_IRR_ACC", kind: "confirm" } ] },
        "M06": { buttons: [ { key: "ok", command: "Cancel", args: "TRX_IRR_CARD", kind: "confirm" } ] },
        "M07": { buttons: [ { key: "ok", command: "Cancel", args: "TRX_EXCEED_LIMIT", kind: "confirm" } ] },
        "N01": { buttons: [ { key: "deposit", command: "SelPayment", args: "Deposit", kind: "choice" },
                            { key: "creditCard", command: "SelPayment", args: "CreditCard", kind: "choice" },
                            { key: "cancel", command: "Cancel", args: "SEL_PAYMENT_STA", kind: "cancel" } ] },
        "N02": { entry: "account", field: "AccFieldvar", sta: "ENTERCCNUM_STA" },
        "N03": { buttons: [ { key: "ok", command: "Cancel", args: "NO_CCNUM_STA", kind: "confirm" } ] },
        "N04": { entry: "account", field: "AccFieldvar", sta: "INVALID_CCNUM_STA" }
    })

    component BigButton: Rectangle {
        id: button
        property string label: ""
        property string kind: "choice"
        property bool active: true
        signal clicked()
        radius: 14 * root.u
        color: !active ? "#c3c9d2" : kind === "cancel" ? "#ffffff" : kind === "confirm" ? "#1d7a3a" : "#0b3d6e"
        border.color: kind === "cancel" ? "#9b1c1c" : "transparent"
        border.width: 3 * root.u
        Text {
            anchors.centerIn: parent
            width: parent.width - 28 * root.u
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: button.label
            color: button.kind === "cancel" ? "#9b1c1c" : "#ffffff"
            font.pixelSize: 30 * root.u
            font.bold: true
            font.family: root.fontFamily
        }
        MouseArea {
            anchors.fill: parent
            enabled: button.active
            onClicked: button.clicked()
        }
    }

    component InfoLine: Text {
        property string key: ""
        property string field: ""
        text: root.word(key) + ":  " + root.valueOf(field)
        visible: root.valueOf(field) !== ""
        color: "#1b2a3a"
        font.pixelSize: 30 * root.u
        font.family: root.fontFamily
    }

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 100 * root.u
        color: "#0b3d6e"
        Text {
            anchors { left: parent.left; leftMargin: 36 * root.u; verticalCenter: parent.verticalCenter }
            text: root.bankName
            color: "#ffffff"
            font.pixelSize: 46 * root.u
            font.bold: true
            font.family: root.fontFamily
        }
        Text {
            anchors { right: parent.right; rightMargin: 36 * root.u; verticalCenter: parent.verticalCenter }
            text: root.serviceName
            color: "#d4e3f3"
            font.pixelSize: 28 * root.u
            font.family: root.fontFamily
        }
    }
    Rectangle {
        id: accent
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        height: 8 * root.u
        color: "#f2b705"
    }

    Text {
        id: title
        anchors { top: accent.bottom; topMargin: (root.page.image ? 300 : 40) * root.u; horizontalCenter: parent.horizontalCenter }
        width: parent.width - 120 * root.u
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.pageText.title
        color: "#0b3d6e"
        font.pixelSize: 50 * root.u
        font.bold: true
        font.family: root.fontFamily
    }
    Text {
        id: message
        anchors { top: title.bottom; topMargin: 18 * root.u; horizontalCenter: parent.horizontalCenter }
        width: parent.width - 140 * root.u
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.pageText.message
        color: "#1b2a3a"
        font.pixelSize: 32 * root.u
        font.family: root.fontFamily
    }

    // The bank card, going into the reader, on the welcome screen.
    Item {
        visible: root.page.icon === "card"
        width: 300 * root.u
        height: 260 * root.u
        anchors { top: message.bottom; topMargin: 50 * root.u; horizontalCenter: parent.horizontalCenter }
        Rectangle {
            id: card
            width: 300 * root.u
            height: 190 * root.u
            radius: 18 * root.u
            color: "#1d5f9e"
            Rectangle { y: 34 * root.u; width: parent.width; height: 34 * root.u; color: "#0a2540" }
            Rectangle { x: 28 * root.u; y: 100 * root.u; width: 56 * root.u; height: 42 * root.u; radius: 6 * root.u; color: "#f2b705" }
            Text {
                anchors { right: parent.right; rightMargin: 22 * root.u; bottom: parent.bottom; bottomMargin: 16 * root.u }
                text: root.bankName
                color: "#ffffff"
                font.pixelSize: 24 * root.u
                font.bold: true
                font.family: root.fontFamily
            }
        }
        Text {
            anchors { top: card.bottom; topMargin: 4 * root.u; horizontalCenter: parent.horizontalCenter }
            text: "\u25BC"
            color: "#f2b705"
            font.pixelSize: 56 * root.u
        }
    }

    // Screens without a keypad: lines, choices in the middle, answers below.
    Column {
        id: lines
        visible: !root.isEntry
        anchors { top: message.bottom; topMargin: 24 * root.u; horizontalCenter: parent.horizontalCenter }
        spacing: 8 * root.u
        Repeater {
            model: root.isEntry || root.page.show === undefined ? [] : root.page.show
            delegate: InfoLine { key: modelData.key; field: modelData.field }
        }
    }
    Column {
        id: choices
        visible: !root.isEntry
        anchors { top: lines.bottom; topMargin: 30 * root.u; horizontalCenter: parent.horizontalCenter }
        spacing: 18 * root.u
        Repeater {
            model: (root.page.buttons || []).filter(function (b) {
                return b.kind === "choice" && (b.field === undefined || root.valueOf(b.field) !== "")
            })
            delegate: BigButton {
                width: 640 * root.u
                height: (modelData.field === undefined ? 88 : 110) * root.u
                kind: "choice"
                label: root.word(modelData.key) + (modelData.field === undefined ? "" : "\n" + root.valueOf(modelData.field))
                onClicked: root.press(modelData)
            }
        }
    }
    Row {
        id: answers
        visible: !root.isEntry
        anchors { bottom: parent.bottom; bottomMargin: 40 * root.u; horizontalCenter: parent.horizontalCenter }
        spacing: 48 * root.u
        Repeater {
            model: (root.page.buttons || []).filter(function (b) { return b.kind === "cancel" })
                       .concat((root.page.buttons || []).filter(function (b) { return b.kind === "confirm" }))
            delegate: BigButton {
                width: 380 * root.u
                height: 92 * root.u
                kind: modelData.kind
                label: root.word(modelData.key)
                onClicked: root.press(modelData)
            }
        }
    }

    // Screens with a keypad: the keys on the left, the typed value and the
    // answers on the right. Every key writes the screen variable first.
    Item {
        id: entry
        visible: root.isEntry
        anchors { top: message.bottom; topMargin: 28 * root.u; left: parent.left; right: parent.right; bottom: parent.bottom }
        Grid {
            id: keypad
            anchors { left: parent.left; leftMargin: 80 * root.u; top: parent.top }
            columns: 3
            spacing: 12 * root.u
            Repeater {
                model: root.page.entry === "amount" || root.page.entry === "reamount"
                       ? ["1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "back"]
                       : ["1", "2", "3", "4", "5", "6", "7", "8", "9", "clear", "0", "back"]
                delegate: Rectangle {
                    width: 124 * root.u
                    height: 82 * root.u
                    radius: 12 * root.u
                    color: "#ffffff"
                    border.color: "#8795a8"
                    border.width: 2 * root.u
                    Text {
                        anchors.centerIn: parent
                        text: modelData === "back" ? root.word("back") : modelData === "clear" ? root.word("clearKey") : modelData
                        color: "#0b3d6e"
                        font.pixelSize: (modelData.length > 1 ? 26 : 40) * root.u
                        font.bold: true
                        font.family: root.fontFamily
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.pressKey(modelData)
                    }
                }
            }
        }
        Column {
            anchors { left: keypad.right; leftMargin: 60 * root.u; right: parent.right; rightMargin: 70 * root.u; top: parent.top }
            spacing: 16 * root.u
            Repeater {
                model: root.isEntry && root.page.show !== undefined ? root.page.show : []
                delegate: InfoLine { key: modelData.key; field: modelData.field; font.pixelSize: 26 * root.u }
            }
            Rectangle {
                width: parent.width
                height: 86 * root.u
                radius: 10 * root.u
                color: "#ffffff"
                border.color: "#0b3d6e"
                border.width: 3 * root.u
                Text {
                    anchors { left: parent.left; leftMargin: 20 * root.u; right: parent.right; rightMargin: 20 * root.u; verticalCenter: parent.verticalCenter }
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideLeft
                    text: {
                        var value = root.isEntry ? root.valueOf(root.page.field) : ""
                        return (root.page.entry === "amount" || root.page.entry === "reamount") ? root.shownAmount(value) : value
                    }
                    color: "#1b2a3a"
                    font.pixelSize: 42 * root.u
                    font.family: root.fontFamily
                }
            }
            BigButton {
                width: parent.width
                height: 90 * root.u
                kind: "confirm"
                label: root.word("confirm")
                active: root.isEntry && root.entryValid(root.page.entry, root.valueOf(root.page.field))
                onClicked: root.command("Confirm", root.page.sta)
            }
            BigButton {
                visible: root.page.clear === true
                width: parent.width
                height: 90 * root.u
                kind: "choice"
                label: root.word("keepAmount")
                onClicked: root.command("Clear", root.page.sta)
            }
            BigButton {
                visible: root.page.clear !== true
                width: parent.width
                height: 90 * root.u
                kind: "cancel"
                label: root.word("cancel")
                onClicked: root.command("Cancel", root.page.sta)
            }
        }
    }
}
