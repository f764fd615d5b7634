// The communication block (731 bytes, held in memory beside the settings,
// never stored in the settings file). Byte 80 is the serial port that the
// dialling dialog preselects: 0 first port, 1 second, 2 third, 3 fourth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tallux {

class CommBlock {
public:
    static constexpr std::size_t kSize = 731;
    static constexpr std::size_t kPort = 80;

    CommBlock() { bytes_.fill(0); }

    // The defaults given when the settings file is created: the third port.
    void setDefaults();

    // 0..3; a value outside counts as the first port where it is used.
    uint8_t portIndex() const { return bytes_[kPort]; }
    void setPortIndex(uint8_t v) { bytes_[kPort] = v; }

    std::array<uint8_t, kSize>& bytes() { return bytes_; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_;
};

// The serial-port text that goes with the defaults.
inline constexpr const char* kCommDefaultText = "Com3:96,n,8,1";

}  // namespace tallux
