// The desktop view of the dialling dialog: its controls are bound to the
// presenter and through it to the modem.
#include <QtTest>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

#include "comm/com_devices.h"
#include "comm/modem.h"
#include "dial_dialog.h"

using namespace tallux;

namespace {

// Stands in for the serial line: it accepts what it is given and keeps the last device opened and
// each block written, so a test can compare the exact modem commands.
class RecordingPort : public SerialPort {
public:
    bool open(const std::string& d, const LineSettings&, int) override {
        device = d;
        open_ = true;
        return true;
    }
    long write(std::string_view b) override {
        writes.emplace_back(b);
        // Reports the whole block as sent, so the modem sees no short write.
        return static_cast<long>(b.size());
    }
    bool close() override {
        open_ = false;
        return true;
    }
    bool isOpen() const override { return open_; }
    std::string errorText() const override { return {}; }
    std::string device;
    std::vector<std::string> writes;

private:
    bool open_ = false;
};

// Answers without a user: message boxes get Ok and are counted, progress is never cancelled, and
// questions come back empty. A test can thus assert that no box appeared.
class QuietUi : public Ui {
public:
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view, std::string_view) override {
        ++boxes;
        return BoxAnswer::Ok;
    }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
    int boxes = 0;
};

// Devices are numbered from 1 here, while the port index in CommBlock counts from 0: index 2
// stands for Com3.
ComDevices fixedDevices() {
    ComDevices d;
    for (int i = 1; i <= 4; ++i) d.setDevice(i, "/dev/test-com" + std::to_string(i));
    return d;
}

// A missing control is named in the log before null is returned, which explains the crash or
// failed check that follows in the caller.
template <class W>
W* control(QWidget& dlg, const char* name) {
    auto* w = dlg.findChild<W*>(QString::fromLatin1(name));
    if (!w) qWarning("no control %s", name);
    return w;
}

}  // namespace

// Each test builds its own chain: the view works on the presenter, the presenter on the modem, and
// the modem writes to a RecordingPort. The objects hold on to one another, so they are declared
// from the port upwards and destroyed from the view down.
class DialDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheNumberAndTheConfiguredPort();
    void controlsDriveThePresenter();
    void klartClosesAndTheLineStaysOpen();
};

void DialDialogTest::showsTheNumberAndTheConfiguredPort() {
    RecordingPort port;
    QuietUi ui;
    ComDevices devices = fixedDevices();
    Modem modem(port, devices, ui);
    CommBlock comm;
    comm.setPortIndex(2);
    // The number has 22 characters and the field takes 18, so the last group " 345" is cut off and
    // "08-123 456 789 012" is shown.
    DialDialog presenter(modem, comm, "08-123 456 789 012 345");
    DialDialogView view(presenter);

    QCOMPARE(view.windowTitle(), QString("ring upp telefonnummer"));
    auto* number = control<QLineEdit>(view, "c101");
    QVERIFY(number);
    QCOMPARE(number->text(), QString("08-123 456 789 012"));
    QCOMPARE(number->maxLength(), 18);
    const char* names[] = {"c102", "c103", "c104", "c105"};
    const char* texts[] = {"Com1", "Com2", "Com3", "Com4"};
    for (int i = 0; i < 4; ++i) {
        auto* r = control<QRadioButton>(view, names[i]);
        QVERIFY(r);
        QCOMPARE(r->text(), QString(texts[i]));
        // With the configured index 2 only the third radio, Com3, may be checked.
        QCOMPARE(r->isChecked(), i == 2);
    }
    QCOMPARE(control<QGroupBox>(view, "c109")->title(), QString("kommunikationsport"));
    QCOMPARE(control<QPushButton>(view, "c106")->text(), QString("Ring!"));
    QCOMPARE(control<QPushButton>(view, "c1")->text(), QString("Klart"));
    QCOMPARE(control<QPushButton>(view, "c107")->text(), QString::fromUtf8("Lägg på!"));

    // Under a display, TALLUX_SCREENSHOT names a file for a picture of it.
    if (const QByteArray shot = qgetenv("TALLUX_SCREENSHOT"); !shot.isEmpty()) {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(200);
        QVERIFY(view.grab().save(QString::fromLocal8Bit(shot)));
    }
}

