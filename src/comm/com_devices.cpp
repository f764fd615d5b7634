/*
 * Turns a port name into a device path by asking a probe which serial devices exist. portNumber()
 * checks the name, then device() takes the path fixed by setDevice() or else tries the candidates
 * in turn. The default probe reads /dev and sysfs; another can be passed to the constructor.
 */
#include "comm/com_devices.h"

#include <sys/stat.h>

#include <fstream>

namespace tallux {

namespace {

bool isCharDevice(const std::string& name) {
    struct stat st{};
    return ::stat(("/dev/" + name).c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The 8250 driver makes ttyS0..3 whether or not a UART answers; its sysfs
// "type" is 0 (unknown port) when none does.
bool uartBehind(const std::string& name) {
    std::ifstream in("/sys/class/tty/" + name + "/type");
    int type = 0;
    if (!(in >> type)) return false;
    return type != 0;
}

}  // namespace

ComDevices::ComDevices() : ComDevices(Probe{&isCharDevice, &uartBehind}) {}

ComDevices::ComDevices(Probe probe) : probe_(std::move(probe)) {}

std::optional<int> ComDevices::portNumber(std::string_view name) {
    if (name.size() != 4) return std::nullopt;
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(name[0]) != 'C' || up(name[1]) != 'O' || up(name[2]) != 'M') return std::nullopt;
    // With kPorts at 4 the last character must be '1' to '4', which also keeps the index into
    // fixed_ in range.
    if (name[3] < '1' || name[3] > '0' + kPorts) return std::nullopt;
    return name[3] - '0';
}

std::optional<std::string> ComDevices::device(std::string_view portName) const {
    auto n = portNumber(portName);
    if (!n) return std::nullopt;
    // Ports count from 1 but devices from 0: "com3" gives 3, so fixed_[2] and then ttyS2, ttyUSB2
    // or ttyACM2. A fixed path is returned without probing.
    const auto& fixed = fixed_[static_cast<std::size_t>(*n - 1)];
    if (!fixed.empty()) return fixed;

    const std::string index = std::to_string(*n - 1);
    const std::string ttyS = "ttyS" + index;
    if (probe_.present(ttyS) && probe_.hasUart(ttyS)) return "/dev/" + ttyS;
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        std::string name = prefix + index;
        if (probe_.present(name)) return "/dev/" + name;
    }
    return "/dev/" + ttyS;
}

void ComDevices::setDevice(int port, std::string path) {
    if (port < 1 || port > kPorts) return;
    fixed_[static_cast<std::size_t>(port - 1)] = std::move(path);
}

}  // namespace tallux
