// A program that changes two keyed blocks in one large operation, which the
// store writes into the journal in pieces before its record commits it:
// tallux_spill_worker DIR RECORDS
// adds RECORDS records to DIR/Medl01; a third of the way it adds 300 to
// DIR/Anm01 and closes that block inside the operation (its image large
// enough to be let go of), two thirds of the
// way it opens it again, reads its first new record back and adds one more.
// "B" on stdout when the operation begins, "E" when it has ended committed,
// "F error" when its end failed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "isam_fixture.h"
#include "store/isam.h"

using namespace tallux;

namespace {
constexpr int32_t kLen = 1113;
std::string keyFor(int32_t id) { return "S" + std::to_string(1000000 + id); }
std::string recordFor(int32_t id) {
    std::string r = test::makeRecord(kLen, keyFor(id), static_cast<uint32_t>(id));
    std::memcpy(r.data() + 40, &id, 4);
    return r;
}
bool add(Store& s, BlockHandle h, int32_t id) {
    const int32_t n = s.AddRec(h, recordFor(id).data());
    if (!s.StoreOK()) return false;
    s.AddKey(h, 1, n, keyFor(id));
    return s.StoreOK();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string dir = argv[1];
    const int records = std::atoi(argv[2]);
    Store s;
    s.InitIsam(0, 200);
    BlockHandle m = s.OpenFileBlock(dir + "/Medl01");
    if (!s.StoreOK()) return 10;
    s.BeginOperation();
    std::printf("B\n");
    std::fflush(stdout);
    for (int i = 1; i <= records; ++i) {
        if (!add(s, m, 1000 + i)) return 11;
        if (i == records / 3) {
            BlockHandle a = s.OpenFileBlock(dir + "/Anm01");
            if (!s.StoreOK()) return 12;
            for (int k = 1; k <= 300; ++k)
                if (!add(s, a, 5000 + k)) return 13;
            s.CloseFileBlock(a);
        }
        if (i == 2 * records / 3) {
            BlockHandle a = s.OpenFileBlock(dir + "/Anm01");
            if (!s.StoreOK()) return 14;
            const int32_t n = s.FindKey(a, 1, keyFor(5001));
            std::string r(kLen, 0);
            s.GetRec(a, n, r.data());
            if (!s.StoreOK() || r != [] { std::string w = recordFor(5001); std::memset(w.data(), 0, 4); return w; }())
                return 15;
            if (!add(s, a, 5301)) return 16;
            s.CloseFileBlock(a);
        }
    }
    if (!s.EndOperation()) {
        std::printf("F %d\n", s.IsamError());
        return 17;
    }
    std::printf("E\n");
    std::fflush(stdout);
    s.CloseFileBlock(m);
    return s.StoreOK() ? 0 : 18;
}
