// The serial port of the system on QSerialPort.
#pragma once

#include <QSerialPort>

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

}  // namespace tallux
