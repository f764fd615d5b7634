// Feeds arbitrary bytes to the import as an exchange file, into a data
// directory with one club. Afterwards the files must open and the member
// count must agree with the index.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ui/messages.h"
#include "workspace/workspace.h"
#include "exchange/import.h"

namespace {

using namespace tallux;

class QuietUi : public Ui {
public:
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view, std::string_view) override { return BoxAnswer::Ok; }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
};

std::string& workDir() {
    static std::string dir = [] {
        // A memory file system keeps the store's syncs cheap.
        char tmpl[] = "/dev/shm/tallux-fuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (!d) std::abort();
        return std::string(d);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string dir = workDir() + "/data";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = workDir() + "/in.txt";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    QuietUi ui;
    {
        Workspace ws(ui);
        ws.open(dir);
        Store& store = ws.store;
        Session& s = ws.session;
        MemberStore& members = ws.members;
        CompetitionStore& comps = ws.competitions;
        store.CreateFileBlock(s.blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        s.OpenClubDb();
        BlankClub(s.club);
        s.club.setKlubbnamn("Fuzz");
        int32_t n = 0;
        s.WriteClub(true, n);
        s.CreateMemberFile();
        s.CloseYearFiles();
        s.club.setTävlingsår(1);
        s.OpenYearFiles(true);
        CollectingLogList log;
        {
            Importer imp(s, members, comps, ui, log);
            imp.ImportPaths({file});
        }
        // Every key leads to a live record, and there are as many keys as live members.
        if (s.membersOpen()) {
            int32_t rn = 0, keyed = 0;
            members.ReadMember(kReadRewind, {}, rn);
            for (;;) {
                KeyRead r = members.ReadMember(kReadNext, {}, rn);
                if (r.atEnd) break;
                if (!r.found) std::abort();
                ++keyed;
            }
            if (keyed != s.memberCount()) std::abort();
        }
    }
    return 0;
}
