#include "serial_port_qt.h"

#include <sys/stat.h>

namespace tallux {

namespace {

// How long a write may take to leave for the device: a command line at
// 1200 baud needs a fraction of a second, a modem that holds the line back
// with flow control may take longer.
constexpr int kWriteTimeoutMs = 5000;

QSerialPort::Parity toQt(Parity p) {
    switch (p) {
        case Parity::None: return QSerialPort::NoParity;
        case Parity::Even: return QSerialPort::EvenParity;
        case Parity::Odd: return QSerialPort::OddParity;
        case Parity::Mark: return QSerialPort::MarkParity;
        case Parity::Space: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

}  // namespace

QtSerialPort::QtSerialPort() = default;

QtSerialPort::~QtSerialPort() {
    if (port_.isOpen()) port_.close();
}

bool QtSerialPort::open(const std::string& device, const LineSettings& s, int queueSize) {
    error_.clear();
    if (port_.isOpen()) {
        error_ = "the port is already open";
        return false;
    }
    // Only terminal devices are opened: a path that names a file or a
    // directory is refused before anything is written to it.
    struct stat st{};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        error_ = "no such serial device";
        return false;
    }
    port_.setPortName(QString::fromStdString(device));
    port_.setReadBufferSize(queueSize);
    if (!port_.open(QIODevice::ReadWrite)) {
        error_ = port_.errorString().toStdString();
        return false;
    }
    const bool set = port_.setBaudRate(s.baud) &&
                     port_.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
                     port_.setParity(toQt(s.parity)) &&
                     port_.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                     port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        error_ = port_.errorString().toStdString();
        port_.close();
        return false;
    }
    return true;
}

long QtSerialPort::write(std::string_view bytes) {
    if (!port_.isOpen()) return 0;
    const qint64 n = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (n <= 0) {
        error_ = port_.errorString().toStdString();
        return n;
    }
    while (port_.bytesToWrite() > 0)
        if (!port_.waitForBytesWritten(kWriteTimeoutMs)) break;
    const qint64 left = port_.bytesToWrite();
    if (left > 0) error_ = port_.errorString().toStdString();
    return static_cast<long>(n - left);
}

bool QtSerialPort::close() {
    if (!port_.isOpen()) return true;
    port_.clearError();
    port_.close();
    if (port_.error() != QSerialPort::NoError) {
        error_ = port_.errorString().toStdString();
        return false;
    }
    return !port_.isOpen();
}

bool QtSerialPort::isOpen() const { return port_.isOpen(); }

std::string QtSerialPort::errorText() const { return error_; }

}  // namespace tallux
