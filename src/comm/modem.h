// comm/: telephone dialling: the modem here, the serial port it talks over
// (serial_port.h), the communication settings block (commblock.h).
//
// Dialling a telephone number on a Hayes-compatible modem, so that the user
// can speak on the telephone, and hanging up afterwards. The modem's answers
// are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/ui.h"
#include "comm/com_devices.h"
#include "comm/commblock.h"
#include "comm/serial_port.h"
#include "store/ansi.h"

namespace tallux {

// Byte of the communication block holding the configured port: 0 COM1 ..
// 3 COM4.
inline constexpr std::size_t kCommPortByte = 80;
static_assert(kCommPortByte == CommBlock::kPort);

// The configured port (0..3) read from a communication block; any other value,
// or a block too short to hold the byte, gives 0 (COM1).
int ConfiguredPort(std::span<const std::uint8_t> commBlock);
inline int ConfiguredPort(const CommBlock& comm) { return ConfiguredPort(comm.bytes()); }

// The number as the modem dials it: the digits 0-9 and the commas (a dialling
// pause) kept, every other character dropped.
Text DialDigits(std::string_view number);
// The command (at most 20 characters) + the digits + CR LF.
Text DialCommandLine(std::string_view command, std::string_view number);

inline constexpr std::string_view kToneDial = "ATDT";
inline constexpr std::string_view kHangUpLine = "ATH\r\n";
// The port's line setting in MODE form, after the port name.
inline constexpr std::string_view kDialSettings = ":12,n,8,1";
inline constexpr int kCommQueue = 1024;

enum class DialResult {
    Sent,         // the port was opened and the command line written
    AlreadyOpen,  // a call is going on: nothing sent
    OpenFailed,   // the port could not be opened: nothing sent
    WriteFailed,  // opened, but the command line did not go out ("Dial Error")
};

// The one modem line of the program run: at most one port is open at a time,
// the one opened by the last dial, and it stays open (the modem holding the
// line) until it is hung up, also after the dialling dialog has closed.
class Modem {
public:
    Modem(SerialPort& port, const ComDevices& devices, Ui& ui);

    // Opens the port if none is open and sends the command with the number.
    DialResult DialModem(std::string_view portName, std::string_view command, std::string_view number);
    // Sends the hang-up command and closes the open port. False only when the
    // hang-up failed ("Hangup Error"); nothing open counts as done.
    bool HangUp();

    bool portOpen() const { return open_; }

private:
    SerialPort& port_;
    const ComDevices& devices_;
    Ui& ui_;
    bool open_ = false;
};

// The dialling dialog DLG_DIAL: the number, the port to use for this dialog
// only, and the buttons that dial and hang up.
class DialDialog {
public:
    enum Control : int {
        kDone = 1,
        kNumber = 101,
        kCom1 = 102,
        kCom2 = 103,
        kCom3 = 104,
        kCom4 = 105,
        kDial = 106,
        kHangUp = 107,
        kPortFrame = 109,
    };
    static constexpr std::size_t kNumberWidth = 18;

    DialDialog(Modem& modem, std::span<const std::uint8_t> commBlock, std::string_view number);
    DialDialog(Modem& modem, const CommBlock& comm, std::string_view number)
        : DialDialog(modem, std::span<const std::uint8_t>(comm.bytes()), number) {}

    // Field 101 (ANSI); whatever is put there is cut to 18 characters.
    const Text& number() const { return number_; }
    void setNumber(std::string_view ansi);

    // The checked radio button (102..105) and its port name ("COM1".."COM4").
    int checkedPort() const { return checked_; }
    const Text& portName() const { return portName_; }

    // A click on a control: 102..105 choose the port, 106 dials, 107 hangs
    // up, 1 closes. True when the dialog is to close.
    bool button(int ctl);

    // The caption and the texts of the controls (ANSI), for the view.
    static std::string_view caption();
    static std::string_view text(int ctl);

private:
    Modem& modem_;
    Text number_;
    int checked_ = kCom1;
    Text portName_;
};

// Where the dialling dialog is shown: the desktop runs it as a modal window
// over its owner, the tests with a script.
class DialOwner {
public:
    virtual ~DialOwner() = default;
    virtual void runDial(DialDialog& dialog) = 0;
};

// Opens DLG_DIAL modally with the number and the configured port.
void Dial(DialOwner& owner, Modem& modem, std::span<const std::uint8_t> commBlock, std::string_view number);
inline void Dial(DialOwner& owner, Modem& modem, const CommBlock& comm, std::string_view number) {
    Dial(owner, modem, std::span<const std::uint8_t>(comm.bytes()), number);
}

}  // namespace tallux
