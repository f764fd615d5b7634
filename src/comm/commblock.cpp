#include "comm/commblock.h"

namespace tallux {

void CommBlock::setDefaults() {
    bytes_.fill(0);
    bytes_[kPort] = 2;  // the third serial port
    bytes_[81] = 4;
    bytes_[82] = 4;
    bytes_[87] = 1;
    bytes_[89] = 1;
}

}  // namespace tallux
