// What the system needs from a serial device: open a device with a line
// setting, write bytes, close. The desktop implements it on QSerialPort, the
// tests with a recording port or a pseudo-terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallux {

enum class Parity : std::uint8_t { None, Even, Odd, Mark, Space };

// A line setting of a serial device (baud rate, data bits, parity, stop bits).
struct LineSettings {
    std::int32_t baud = 1200;
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 1;
    bool operator==(const LineSettings&) const = default;
};

// Turns the MODE form of a port setting ("COM3:12,n,8,1": port, baud
// abbreviation or full rate, parity letter, data bits, stop bits) into a line
// setting; parts left out take the MODE defaults (even parity, 7 data bits).
// The part before the colon is the port name and is ignored here.
// Returns nullopt for a setting the serial line cannot take.
std::optional<LineSettings> BuildLineSettings(std::string_view mode);

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the device at `device` (a path under /dev) with the line setting
    // and queues of `queueSize` bytes. False when it cannot be opened (missing,
    // in use, not a terminal, setting refused); the port is then closed.
    virtual bool open(const std::string& device, const LineSettings& settings, int queueSize) = 0;
    // Writes the bytes and waits until they have left for the device; returns
    // how many were written, 0 or less on failure.
    virtual long write(std::string_view bytes) = 0;
    // Closes the device; false when closing failed (the port may still be open).
    virtual bool close() = 0;
    virtual bool isOpen() const = 0;
    // The operating system's text for the last failure (UTF-8), empty if none.
    virtual std::string errorText() const = 0;
};

}  // namespace tallux
