// Feeds arbitrary bytes to the backup-archive reader and restores what it
// accepts into an empty data directory. The first byte chooses the form:
// 0 takes the rest as the archive file itself; anything else builds a
// well-formed archive (with a manifest of the right sizes and checksums)
// from entries "name index, 16-bit length, bytes", so that the checks of
// what the files are get reached. A restore that says it was done must leave
// files that open as the blocks their names say.
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/backup_archive.h"
#include "store/isam.h"
#include "store/record_keys.h"

namespace {

using namespace tallux;
namespace fs = std::filesystem;

const char* const kNames[] = {"MedlReda.Dat", "Medl01.Dat", "Medl01.Ix", "Anm0101.Dat", "Anm0101.Ix",
                              "Lag0101.Dat",  "giroP.Dat",  "giroP.Ix",  "RUZU.VOZ",    "MEDL02.DAT",
                              "Medl02.ix",    "notes.txt",  "../x.Dat",  "MANIFEST",    "Medl01.Dat"};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

std::string& workDir() {
    static std::string dir = [] {
        char tmpl[] = "/dev/shm/tallux-fuzz-archive-XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (!d) std::abort();
        return std::string(d);
    }();
    return dir;
}

void writeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string manifest = "TALLUX-BACKUP 1\ncreated 2026-12-22 05:00:00\nkind manual\ndatadir /x\n";
    for (const auto& [n, b] : entries)
        manifest += "file " + Sha256Hex(reinterpret_cast<const uint8_t*>(b.data()), b.size()) + " " +
                    std::to_string(b.size()) + " " + n + "\n";
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, path.c_str());
    auto add = [&](const std::string& name, const std::string& body) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, static_cast<la_int64_t>(body.size()));
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        archive_write_data(a, body.data(), body.size());
        archive_entry_free(e);
    };
    add("MANIFEST", manifest);
    for (const auto& [n, b] : entries) add(n, b);
    archive_write_close(a);
    archive_write_free(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path = workDir() + "/in.tar.gz";
    const std::string dir = workDir() + "/data";
    fs::remove_all(dir);
    if (data[0] == 0) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        std::vector<std::pair<std::string, std::string>> entries;
        std::size_t p = 1;
        while (p + 3 <= size) {
            const std::string name = kNames[data[p] % kNameCount];
            std::size_t len = data[p + 1] | (std::size_t(data[p + 2]) << 8);
            p += 3;
            // The settings file's length is easier reached as a mark.
            if (len == 0xFFFF) len = 42757;
            std::string body;
            if (len == 42757) body.assign(len, 'A');
            const std::size_t n = std::min(len, size - p);
            if (len != 42757) body.assign(reinterpret_cast<const char*>(data + p), n);
            else body.replace(0, n, reinterpret_cast<const char*>(data + p), n);
            p += n;
            entries.emplace_back(name, body);
        }
        writeArchive(path, entries);
    }
    ArchiveInfo info = ReadArchiveInfo(path);
    (void)VerifyArchive(path);
    const LocalTime now{2026, 12, 22, 6, 0, 0};
    BackupResult r = RestoreBackup(path, dir, dir + "/RUZU.VOZ", now);
    if (!r.ok) {
        // Refused: nothing is left of it but the directory and its lock.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            const std::string n = e.path().filename().string();
            if (n != ".tallux-kopiering.lock") std::abort();
        }
        return 0;
    }
    if (!info.readable) std::abort();
    Store st;
    st.InitIsam(0, 200);
    for (const auto& f : info.files) {
        if (f.name.size() < 4 || (f.name.compare(f.name.size() - 4, 4, ".Dat") != 0 &&
                                  f.name.compare(f.name.size() - 4, 4, ".DAT") != 0))
            continue;
        const std::string base = f.name.substr(0, f.name.size() - 4);
        int32_t len = 0;
        std::string lower = base;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "medlreda") len = 7892;
        else if (lower.rfind("medl", 0) == 0) len = 1113;
        else if (lower.rfind("anm", 0) == 0) len = 5318;
        else if (lower.rfind("lag", 0) == 0) len = 741;
        else if (lower.rfind("giro", 0) == 0) len = 1708;
        BlockHandle h = st.OpenFileBlockOf(dir + "/" + base, len, true);
        // A restored block opens as what its name says (an index left
        // flagged open is the automatic repair's business).
        if (!st.StoreOK() && st.IsamError() != isam_err::IndexOpen) std::abort();
        if (h != kNoBlock) st.CloseFileBlock(h);
    }
    st.ExitIsam();
    return 0;
}
