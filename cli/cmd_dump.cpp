// tallux-cli dump FILE.Dat: the live records of a data file, field by field.
// The data file is read directly (never through the index), so a block
// whose index was left open or is damaged can still be looked at.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "store/ansi.h"
#include "store/blockfile.h"
#include "store/record_keys.h"

namespace {

using namespace tallux;

// Prints the message and returns 1, so a failing check in run can report and leave in one
// statement.
int fail(const std::string& utf8) {
    std::fprintf(stderr, "tallux-cli dump: %s\n", utf8.c_str());
    return 1;
}

// Works from the file alone: it finds the file, reads its header, picks the record layout by
// record length and prints each live slot. A wrong command line gives status 2, everything that
// fails later gives 1.
int run(const std::vector<std::string>& args) {
    auto files = cli::positional(args, {});
    if (files.size() != 1) {
        std::fprintf(stderr, "Användning: tallux-cli dump FIL.Dat\n");
        return 2;
    }
    std::string path = files[0];
    std::string found;
    // The name is tried as typed and then in the form blockPath gives it for "Dat". The open below
    // uses found, the name the search settled on, not what was typed.
    if (!store::existsIgnoringCase(path, &found) &&
        !store::existsIgnoringCase(store::blockPath(path, "Dat"), &found))
        return fail("filen \"" + path + "\" finns inte");
    const int fd = ::open(found.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("kan inte öppna \"" + found + "\": " + std::strerror(errno));
    // Closes the descriptor on every return below, including the early ones through fail.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    uint64_t size = 0;
    if (int e = store::fileSize(fd, size)) return fail("kan inte läsa \"" + found + "\": " + std::strerror(e));
    uint8_t head[store::kDatHeaderMax];
    // A file shorter than the largest header is read only to its end; decodeDatHeader is told how
    // many bytes it got and decides whether they are enough.
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(size, sizeof head));
    store::DatHeader hdr;
    if (store::readAt(fd, head, n, 0) != 0 || store::decodeDatHeader(head, n, hdr) != store::HeaderState::Ok)
        return fail("\"" + found + "\" är ingen datafil eller dess huvud är skadat");

    // The record length is what selects the layout, not the file name. An unknown length stops
    // here, before it is used as a divisor or a buffer size.
    const BlockKind* kind = BlockKindForLength(static_cast<int32_t>(hdr.recLen));
    if (!kind) return fail("okänd postlängd " + std::to_string(hdr.recLen) + " i \"" + found + "\"");

    // Records beyond the end of a cut-off file are reported, not invented.
    uint64_t slots = hdr.slots;
    // With recLen 100, 11 slots in the header and 750 bytes on disk, whole is 7: records 1 to 6
    // are printed and the last line says 6 of 10. A partly present record is left out.
    const uint64_t whole = size / hdr.recLen;
    bool cut = false;
    if (whole < slots) {
        slots = whole;
        cut = true;
    }
    std::printf("# %s, postlängd %u, poster %u, aktiva %u\n", ansiToUtf8(kind->name).c_str(), hdr.recLen,
                hdr.slots - 1, hdr.live);
    std::vector<uint8_t> rec(hdr.recLen);
    // Slot 0 holds the header, so records are numbered from 1 and lie at r * recLen.
    for (uint64_t r = 1; r < slots; ++r) {
        if (int e = store::readAt(fd, rec.data(), rec.size(), r * hdr.recLen))
            return fail("kan inte läsa post " + std::to_string(r) + ": " + std::strerror(e));
        // A record is live only when its first four bytes are all zero; one nonzero byte among
        // them is enough to skip it.
        if (rec[0] | rec[1] | rec[2] | rec[3]) continue;  // deleted
        std::printf("\n[%llu]\n", static_cast<unsigned long long>(r));
        for (const auto& line : DecodeRecord(*kind->layout, rec.data(), kind->textsInOem))
            std::printf("%s\n", line.c_str());
    }
    // Told last, so that the records that do exist are printed first; the status is still 1.
    if (cut) return fail("filen är avkortad: " + std::to_string(slots - 1) + " av " + std::to_string(hdr.slots - 1) +
                         " poster finns");
    return 0;
}

CommandRegistrar reg({0, "dump", "dump FIL.Dat", "visar en datafils aktiva poster fält för fält", {.runnerOpens = false},
                      [](CommandRun& r) { return run(r.args); }});

}  // namespace
