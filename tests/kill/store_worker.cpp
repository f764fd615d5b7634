// A program that opens one keyed block for writing and changes it as the
// random-kill test's worker does, for the store kill test to stop at every
// durable step: tallux_store_worker BLOCK FIRST-ID ADDS [CHANGE-REC DELETE-REC]
// adds ADDS records (ids FIRST-ID on, each written and keyed), then changes
// and deletes the records given (0: none), then closes the block. Every
// operation that returned is told on stdout as "A|C|D record id version".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "isam_fixture.h"
#include "store/isam.h"

using namespace tallux;

namespace {
constexpr int32_t kLen = 1113;
std::string keyFor(int32_t id) { return "C" + std::to_string(1000000 + id); }
std::string recordFor(int32_t id, uint32_t version) {
    std::string r = test::makeRecord(kLen, keyFor(id), version);
    std::memcpy(r.data() + 40, &id, 4);
    return r;
}
void tell(char what, int32_t n, int32_t id, uint32_t v) {
    std::printf("%c %d %d %u\n", what, n, id, v);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string name = argv[1];
    const int32_t first = std::atoi(argv[2]);
    const int adds = std::atoi(argv[3]);
    const int32_t change = argc > 4 ? std::atoi(argv[4]) : 0;
    const int32_t remove = argc > 5 ? std::atoi(argv[5]) : 0;
    Store s;
    s.InitIsam(0, 200);
    BlockHandle h = s.OpenFileBlock(name);
    if (!s.StoreOK()) return 10;
    for (int i = 0; i < adds; ++i) {
        const int32_t id = first + i;
        std::string r = recordFor(id, 0);
        const int32_t n = s.AddRec(h, r.data());
        if (!s.StoreOK()) return 14;
        s.PutRec(h, n, r.data());
        if (!s.StoreOK()) return 15;
        s.AddKey(h, 1, n, keyFor(id));
        if (!s.StoreOK()) return 16;
        tell('A', n, id, 0);
    }
    auto idAt = [&](int32_t n) {
        std::string r(kLen, 0);
        s.GetRec(h, n, r.data());
        int32_t id = 0;
        std::memcpy(&id, r.data() + 40, 4);
        return id;
    };
    if (change > 0) {
        const int32_t id = idAt(change);
        if (!s.StoreOK()) return 17;
        tell('c', change, id, 7);  // begins: either version stands
        std::string r = recordFor(id, 7);
        s.PutRec(h, change, r.data());
        if (!s.StoreOK()) return 11;
        tell('C', change, id, 7);
    }
    if (remove > 0) {
        const int32_t id = idAt(remove);
        if (!s.StoreOK()) return 18;
        tell('d', remove, id, 0);  // begins: it may or may not be gone
        s.DeleteKey(h, 1, remove, keyFor(id));
        if (!s.StoreOK()) return 12;
        s.DeleteRec(h, remove);
        if (!s.StoreOK()) return 13;
        tell('D', remove, id, 0);
    }
    s.CloseFileBlock(h);
    return s.StoreOK() ? 0 : 19;
}
