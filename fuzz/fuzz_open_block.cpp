// Feeds arbitrary bytes to the store as the files of a block: the input is
// "record kind, 32-bit length of the data file, the data file, the index".
// The block is opened read-only and for writing; whatever opens must read
// without fault, its index must name only records of the file, and lead to
// no more live records than the header counts. A writable block takes one
// more record and opens again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/isam.h"
#include "store/record_keys.h"
#include "store/verify.h"

namespace {

using namespace tallux;
namespace fs = std::filesystem;

std::string& workDir() {
    static std::string dir = [] {
        char tmpl[] = "/dev/shm/tallux-fuzz-block-XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (!d) std::abort();
        return std::string(d);
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* p, std::size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (n) std::fwrite(p, 1, n, f);
    std::fclose(f);
}

// Reads every record by key and by number; the count of live records the
// index leads to.
int32_t readAll(Store& st, BlockHandle h, int32_t recLen, int keys) {
    std::vector<uint8_t> buf(static_cast<std::size_t>(recLen));
    const int32_t len = st.FileLen(h);
    for (int32_t n = 1; n < len && n < 5000; ++n) st.GetRec(h, n, buf.data());
    if (keys == 0) return -1;
    int32_t live = 0;
    st.ClearKey(h, 1);
    std::string key;
    for (int i = 0; i < 20000; ++i) {
        const int32_t n = st.NextKey(h, 1, key);
        if (!st.StoreOK()) break;
        if (n <= 0 || n >= len) std::abort();  // an entry beyond the file
        st.GetRec(h, n, buf.data());
        if (!st.StoreOK()) std::abort();
        uint32_t mark = 0;
        std::memcpy(&mark, buf.data(), 4);
        if (mark == 0) ++live;  // a key of a deleted record is read as deleted
    }
    std::string probe = "M";
    st.SearchKey(h, 1, probe);
    st.FindKey(h, 1, "Medlem");
    return live;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    static const int32_t kLengths[] = {1113, 5318, 741, 7892, 1708};
    const int32_t recLen = kLengths[data[0] % 5];
    uint32_t datLen = 0;
    std::memcpy(&datLen, data + 1, 4);
    const std::size_t rest = size - 5;
    if (datLen > rest) datLen = static_cast<uint32_t>(rest);
    const std::string dir = workDir() + "/data";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string name = dir + "/Blk01";
    writeFile(name + ".Dat", data + 5, datLen);
    if (rest > datLen) writeFile(name + ".Ix", data + 5 + datLen, rest - datLen);
    const BlockKind* kind = BlockKindForLength(recLen);
    {
        // As check reads it: the key function of the record length the header states.
        VerifyReport v = verifyBlockOfLength(name, [](int32_t length) {
            const BlockKind* k = length > 0 ? BlockKindForLength(length) : nullptr;
            return k && k->keyOf ? RecordKeyFunction([k](const uint8_t* r) { return k->keyOf(r); })
                                 : RecordKeyFunction();
        });
        (void)v;
    }
    Store st;
    st.InitIsam(0, 200);
    BlockHandle h = st.OpenFileBlockOf(name, recLen, true);
    if (st.StoreOK()) {
        const int keys = kind ? kind->numberOfKeys : 0;
        const int32_t live = readAll(st, h, recLen, keys);
        if (keys > 0 && live > st.UsedRecs(h)) std::abort();  // opened, but the index does not agree
        st.CloseFileBlock(h);
    }
    h = st.OpenFileBlockOf(name, recLen, false);
    if (st.StoreOK()) {
        const int keys = kind ? kind->numberOfKeys : 0;
        readAll(st, h, recLen, keys);
        std::vector<uint8_t> rec(static_cast<std::size_t>(recLen), 0);
        std::memcpy(rec.data() + 4, "Medlem", 6);
        st.BeginOperation();
        const int32_t n = st.AddRec(h, rec.data());
        if (st.StoreOK() && keys > 0) st.AddKey(h, 1, n, "Medlem");
        st.EndOperation();
        st.CloseFileBlock(h);
        h = st.OpenFileBlockOf(name, recLen, true);
        if (!st.StoreOK()) std::abort();  // what was written whole opens again
        const int32_t live = readAll(st, h, recLen, keys);
        if (keys > 0 && live > st.UsedRecs(h)) std::abort();
        st.CloseFileBlock(h);
    }
    st.ExitIsam();
    return 0;
}
