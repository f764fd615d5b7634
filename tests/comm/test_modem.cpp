/*
 * Checks dialling and hanging up without a modem. RecordingPort takes the place of the serial line
 * and RecordingUi that of the message boxes, while machine builds a device table from invented
 * sets of names. A dial turns a COM name into a device, opens it and writes one command line; the
 * line then counts as open until a hang-up closes it. The dialog tests drive the same Modem
 * through button presses. Failures are switched on in the port before a call, and the traces are
 * read afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "comm/com_devices.h"
#include "comm/modem.h"
#include "comm/serial_port.h"

namespace tallux {
namespace {

// A serial port that records what the modem code asks of it and fails on
// request.
class RecordingPort : public SerialPort {
public:
    // Attempts are counted before the failure switch is looked at, so opens also counts failed
    // ones. A failed open leaves openDevice and settings from the previous success.
    bool open(const std::string& device, const LineSettings& s, int queue) override {
        ++opens;
        if (failOpen) return false;
        openDevice = device;
        settings = s;
        queueSize = queue;
        isOpen_ = true;
        return true;
    }
    // A closed port takes nothing and records nothing. On an open one the bytes are recorded even
    // when writeResult fakes a failure, so tests can see what was attempted.
    long write(std::string_view bytes) override {
        if (!isOpen_) return 0;
        writes.emplace_back(bytes);
        if (writeResult) return *writeResult;
        return static_cast<long>(bytes.size());
    }
    // A failed close is counted but leaves the port open, so a later attempt can succeed.
    bool close() override {
        ++closes;
        if (failClose) return false;
        isOpen_ = false;
        return true;
    }
    bool isOpen() const override { return isOpen_; }
    std::string errorText() const override { return failOpen ? "Device or resource busy" : ""; }

    int opens = 0, closes = 0;
    bool failOpen = false, failClose = false;
    std::optional<long> writeResult;
    std::string openDevice;
    LineSettings settings;
    int queueSize = 0;
    std::vector<std::string> writes;

private:
    bool isOpen_ = false;
};

struct Box {
    std::string caption, text;
};

class RecordingUi : public Ui {
public:
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind kind, std::string_view caption, std::string_view text) override {
        EXPECT_EQ(kind, BoxKind::Info);
        boxes.push_back({std::string(caption), std::string(text)});
        return BoxAnswer::Ok;
    }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}

    std::vector<Box> boxes;
};

// Devices as a machine might have them: which /dev names exist, which ttyS
// have a UART behind them.
ComDevices machine(std::set<std::string> present, std::set<std::string> uarts) {
    // The probes hold copies of the sets, because they live on in the returned object after the
    // parameters are gone.
    return ComDevices(ComDevices::Probe{
        [present](const std::string& n) { return present.count(n) > 0; },
        [uarts](const std::string& n) { return uarts.count(n) > 0; }});
}

// The index counts from 0, so 2 means COM3.
CommBlock commBlock(std::uint8_t port) {
    CommBlock b;
    b.setPortIndex(port);
    return b;
}

class ModemTest : public ::testing::Test {
protected:
    // All four ports have a UART here, so COM1 to COM4 map to ttyS0 to ttyS3.
    ModemTest() : devices(machine({"ttyS0", "ttyS1", "ttyS2", "ttyS3"}, {"ttyS0", "ttyS1", "ttyS2", "ttyS3"})),
                  modem(port, devices, ui) {}
    RecordingPort port;
    RecordingUi ui;
    ComDevices devices;
    // Must stay last: members are initialised in declaration order, and this one is built from the
    // three above.
    Modem modem;
};

// Filtering applies to the number alone, and the line end is added even if nothing is left of it.
// In "+46 (0)8-123,45" the plus, blank, brackets and hyphen go and 4608123,45 remains. The command
// keeps its letters but is cut: ATDT plus 16 characters makes 20, so GHIJ is lost before the 5 is
// appended.
TEST(DialBytes, KeepsDigitsAndCommasOnly) {
    struct Case { const char* number; const char* line; } cases[] = {
        {"08-123 45 67", "ATDT081234567\r\n"},
        {"+46 (0)8-123,45", "ATDT4608123,45\r\n"},
        {"", "ATDT\r\n"},
        {"växel", "ATDT\r\n"},
        {",,0701/23.45#*", "ATDT,,07012345\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(DialCommandLine(kToneDial, c.number), c.line) << c.number;
    // A command is at most 20 characters.
    EXPECT_EQ(DialCommandLine("ATDT0123456789ABCDEFGHIJ", "5"), "ATDT0123456789ABCDEF5\r\n");
}

// Speeds may be shortened to two digits, 12 for 1200 and 96 for 9600. Fields left out become even
// parity, 7 data bits and 1 stop bit. An unknown value or a surplus field makes the result empty
// rather than falling back to a default.
TEST(DialBytes, ModeSettingsBecomeLineSettings) {
    EXPECT_EQ(BuildLineSettings("COM3:12,n,8,1"), (LineSettings{1200, 8, Parity::None, 1}));
    EXPECT_EQ(BuildLineSettings("Com3:96,n,8,1"), (LineSettings{9600, 8, Parity::None, 1}));
    EXPECT_EQ(BuildLineSettings("COM1:2400,e,7,2"), (LineSettings{2400, 7, Parity::Even, 2}));
    EXPECT_EQ(BuildLineSettings("COM1:12"), (LineSettings{1200, 7, Parity::Even, 1}));
    for (const char* bad : {"COM1:", "COM1:13,n,8,1", "COM1:12,x,8,1", "COM1:12,n,9,1", "COM1:12,n,8,3",
                            "COM1:12,n,8,1,1"})
        EXPECT_FALSE(BuildLineSettings(bad)) << bad;
}

TEST(ComDeviceMapping, PrefersRealUartThenUsbThenAcm) {
    // COM2 has a ttyS1 name but no UART, so ttyUSB1 is taken. COM3 has no ttyUSB2 and falls to
    // ttyACM2. For COM4 both ttyUSB3 and ttyACM3 exist, and USB wins.
    auto d = machine({"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyUSB1", "ttyACM2", "ttyUSB3", "ttyACM3"}, {"ttyS0"});
    EXPECT_EQ(d.device("COM1"), "/dev/ttyS0");
    EXPECT_EQ(d.device("COM2"), "/dev/ttyUSB1");
    EXPECT_EQ(d.device("COM3"), "/dev/ttyACM2");
    EXPECT_EQ(d.device("COM4"), "/dev/ttyUSB3");
    // Nothing behind the port: the ttyS name, which then fails to open.
    EXPECT_EQ(machine({}, {}).device("COM2"), "/dev/ttyS1");
}

TEST(ComDeviceMapping, OnlyTheFourPortNamesReachADevice) {
    // Letter case is ignored, but otherwise the whole name must match, so a path or a trailing
    // blank gives no device.
    auto d = machine({"ttyS0"}, {"ttyS0"});
    EXPECT_EQ(d.device("com1"), "/dev/ttyS0");
    for (const char* bad : {"", "COM", "COM0", "COM5", "COM10", "LPT1", "/dev/sda", "../../etc/passwd", "COM1/x",
                            "COM1 "})
        EXPECT_FALSE(d.device(bad)) << bad;
    // An override is set by port number counted from 1 and comes back unchanged; an empty name
    // removes it and the probes decide again.
    d.setDevice(1, "/dev/pts/7");
    EXPECT_EQ(d.device("COM1"), "/dev/pts/7");
    d.setDevice(1, "");
    EXPECT_EQ(d.device("COM1"), "/dev/ttyS0");
}

TEST_F(ModemTest, DialOpensAt1200Baud8N1AndSendsTheCommandLine) {
    EXPECT_EQ(modem.DialModem("COM3", "ATDT", "+46 (0)8-123,45"), DialResult::Sent);
    EXPECT_EQ(port.openDevice, "/dev/ttyS2");
    EXPECT_EQ(port.settings, (LineSettings{1200, 8, Parity::None, 1}));
    EXPECT_EQ(port.queueSize, 1024);
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0], "ATDT4608123,45\r\n");
    EXPECT_TRUE(modem.portOpen());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ModemTest, TheLineStaysOpenUntilHungUpAndFurtherDialsSendNothing) {
    modem.DialModem("COM1", "ATDT", "111");
    // AlreadyOpen is decided before the port is touched, so neither the open count nor the written
    // lines change, even though another COM name is asked for.
    EXPECT_EQ(modem.DialModem("COM2", "ATDT", "222"), DialResult::AlreadyOpen);
    EXPECT_EQ(port.opens, 1);
    EXPECT_EQ(port.writes, std::vector<std::string>{"ATDT111\r\n"});

    EXPECT_TRUE(modem.HangUp());
    // The fake port records nothing once closed, so finding ATH here shows that it was sent before
    // the close.
    EXPECT_EQ(port.writes.back(), "ATH\r\n");
    EXPECT_EQ(port.closes, 1);
    EXPECT_FALSE(modem.portOpen());

    // After hanging up, the next dial opens afresh.
    EXPECT_EQ(modem.DialModem("COM2", "ATDT", "222"), DialResult::Sent);
    EXPECT_EQ(port.opens, 2);
    EXPECT_EQ(port.openDevice, "/dev/ttyS1");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ModemTest, HangUpWithNothingOpenDoesNothing) {
    EXPECT_TRUE(modem.HangUp());
    EXPECT_TRUE(port.writes.empty());
    EXPECT_EQ(port.closes, 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ModemTest, PortThatCannotBeOpenedSendsNothingAndSaysSo) {
    port.failOpen = true;
    EXPECT_EQ(modem.DialModem("COM3", "ATDT", "123"), DialResult::OpenFailed);
    EXPECT_TRUE(port.writes.empty());
    EXPECT_FALSE(modem.portOpen());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "ring upp telefonnummer");
    // The message joins the COM name, the device path and the port's own error text. Box texts are
    // in ANSI, hence the converted literal.
    EXPECT_EQ(ui.boxes[0].text,
              "Porten COM3 kunde inte öppnas (/dev/ttyS2: Device or resource busy). Kontrollera att modemet är "
              "anslutet och att porten inte används av något annat program."_ansi);
    // No port counts as open, so the next try opens again.
    port.failOpen = false;
    EXPECT_EQ(modem.DialModem("COM3", "ATDT", "123"), DialResult::Sent);
}

TEST_F(ModemTest, UnknownPortNameOpensNothing) {
    EXPECT_EQ(modem.DialModem("/dev/sda", "ATDT", "123"), DialResult::OpenFailed);
    // The name is rejected before an open is tried, yet the user still gets a box.
    EXPECT_EQ(port.opens, 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(ModemTest, WriteFailureShowsDialErrorAndKeepsThePortOpen) {
    for (long result : {0L, -1L, 3L}) {  // nothing, an error, part of the line
        RecordingPort p;
        RecordingUi u;
        Modem m(p, devices, u);
        p.writeResult = result;
        // The line ATDT123 with its line end is 9 bytes, so a count of 3 is as much a failure as 0
        // or -1. The port did open, so it stays recorded as open and needs a hang-up, unlike after
        // a failed open.
        EXPECT_EQ(m.DialModem("COM1", "ATDT", "123"), DialResult::WriteFailed) << result;
        ASSERT_EQ(u.boxes.size(), 1u);
        EXPECT_EQ(u.boxes[0].caption, "Error");
        EXPECT_EQ(u.boxes[0].text, "Dial Error");
        EXPECT_TRUE(m.portOpen());
        // It is ended with a hang-up like any call.
        p.writeResult.reset();
        EXPECT_TRUE(m.HangUp());
        EXPECT_FALSE(m.portOpen());
    }
}

TEST_F(ModemTest, CloseFailureShowsHangupErrorAndTheLineStaysRecordedOpen) {
    modem.DialModem("COM1", "ATDT", "123");
    // The ATH goes out but the close fails. Treating the line as closed would let the next dial
    // open a port that is still held, so HangUp keeps it recorded as open and can be called again.
    port.failClose = true;
    EXPECT_FALSE(modem.HangUp());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Error");
    EXPECT_EQ(ui.boxes[0].text, "Hangup Error");
    EXPECT_TRUE(modem.portOpen());
    EXPECT_EQ(modem.DialModem("COM1", "ATDT", "456"), DialResult::AlreadyOpen);
    port.failClose = false;
    EXPECT_TRUE(modem.HangUp());
    EXPECT_FALSE(modem.portOpen());
}

TEST_F(ModemTest, HangUpCommandThatDoesNotGoOutIsReportedButThePortCloses) {
    modem.DialModem("COM1", "ATDT", "123");
    port.writeResult = 0;
    // A failed ATH does not stop the close. The single box shows that the failure is reported
    // once, and portOpen follows the close, not the write.
    EXPECT_FALSE(modem.HangUp());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Hangup Error");
    EXPECT_EQ(port.closes, 1);
    EXPECT_FALSE(modem.portOpen());
}

TEST_F(ModemTest, DialogPreselectsTheConfiguredPort) {
    struct Case { std::uint8_t byte; int ctl; const char* name; } cases[] = {
        {0, DialDialog::kCom1, "COM1"}, {1, DialDialog::kCom2, "COM2"}, {2, DialDialog::kCom3, "COM3"},
        {3, DialDialog::kCom4, "COM4"}, {4, DialDialog::kCom1, "COM1"}, {255, DialDialog::kCom1, "COM1"},
    };
    for (const auto& c : cases) {
        auto block = commBlock(c.byte);
        DialDialog d(modem, block, "");
        EXPECT_EQ(d.checkedPort(), c.ctl) << int(c.byte);
        EXPECT_EQ(d.portName(), c.name) << int(c.byte);
    }
    // A block too short to hold the port byte preselects COM1.
    std::array<std::uint8_t, 10> shortBlock{3};
    EXPECT_EQ(DialDialog(modem, shortBlock, "").checkedPort(), DialDialog::kCom1);
}

TEST_F(ModemTest, DialogCutsTheNumberTo18Characters) {
    auto block = commBlock(2);
    DialDialog d(modem, block, "08-123 456 789 012 345");
    // The cut comes before the filtering, so blanks and hyphens count: these 18 characters hold 14
    // digits.
    EXPECT_EQ(d.number(), "08-123 456 789 012");
    d.setNumber("0123456789012345678901");
    EXPECT_EQ(d.number(), "012345678901234567");
    d.button(DialDialog::kDial);
    EXPECT_EQ(port.writes, std::vector<std::string>{"ATDT012345678901234567\r\n"});
}

TEST_F(ModemTest, DialogButtonsDialOnTheChosenPortAndHangUp) {
    auto block = commBlock(2);
    {
        DialDialog d(modem, block, "08-123 45 67");
        // The return value tells whether the dialog should close. Here Klart gives true, while
        // choosing a port and dialling keep the dialog up.
        EXPECT_FALSE(d.button(DialDialog::kCom1));
        EXPECT_EQ(d.checkedPort(), DialDialog::kCom1);
        EXPECT_EQ(d.portName(), "COM1");
        EXPECT_FALSE(d.button(DialDialog::kDial));
        EXPECT_EQ(port.openDevice, "/dev/ttyS0");
        EXPECT_EQ(port.writes, std::vector<std::string>{"ATDT081234567\r\n"});
        EXPECT_TRUE(d.button(DialDialog::kDone));
    }
    // The call goes on after "Klart"; the choice of COM1 did not change the
    // configured port, and a new dialog hangs up the open line.
    EXPECT_TRUE(modem.portOpen());
    EXPECT_EQ(block.portIndex(), 2);
    DialDialog again(modem, block, "");
    EXPECT_EQ(again.checkedPort(), DialDialog::kCom3);
    // The line from the first dialog is still open, so this dial opens nothing.
    again.button(DialDialog::kDial);
    EXPECT_EQ(port.opens, 1);
    again.button(DialDialog::kHangUp);
    EXPECT_EQ(port.writes.back(), "ATH\r\n");
    EXPECT_FALSE(modem.portOpen());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ModemTest, DialRunsTheDialogOverItsOwner) {
    struct ScriptedOwner : DialOwner {
        void runDial(DialDialog& d) override {
            // Read before the first button, these show what the dialog starts with. They are kept
            // in the owner so that they can be checked after Dial has returned.
            shownNumber = d.number();
            shownPort = d.checkedPort();
            d.button(DialDialog::kDial);
            d.button(DialDialog::kDone);
        }
        std::string shownNumber;
        int shownPort = 0;
    } owner;
    auto block = commBlock(1);
    Dial(owner, modem, block, "031-12 34 56");
    EXPECT_EQ(owner.shownNumber, "031-12 34 56");
    EXPECT_EQ(owner.shownPort, DialDialog::kCom2);
    EXPECT_EQ(port.openDevice, "/dev/ttyS1");
    EXPECT_EQ(port.writes, std::vector<std::string>{"ATDT031123456\r\n"});
}

TEST_F(ModemTest, NewSettingsPreselectCom3AndTheDialogNeverChangesThem) {
    CommBlock comm;
    comm.setDefaults();  // what a new settings file brings
    DialDialog d(modem, comm, "0701-23 45 67");
    EXPECT_EQ(d.checkedPort(), DialDialog::kCom3);
    d.button(DialDialog::kCom1);
    d.button(DialDialog::kDial);
    EXPECT_EQ(port.openDevice, "/dev/ttyS0");
    EXPECT_EQ(comm.portIndex(), 2);
    DialDialog next(modem, comm, "");
    EXPECT_EQ(next.checkedPort(), DialDialog::kCom3);
}

TEST(DialDialogTexts, AreTheDialogsOwn) {
    EXPECT_EQ(DialDialog::caption(), "ring upp telefonnummer");
    EXPECT_EQ(DialDialog::text(DialDialog::kDial), "Ring!");
    EXPECT_EQ(DialDialog::text(DialDialog::kDone), "Klart");
    EXPECT_EQ(DialDialog::text(DialDialog::kHangUp), "Lägg på!"_ansi);
    EXPECT_EQ(DialDialog::text(DialDialog::kPortFrame), "kommunikationsport");
    EXPECT_EQ(DialDialog::text(DialDialog::kCom4), "Com4");
}

}  // namespace
}  // namespace tallux
