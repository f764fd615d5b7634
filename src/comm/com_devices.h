// The program's port names COM1..COM4 and the serial devices of this machine
// they stand for. COMn is, in this order of preference,
//   /dev/ttyS(n-1)   when the kernel reports a UART behind it,
//   /dev/ttyUSB(n-1) when that device exists (USB serial adapters),
//   /dev/ttyACM(n-1) when that device exists (USB modems),
// and otherwise /dev/ttyS(n-1), which then fails to open like a missing port.
// Only these names are ever opened: a port name is never turned into a path.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tallux {

class ComDevices {
public:
    static constexpr int kPorts = 4;

    // What the machine has: whether /dev/<name> is a character device, and
    // for ttyS whether a UART is behind it.
    struct Probe {
        std::function<bool(const std::string& name)> present;
        std::function<bool(const std::string& name)> hasUart;
    };

    ComDevices();                     // looks at /dev and /sys of this machine
    explicit ComDevices(Probe probe); // looks through the given probe

    // 1..4 for "COM1".."COM4" (any letter case, as the port names have always
    // been written), nullopt for any other text.
    static std::optional<int> portNumber(std::string_view portName);

    // The device that the port name stands for now, nullopt for a name that is
    // not COM1..COM4. Looked up afresh on every call, so a plugged-in adapter
    // is found without restarting.
    std::optional<std::string> device(std::string_view portName) const;

    // Puts a fixed device in place of the rule for one port (1..4), or takes
    // it away again with an empty path. Used where the machine's devices are
    // not the ones to talk to (the pseudo-terminal of the tests).
    void setDevice(int port, std::string path);

private:
    Probe probe_;
    std::array<std::string, kPorts> fixed_;
};

}  // namespace tallux
