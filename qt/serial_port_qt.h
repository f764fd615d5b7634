// The serial port of the system on QSerialPort.
#pragma once

#include <QSerialPort>

#include "comm/com_devices.h"
#include "comm/modem.h"
#include "comm/serial_port.h"

namespace tallux {

class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;

    bool open(const std::string& device, const LineSettings& settings, int queueSize) override;
    long write(std::string_view bytes) override;
    bool close() override;
    bool isOpen() const override;
    std::string errorText() const override;

private:
    QSerialPort port_;
    std::string error_;
};

// The program's one modem line on this machine's serial devices; the main
// window keeps one for the whole run, so a call goes on across dialogs and
// is hung up (the device closed) at the latest when the program ends.
class DesktopModem {
public:
    explicit DesktopModem(Ui& ui) : modem_(port_, devices_, ui) {}
    Modem& modem() { return modem_; }
    ComDevices& devices() { return devices_; }

private:
    QtSerialPort port_;
    ComDevices devices_;
    Modem modem_;
};

}  // namespace tallux
