// tallux-cli check --data DIR: every file block of a data directory opened
// read-only and checked: record length, slots, live records, index entries,
// and whether the index matches the data (every live record's key present
// once, no key for a deleted record, keys in order). Exit status 1 when
// anything is inconsistent.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

#include "cli_ui.h"
#include "command.h"
#include "store/ansi.h"
#include "store/record_keys.h"
#include "store/verify.h"

namespace {

using namespace tallux;
namespace fs = std::filesystem;

constexpr const char* kUsage = "check --data DIR";

bool endsWithDat(const std::string& f) {
    return f.size() > 4 && ::strcasecmp(f.c_str() + f.size() - 4, ".dat") == 0;
}

// Club database first, then member files, competition and team files, giro
// registers and anything else, each group in name order.
int group(const std::string& base) {
    auto starts = [&](const char* p) { return ::strncasecmp(base.c_str(), p, std::char_traits<char>::length(p)) == 0; };
    if (::strcasecmp(base.c_str(), "MedlReda") == 0) return 0;
    if (starts("Medl")) return 1;
    if (starts("Anm")) return 2;
    if (starts("Lag")) return 3;
    if (starts("giro")) return 4;
    return 5;
}

int run(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kUsage, dir)) return 2;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "tallux-cli check: \"%s\" är inget bibliotek\n", dir.c_str());
        return 1;
    }
    std::vector<std::string> bases;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string f = e.path().filename().string();
        if (e.is_regular_file(ec) && endsWithDat(f)) bases.push_back(f.substr(0, f.size() - 4));
    }
    if (ec) {
        std::fprintf(stderr, "tallux-cli check: kan inte läsa \"%s\": %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(bases.begin(), bases.end(), [](const std::string& a, const std::string& b) {
        int ga = group(a), gb = group(b);
        return ga != gb ? ga < gb : a < b;
    });
    if (bases.empty()) {
        std::printf("%s: inga datafiler\n", dir.c_str());
        return 1;
    }
    bool allOk = true;
    for (const auto& base : bases) {
        const std::string name = (fs::path(dir) / base).string();
        VerifyReport r = verifyBlock(name);
        const BlockKind* kind = r.recordLength > 0 ? BlockKindForLength(r.recordLength) : nullptr;
        if (kind && kind->keyOf) r = verifyBlock(name, [kind](const uint8_t* rec) { return kind->keyOf(rec); });
        std::string line = base + ": ";
        if (r.recordLength > 0) {
            line += "postlängd " + std::to_string(r.recordLength);
            if (kind) line += " (" + ansiToUtf8(kind->name) + ")";
            line += ", platser " + std::to_string(r.slots) + ", levande poster " + std::to_string(r.liveRecords) +
                    ", raderade " + std::to_string(r.deletedRecords);
            if (r.keys > 0)
                line += ", indexposter " + std::to_string(r.indexEntries) +
                        (r.ok ? ", index stämmer" : ", index stämmer inte");
            else
                line += ", inget index";
        }
        if (!kind && r.recordLength > 0) line += ", okänd postlängd";
        line += r.ok ? "  OK" : "  FEL";
        std::printf("%s\n", line.c_str());
        for (const auto& p : r.problems) std::printf("  fel: %s\n", p.c_str());
        for (const auto& n : r.notes) std::printf("  not: %s\n", n.c_str());
        if (!r.ok) allOk = false;
    }
    std::printf("%s\n", allOk ? "Alla filer är hela." : "Fel hittades: bygg om klubbens filer (tallux-cli rebuild).");
    return allOk ? 0 : 1;
}

cli::Registrar reg({"check", kUsage, "kontrollerar alla datafiler och deras index (endast läsning)", &run});

}  // namespace
