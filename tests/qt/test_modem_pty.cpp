// The modem code on QSerialPort over a real pseudo-terminal: the program side
// opens the slave like a serial device, the test plays the modem on the master.
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "comm/com_devices.h"
#include "comm/modem.h"
#include "serial_port_qt.h"

using namespace tallux;

namespace {

class BoxUi : public Ui {
public:
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view caption, std::string_view text) override {
        boxes.push_back(std::string(caption) + "|" + std::string(text));
        return BoxAnswer::Ok;
    }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
    std::vector<std::string> boxes;
};

// A pseudo-terminal pair. The slave is also held open by the test, so the
// line settings can be read while the program has it, and the master does not
// see a hang-up when the program closes its side.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string slaveName;

    bool open() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
        const char* name = ::ptsname(master);
        if (!name) return false;
        slaveName = name;
        slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        return slave >= 0;
    }
    ~Pty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }

    // What arrives at the master until `n` bytes are there or the wait ends.
    std::string read(std::size_t n, int timeoutMs = 3000) {
        std::string got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < timeoutMs) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
                char buf[256];
                ssize_t r = ::read(master, buf, sizeof buf);
                if (r > 0) got.append(buf, static_cast<std::size_t>(r));
            }
        }
        return got;
    }
    // Anything more that arrives within a short wait.
    std::string rest() { return read(1, 300); }
};

}  // namespace

class ModemPtyTest : public QObject {
    Q_OBJECT
private slots:
    void dialsAt1200Baud8N1AndHangsUp();
    void secondDialWhileTheLineIsHeldSendsNothing();
    void refusesWhatIsNotATerminal();
};

void ModemPtyTest::dialsAt1200Baud8N1AndHangsUp() {
    Pty pty;
    QVERIFY(pty.open());
    ComDevices devices;
    devices.setDevice(3, pty.slaveName);
    QtSerialPort port;
    BoxUi ui;
    Modem modem(port, devices, ui);

    QCOMPARE(modem.DialModem("COM3", "ATDT", "+46 (0)8-123,45"), DialResult::Sent);
    QCOMPARE(pty.read(16), std::string("ATDT4608123,45\r\n"));
    QCOMPARE(pty.rest(), std::string());

    termios tio{};
    QCOMPARE(::tcgetattr(pty.slave, &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B1200));
    QCOMPARE(cfgetispeed(&tio), speed_t(B1200));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & PARENB, tcflag_t(0));
    QCOMPARE(tio.c_cflag & CSTOPB, tcflag_t(0));
    QCOMPARE(tio.c_cflag & CRTSCTS, tcflag_t(0));
    // Raw output: the line end goes out as CR LF, not translated.
    QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));

    QVERIFY(modem.HangUp());
    QCOMPARE(pty.read(5), std::string("ATH\r\n"));
    QVERIFY(!modem.portOpen());
    QVERIFY(!port.isOpen());
    QVERIFY(ui.boxes.empty());

    // A number with no digit sends the command and the line end only.
    QCOMPARE(modem.DialModem("COM3", "ATDT", "okänt"), DialResult::Sent);
    QCOMPARE(pty.read(6), std::string("ATDT\r\n"));
    QVERIFY(modem.HangUp());
    QCOMPARE(pty.read(5), std::string("ATH\r\n"));
}

void ModemPtyTest::secondDialWhileTheLineIsHeldSendsNothing() {
    Pty pty;
    QVERIFY(pty.open());
    BoxUi ui;
    DesktopModem desktop(ui);
    desktop.devices().setDevice(1, pty.slaveName);
    Modem& modem = desktop.modem();

    QCOMPARE(modem.DialModem("COM1", "ATDT", "08-123 45 67"), DialResult::Sent);
    QCOMPARE(pty.read(15), std::string("ATDT081234567\r\n"));
    QCOMPARE(modem.DialModem("COM1", "ATDT", "031-11 11 11"), DialResult::AlreadyOpen);
    QCOMPARE(pty.rest(), std::string());
    QVERIFY(modem.HangUp());
    QCOMPARE(pty.read(5), std::string("ATH\r\n"));
}

void ModemPtyTest::refusesWhatIsNotATerminal() {
    QTemporaryDir dir;
    const std::string file = dir.filePath("not-a-port").toStdString();
    { std::ofstream(file) << "keep"; }

    ComDevices devices;
    devices.setDevice(1, file);
    devices.setDevice(2, dir.filePath("missing").toStdString());
    QtSerialPort port;
    BoxUi ui;
    Modem modem(port, devices, ui);

    QCOMPARE(modem.DialModem("COM1", "ATDT", "123"), DialResult::OpenFailed);
    QCOMPARE(modem.DialModem("COM2", "ATDT", "123"), DialResult::OpenFailed);
    QVERIFY(!modem.portOpen());
    QCOMPARE(ui.boxes.size(), std::size_t(2));
    QVERIFY(QString::fromStdString(ui.boxes[0]).contains("Porten COM1 kunde inte"));
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    QCOMPARE(content, std::string("keep"));
    // Nothing open: hanging up does nothing and says nothing.
    QVERIFY(modem.HangUp());
    QCOMPARE(ui.boxes.size(), std::size_t(2));
}

QTEST_GUILESS_MAIN(ModemPtyTest)
#include "test_modem_pty.moc"
