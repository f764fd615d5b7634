/*
 * Dials a number through a modem on a serial port and hangs up again, driven by a dialog. The
 * dialog keeps the chosen port name and number and passes them to Modem, which maps the name to a
 * device, opens it and writes the command line. Modem's open_ flag links the two actions: after a
 * dial has opened the port, HangUp() must close it before another dial can start.
 */
#include "comm/modem.h"

namespace tallux {

int ConfiguredPort(std::span<const std::uint8_t> commBlock) {
    // A block too short to hold the port byte selects the first port, as does a value outside the
    // range: 2 stays 2, but 4 becomes 0.
    if (commBlock.size() <= kCommPortByte) return 0;
    int p = commBlock[kCommPortByte];
    return (p >= 0 && p < ComDevices::kPorts) ? p : 0;
}

// Keeps digits and commas only, so "08-123 45,6" becomes "0812345,6". Dropping line breaks and
// letters also means the number cannot add a modem command of its own.
Text DialDigits(std::string_view number) {
    Text out;
    for (char c : number)
        if ((c >= '0' && c <= '9') || c == ',') out.push_back(c);
    return out;
}

Text DialCommandLine(std::string_view command, std::string_view number) {
    Text line(command.substr(0, 20));
    line += DialDigits(number);
    line += "\r\n";
    return line;
}

Modem::Modem(SerialPort& port, const ComDevices& devices, Ui& ui) : port_(port), devices_(devices), ui_(ui) {}

DialResult Modem::DialModem(std::string_view portName, std::string_view command, std::string_view number) {
    const Text line = DialCommandLine(command, number);
    if (open_) return DialResult::AlreadyOpen;

    const auto settings = BuildLineSettings(Text(portName) + Text(kDialSettings));
    const auto device = devices_.device(portName);
    // The order matters: the device and settings are dereferenced only after both are known to be
    // present.
    if (!device || !settings || !port_.open(*device, *settings, kCommQueue)) {
        Text msg(std::string_view("Porten "));
        msg += portName;
        msg += " kunde inte öppnas"_ansi;
        if (device) {
            msg += " (" + *device;
            if (auto err = port_.errorText(); !err.empty()) msg += ": " + utf8ToAnsi(err);
            msg += ")";
        }
        msg += ". Kontrollera att modemet är anslutet och att porten inte används av något annat program."_ansi;
        ui_.messageBox(BoxKind::Info, DialDialog::caption(), msg);
        return DialResult::OpenFailed;
    }
    // Set before the write, so that a failed write still leaves HangUp() a port to close.
    open_ = true;
    // A line that only partly went out has not dialled the number either.
    if (port_.write(line) < static_cast<long>(line.size())) {
        ui_.messageBox(BoxKind::Info, "Error", "Dial Error");
        return DialResult::WriteFailed;
    }
    return DialResult::Sent;
}

bool Modem::HangUp() {
    if (!open_) return true;
    // Closing drops DTR, which also makes the modem hang up, so the port is
    // closed even when the hang-up command did not go out; the user is told
    // either way, since the line may still be held.
    const bool written = port_.write(kHangUpLine) == static_cast<long>(kHangUpLine.size());
    const bool closed = port_.close();
    // After a failed close the flag stays set, so HangUp() can be tried again and DialModem()
    // keeps returning AlreadyOpen.
    if (closed) open_ = false;
    if (!written || !closed) {
        ui_.messageBox(BoxKind::Info, "Error", "Hangup Error");
        return false;
    }
    return true;
}

DialDialog::DialDialog(Modem& modem, std::span<const std::uint8_t> commBlock, std::string_view number)
    : modem_(modem) {
    setNumber(number);
    // Going through button() sets checked_ and portName_ together. A stored port index of 2 gives
    // kCom1 + 2, which is kCom3 and so "COM3"; this needs the four port controls to be numbered
    // consecutively.
    button(kCom1 + ConfiguredPort(commBlock));
}

void DialDialog::setNumber(std::string_view ansi) { number_ = Text(ansi.substr(0, kNumberWidth)); }

bool DialDialog::button(int ctl) {
    switch (ctl) {
        case kCom1: case kCom2: case kCom3: case kCom4:
            checked_ = ctl;
            portName_ = "COM" + std::to_string(ctl - kCom1 + 1);
            return false;
        case kDial:
            // The result can be dropped because DialModem() has already shown a message for a
            // failed open or write.
            modem_.DialModem(portName_, kToneDial, number_);
            return false;
        case kHangUp:
            modem_.HangUp();
            return false;
        case kDone:
            return true;
        default:
            return false;
    }
}

std::string_view DialDialog::caption() { return "ring upp telefonnummer"; }

std::string_view DialDialog::text(int ctl) {
    switch (ctl) {
        case kCom1: return "Com1";
        case kCom2: return "Com2";
        case kCom3: return "Com3";
        case kCom4: return "Com4";
        case kPortFrame: return "kommunikationsport";
        case kDial: return "Ring!";
        case kDone: return "Klart";
        case kHangUp: return "Lägg på!"_ansi;
        default: return {};
    }
}

void Dial(DialOwner& owner, Modem& modem, std::span<const std::uint8_t> commBlock, std::string_view number) {
    // The dialog exists only during this call, so the owner must not keep a reference to it after
    // runDial() returns. The modem belongs to the caller, and an open line outlasts the dialog.
    DialDialog dialog(modem, commBlock, number);
    owner.runDial(dialog);
}

}  // namespace tallux