void DialDialogTest::controlsDriveThePresenter() {
    RecordingPort port;
    QuietUi ui;
    ComDevices devices = fixedDevices();
    Modem modem(port, devices, ui);
    CommBlock comm;
    // Starts on Com3, so that the click on Com1 below is a real change.
    comm.setPortIndex(2);
    DialDialog presenter(modem, comm, "");
    DialDialogView view(presenter);
    view.show();

    auto* number = control<QLineEdit>(view, "c101");
    number->setFocus();
    // The presenter keeps the text just as typed, with letters, blanks and hyphen; it is reduced
    // only when dialled.
    QTest::keyClicks(number, QString("Tel 08-12 34,5"));
    QCOMPARE(presenter.number(), std::string("Tel 08-12 34,5"));

    auto* com1 = control<QRadioButton>(view, "c102");
    QTest::mouseClick(com1, Qt::LeftButton);
    QCOMPARE(presenter.checkedPort(), int(DialDialog::kCom1));
    QCOMPARE(presenter.portName(), "COM1");
    QVERIFY(com1->isChecked());
    // c104 is Com3, the port configured at the start, which must give way to the new choice.
    QVERIFY(!control<QRadioButton>(view, "c104")->isChecked());

    QTest::mouseClick(control<QPushButton>(view, "c106"), Qt::LeftButton);
    QCOMPARE(port.device, std::string("/dev/test-com1"));
    // "Tel 08-12 34,5" is dialled as "081234,5": letters, blanks and the hyphen go, while the
    // comma stays, as it means a pause in a modem's dial string. Comparing the whole vector also
    // shows that nothing else was written.
    QCOMPARE(port.writes, std::vector<std::string>{"ATDT081234,5\r\n"});
    QVERIFY(modem.portOpen());

    QTest::mouseClick(control<QPushButton>(view, "c107"), Qt::LeftButton);
    // Hanging up sends ATH and then leaves the port closed; the command has to go out while the
    // port is still open.
    QCOMPARE(port.writes.back(), std::string("ATH\r\n"));
    QVERIFY(!modem.portOpen());
    QCOMPARE(ui.boxes, 0);
    // The dialog's choice of port leaves the configured one as it was.
    QCOMPARE(comm.portIndex(), uint8_t(2));
}

// Closing the dialog and hanging up are separate acts: neither Klart nor Escape may touch a line
// that Ring! has opened.
void DialDialogTest::klartClosesAndTheLineStaysOpen() {
    RecordingPort port;
    QuietUi ui;
    ComDevices devices = fixedDevices();
    Modem modem(port, devices, ui);
    CommBlock comm;
    DialDialog presenter(modem, comm, "0701234567");
    DialDialogView view(presenter);
    view.show();
    QTest::mouseClick(control<QPushButton>(view, "c106"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(view, "c1"), Qt::LeftButton);
    QVERIFY(!view.isVisible());
    QCOMPARE(view.result(), int(QDialog::Accepted));
    QVERIFY(modem.portOpen());
    // Still only the dial command, so closing with Klart sent no ATH.
    QCOMPARE(port.writes, std::vector<std::string>{"ATDT0701234567\r\n"});

    // Escape closes as well and does not hang up either.
    DialDialog again(modem, comm, "");
    // A second dialog on the same modem, whose port is still open from the first call.
    DialDialogView second(again);
    second.show();
    QTest::keyClick(&second, Qt::Key_Escape);
    QVERIFY(!second.isVisible());
    QVERIFY(modem.portOpen());
}

QTEST_MAIN(DialDialogTest)
#include "test_dial_dialog.moc"
