// Whole operations of tallux-cli killed at their durable steps (every write,
// sync, rename, unlink and truncation, or a few hundred spread over them):
// after each kill the next command opens the files, "check" passes, and the
// club exports as it did before the operation or as it does after it.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_ui.h"
#include "store/opjournal.h"
#include "testsupport.h"
#include "workspace/workspace.h"

namespace fs = std::filesystem;

namespace {

struct CliResult {
    int status;
    std::string out;
};

// Runs tallux-cli with the shim killing it at step killAt (0: not at all,
// the steps counted into log when given).
CliResult cli(const std::string& args, long killAt = 0, const std::string& log = {}, long fileLimit = 0) {
    std::string env;
    if (killAt > 0 || !log.empty()) {
        // Under the address sanitizer the shim comes before its runtime.
        env = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" + std::string(TALLUX_KILLSHIM) + " ";
        if (killAt > 0) env += "KILL_AT=" + std::to_string(killAt) + " ";
        if (!log.empty()) env += "KILL_LOG=" + log + " ";
    }
    std::string limit = fileLimit > 0 ? "ulimit -f " + std::to_string(fileLimit) + "; " : "";
    const std::string cmd = limit + env + TALLUX_CLI_PATH + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : (WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1), out};
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An export without its comment lines (they carry the time of the export).
std::string exportText(const fs::path& p) {
    std::istringstream in(readAll(p));
    std::string line, out;
    while (std::getline(in, line))
        if (line.empty() || line[0] != ';') out += line + "\n";
    return out;
}

long countSteps(const std::string& log) {
    std::ifstream in(log);
    long n = 0;
    std::string line;
    while (std::getline(in, line)) ++n;
    return n;
}

// A club of `members` members and `comps` competitions with entries and team
// lines, in the import format (ASCII, so code page 850 as it stands).
std::string clubFile(int members, int comps, const std::string& club = "OK Kill") {
    std::ostringstream f;
    f << "*Bas\r\n" << club << ",5050-1234,,BG,A,150.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\n";
    f << "Box 1,,,,\r\nS,,,,\r\nR,,,,\r\nK,,,,\r\nGiro\r\n";
    for (int i = 0; i < 8; ++i) f << ".\r\n";
    for (int m = 1; m <= members; ++m) {
        f << "*Personer\r\n";
        f << m << ",Efternamn" << m << ",Fornamn" << m << ",Gatan " << m << ",12345,Ort,550101-1234,"
          << (m % 2 ? "A" : "U") << "," << (m % 2 ? "A" : "U") << ",08-1,,123,,H21,1234,,,\r\n";
    }
    f << "*AnmVal\r\n2\r\n";
    for (int c = 1; c <= comps; ++c) {
        f << "*T\x84vling\r\n";  // "Tävling" in code page 850
        f << "Tavling " << c << ",Arr " << c << "\r\n";
        f << "Lordag,24-05-" << (c < 10 ? "0" : "") << c << ",,,\r\n";
        f << "100.00,50.00,80.00,*1.5,1,0\r\n,,,0,0,0,0\r\n,,,,\r\n";
        f << "*Laganm\r\n2,H21,300.00,1,12,5000,5100\r\n";
        for (int e = 1; e <= 5; ++e) {
            const int m = (c * 7 + e * 3) % members + 1;
            f << "*MedlAnm\r\nFornamn" << m << ",Efternamn" << m << ",H21,1,0,0,0,0,3,40,3600,3700,36000,\r\n";
        }
    }
    return f.str();
}

class KillTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::path(work / "base");
        fs::create_directories(base);
        ASSERT_EQ(cli("init --data " + base.string()).status, 0);
    }
    std::string exportOf(const fs::path& data) {
        const fs::path out = fs::path(work / "export.txt");
        fs::remove(out);
        CliResult r = cli("export club --data " + data.string() + " --club 1 --out " + out.string());
        if (r.status != 0) return "(ingen klubb)";
        std::string all = exportText(out);
        CliResult c = cli("export competitions --data " + data.string() + " --club 1 --year 2 --out " + out.string());
        if (c.status == 0) all += exportText(out);
        // The records with their numbers, which a rebuild changes.
        if (withDump) all += cli("dump " + (data / "Medl01.Dat").string()).out + cli("dump " + (data / "Anm0201.Dat").string()).out;
        return all;
    }
    void copyTo(const fs::path& from, const fs::path& to) {
        fs::remove_all(to);
        fs::copy(from, to, fs::copy_options::recursive);
    }
    // Kills `args` (with DATA for the data directory) at spread steps of a
    // copy of `before`; every kill leaves the before or the after state.
    void killAll(const fs::path& before, const std::string& args, int most) {
        const fs::path probe = fs::path(work / "probe");
        copyTo(before, probe);
        const std::string wanted = exportOf(before);
        const std::string log = (work / "steps.log");
        fs::remove(log);
        auto withData = [&](const fs::path& d) {
            std::string a = args;
            a.replace(a.find("DATA"), 4, d.string());
            return a;
        };
        cli(withData(probe), 0, log);
        const long steps = countSteps(log);
        const std::string after = exportOf(probe);
        ASSERT_GT(steps, 0);
        ASSERT_NE(after, wanted);
        const long stride = std::max<long>(1, steps / most);
        int runs = 0, asBefore = 0, asAfter = 0;
        for (long k = 1; k <= steps; k += stride) {
            SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
            const fs::path d = fs::path(work / "run");
            copyTo(before, d);
            CliResult r = cli(withData(d), k);
            ASSERT_EQ(r.status, 128 + SIGKILL);
            CliResult check = cli("check --data " + d.string());
            ASSERT_EQ(check.status, 0) << check.out;
            const std::string now = exportOf(d);
            ASSERT_TRUE(now == wanted || now == after) << "neither before nor after";
            ++runs;
            (now == wanted ? asBefore : asAfter)++;
        }
        RecordProperty("steps", static_cast<int>(steps));
        RecordProperty("runs", runs);
        std::printf("%s: %ld steps, %d kills, %d as before, %d as after\n", args.c_str(), steps, runs, asBefore,
                    asAfter);
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }
    tallux::test::TempDir work;
    fs::path base;
    bool withDump = false;
};

TEST_F(KillTest, ImportIntoAnEmptyDatabase) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(60, 6);
    killAll(base, "import --data DATA " + (work / "club.txt"), 300);
}

TEST_F(KillTest, ImportOverAnExistingClub) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(60, 6);
    ASSERT_EQ(cli("import --data " + base.string() + " " + (work / "club.txt")).status, 0);
    // More members and entries into the same club (its number chosen).
    std::string more = clubFile(80, 8);
    more = more.substr(more.find("*Personer"));
    std::ofstream(std::string(work / "more.txt"), std::ios::binary) << more;
    killAll(base, "import --data DATA --club 1 " + (work / "more.txt"), 200);
}

// Members read back from a sheet: changes of many members and new ones, one
// operation whatever the moment of the kill.
TEST_F(KillTest, MembersFromASheet) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(40, 2);
    ASSERT_EQ(cli("import --data " + base.string() + " " + (work / "club.txt")).status, 0);
    std::ofstream sheet(std::string(work / "m.csv"), std::ios::binary);
    sheet << "Medlemsnr;Efternamn;Förnamn;Telefon;Avgiftskategori\r\n";
    for (int m = 1; m <= 40; m += 3) sheet << m << ";Efternamn" << m << ";Fornamn" << m << ";070-" << m << ";U\r\n";
    for (int m = 1; m <= 6; ++m) sheet << ";Ny" << m << ";Person;;A\r\n";
    sheet.close();
    withDump = true;
    killAll(base, "import-members --data DATA --club 1 " + (work / "m.csv"), 120);
}

TEST_F(KillTest, AFileSizeLimitLeavesTheDataAsBefore) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(60, 6);
    ASSERT_EQ(cli("import --data " + base.string() + " " + (work / "club.txt")).status, 0);
    const std::string before = exportOf(base);
    std::string more = clubFile(400, 20);
    more = more.substr(more.find("*Personer"));
    std::ofstream(std::string(work / "more.txt"), std::ios::binary) << more;
    // 200 blocks of 512 bytes: room for what is there, not for the import.
    CliResult r = cli("import --data " + base.string() + " --club 1 " + (work / "more.txt"), 0, {}, 200);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(cli("check --data " + base.string()).status, 0);
    EXPECT_EQ(exportOf(base), before);
}

TEST_F(KillTest, AReadOnlyCommandMakesNoSyncAndNoWrite) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(20, 2);
    ASSERT_EQ(cli("import --data " + base.string() + " " + (work / "club.txt")).status, 0);
    const std::string log = (work / "ro.log");
    const fs::path out = fs::path(work / "m.txt");
    cli("check --data " + base.string(), 0, log);
    cli("export members --data " + base.string() + " --club 1 --out " + out.string(), 0, log);
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        // The export writes its own file and nothing else.
        if (line.find("m.txt") != std::string::npos) continue;
        // Opening a file that is there, without cutting it, changes nothing.
        if (line.find(" open ") != std::string::npos && line.find(" trunc") == std::string::npos) continue;
        ADD_FAILURE() << "a command that changes nothing did: " << line;
    }
}

}  // namespace

namespace {

// Damaged and foreign files: each gives a message and an exit status, never
// a signal; "repair" (or the next open) brings the files back where the
// records are intact.
TEST_F(KillTest, DamagedAndForeignFilesGiveAMessageAndNoSignal) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(30, 3);
    ASSERT_EQ(cli("import --data " + base.string() + " " + std::string(work / "club.txt")).status, 0);
    const fs::path d = fs::path(work / "d");
    auto members = [&] {
        const fs::path out = fs::path(work / "m.txt");
        fs::remove(out);
        CliResult r = cli("export members --data " + d.string() + " --club 1 --out " + out.string());
        return std::make_pair(r.status, exportText(out));
    };
    copyTo(base, d);
    const auto good = members();
    ASSERT_EQ(good.first, 0);
    struct Case {
        const char* what;
        std::function<void()> damage;
        bool readable;  // the members can be read again (after repair)
        bool refused;   // the members' export refuses the file
    };
    const std::vector<Case> cases = {
        {"an entry file over Medl01.Dat", [&] { fs::copy_file(d / "Anm0201.Dat", d / "Medl01.Dat", fs::copy_options::overwrite_existing); }, false, true},
        {"the club database over Lag0201.Dat", [&] { fs::copy_file(d / "MedlReda.Dat", d / "Lag0201.Dat", fs::copy_options::overwrite_existing); }, false, false},
        {"one flipped bit in the header of Medl01.Dat", [&] {
             std::string b = readAll(d / "Medl01.Dat");
             b[17] ^= 0x04;
             std::ofstream(d / "Medl01.Dat", std::ios::binary) << b;
         }, true, false},
        {"0 bytes in Lag0201.Dat", [&] { std::ofstream(d / "Lag0201.Dat", std::ios::trunc); }, true, false},
        {"a foreign journal", [&] {
             // A committed record of another directory's files.
             const fs::path other = fs::path(work / "other");
             copyTo(base, other);
             std::ofstream(std::string(work / "two.txt"), std::ios::binary) << clubFile(5, 1, "Annan");
             cli("import --data " + other.string() + " " + std::string(work / "two.txt"), 28);
             fs::remove(d / "Medl01.Dat");
             fs::copy_file(other / "Tallux.Jnl", d / "Tallux.Jnl", fs::copy_options::overwrite_existing);
             fs::copy_file(base / "Medl01.Dat", d / "Medl01.Dat");
             std::string b = readAll(d / "Medl01.Dat");
             std::ofstream(d / "Medl01.Dat", std::ios::binary) << b.substr(0, 1113 * 3);
         }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copyTo(base, d);
        c.damage();
        const CliResult check = cli("check --data " + d.string());
        EXPECT_LT(check.status, 128) << "check ended by a signal";
        const auto m = members();
        EXPECT_LT(m.first, 128) << "export ended by a signal";
        const CliResult repair = cli("repair --data " + d.string() + " --club 1");
        EXPECT_LT(repair.status, 128) << "repair ended by a signal";
        if (c.readable) {
            EXPECT_EQ(repair.status, 0);
            EXPECT_EQ(cli("check --data " + d.string()).status, 0) << cli("check --data " + d.string()).out;
        } else {
            EXPECT_NE(check.status, 0);  // a foreign file is found and named
        }
        if (c.refused) {
            EXPECT_NE(m.first, 0);  // refused, not read
        }
    }
}

// A new club in the place of an old one starts with empty files; the old
// files are set aside, never taken over (every member twice before).
TEST_F(KillTest, ANewClubNeverTakesOverTheFilesOfAnOldOne) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(7, 2);
    ASSERT_EQ(cli("import --data " + base.string() + " " + std::string(work / "club.txt")).status, 0);
    ASSERT_EQ(cli("init --yes --data " + base.string()).status, 0);
    ASSERT_EQ(cli("import --data " + base.string() + " " + std::string(work / "club.txt")).status, 0);
    const CliResult check = cli("check --data " + base.string());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("Medl01: postlängd 1113 (medlemsfil), platser 8, levande poster 7"), std::string::npos)
        << check.out;
    bool setAside = false;
    for (auto& e : fs::directory_iterator(base))
        if (e.path().filename().string().rfind("Undanlagt-", 0) == 0) setAside = fs::exists(e.path() / "Medl01.Dat");
    EXPECT_TRUE(setAside);
}

// Three programs in network mode adding 200 members each to one club.
TEST_F(KillTest, ThreeNetworkWritersKeepEveryMemberAndTheCounts) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(1, 0);
    ASSERT_EQ(cli("import --data " + base.string() + " " + std::string(work / "club.txt")).status, 0);
    std::vector<FILE*> runs;
    for (int w = 0; w < 3; ++w) {
        std::ostringstream f;
        for (int m = 1; m <= 200; ++m)
            f << "*Personer\r\n" << m << ",Skrivare" << w << "x" << m << ",Namn,,,,,A,A,,,,,H21,,,,\r\n";
        const std::string file = work / ("w" + std::to_string(w) + ".txt");
        std::ofstream(file, std::ios::binary) << f.str();
        runs.push_back(popen((std::string(TALLUX_CLI_PATH) + " --net import --quiet --data " + base.string() +
                              " --club 1 " + file + " >/dev/null 2>&1")
                                 .c_str(),
                             "r"));
    }
    for (FILE* p : runs) EXPECT_EQ(pclose(p), 0);
    const CliResult check = cli("check --data " + base.string());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("levande poster 601"), std::string::npos) << check.out;
}

}  // namespace

namespace {

// Members deleted through the register, so that the rebuild renumbers.
void deleteMembers(const fs::path& data, const std::vector<int32_t>& numbers) {
    tallux::test::ScriptedUi ui;
    tallux::Workspace ws(ui);
    ASSERT_TRUE(ws.open(data.string()));
    ws.session.OpenClubDb();
    ws.session.SelectClub(1);
    ASSERT_TRUE(ws.session.membersOpen());
    for (int32_t n : numbers) ASSERT_TRUE(ws.members.DeleteMember(n, {}, false));
    ws.close();
}

TEST_F(KillTest, RebuildOfAClubWithDeletedMembers) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(60, 6);
    ASSERT_EQ(cli("import --data " + base.string() + " " + std::string(work / "club.txt")).status, 0);
    // Members that no entry names (rows naming a deleted member are what
    // check reports).
    deleteMembers(base, {3, 6, 9, 13, 15});
    const CliResult check = cli("check --data " + base.string());
    ASSERT_EQ(check.status, 0) << check.out;
    withDump = true;
    killAll(base, "rebuild --data DATA --club 1", 300);
}

}  // namespace

namespace {

// The regular files of a copy directory by name with their bytes, and those
// of the directories files are set aside in ("undan/" + name): but for the
// hidden lock file and an empty journal, everything a kill could leave
// behind counts.
std::map<std::string, std::string> copyState(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n == ".tallux-kopiering.lock") continue;
        // Opening the directory makes an empty journal; one emptied keeps
        // its length and what it held, behind a new salt. Only its records
        // are state.
        if (n == "Tallux.Jnl") {
            const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
            tallux::store::OpScan scan;
            const bool read = fd >= 0 && !tallux::store::scanOpJournal(fd, scan);
            if (fd >= 0) ::close(fd);
            if (read && !scan.headerDamaged && scan.records.empty()) continue;
        }
        if (e.is_directory()) {
            if (n.rfind("Undanlagt-", 0) == 0)
                for (const auto& f : fs::directory_iterator(e.path()))
                    out["undan/" + f.path().filename().string()] = readAll(f.path());
            else
                out[n + "/"] = "";
            continue;
        }
        out[n] = readAll(e.path());
        // A directory's identity is its own (random): not state of the copy.
        if (n == "MedlReda.Dat" && out[n].size() >= 7892) out[n].replace(7892 - 20, 20, 20, '\0');
    }
    return out;
}

std::string differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string out;
    for (const auto& [n, bytes] : a)
        if (!b.count(n) || b.at(n) != bytes) out += n + " ";
    for (const auto& [n, bytes] : b)
        if (!a.count(n)) out += n + "(saknas) ";
    return out;
}

// Kopiera killed at every durable step (write, sync, rename, unlink, create),
// with an older copy of the club in the copy directory and the club changed
// since: once the directory has been met again (opened as a data directory,
// or the next copy into it), it holds the old copy or the new one, byte for
// byte, never a mix. Once with the year that the old copy has, once with no
// year open (the old copy's year files are then set aside).
TEST_F(KillTest, CopyLeavesTheOldCopyOrTheNewOneNeverAMix) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(60, 6);
    ASSERT_EQ(cli("import --data " + base.string() + " " + (work / "club.txt")).status, 0);
    const fs::path src = fs::path(work / "src"), dst = fs::path(work / "kopia");
    const fs::path changed = fs::path(work / "changed"), old = fs::path(work / "old"), fresh = fs::path(work / "new");
    copyTo(base, src);
    fs::remove_all(dst);
    ASSERT_EQ(cli("copy --data " + src.string() + " --club 1 --year 2 --to " + dst.string()).status, 0);
    copyTo(dst, old);
    // The club changes: more members, more competitions in year 2.
    std::string more = clubFile(90, 9);
    more = more.substr(more.find("*Personer"));
    std::ofstream(std::string(work / "more.txt"), std::ios::binary) << more;
    ASSERT_EQ(cli("import --data " + src.string() + " --club 1 " + (work / "more.txt")).status, 0);
    copyTo(src, changed);

    struct Case {
        const char* what;
        std::string args;
        std::string meet;  // what meets the copy directory next
    };
    const std::string copyArgs = "copy --data " + src.string() + " --club 1 ";
    const std::string openIt = "export members --data " + dst.string() + " --club 1 --out " + (work / "m.txt");
    const std::vector<Case> cases = {
        {"with year 2, then opened", copyArgs + "--year 2 --to " + dst.string(), openIt},
        {"without a year, then opened", copyArgs + "--to " + dst.string(), openIt},
        {"with year 2, then copied again from the old club", copyArgs + "--year 2 --to " + dst.string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copyTo(changed, src);
        copyTo(old, dst);
        const std::string log = work / "copy.log";
        fs::remove(log);
        ASSERT_EQ(cli(c.args, 0, log).status, 0);
        const long steps = countSteps(log);
        copyTo(dst, fresh);
        ASSERT_NE(copyState(old), copyState(fresh));
        // The two copies as the next one to meet them leaves them (opening a
        // copy without its year files forgets the year in its club record).
        auto met = [&](const fs::path& copy) {
            copyTo(copy, dst);
            if (!c.meet.empty()) {
                EXPECT_EQ(cli(c.meet).status, 0);
            }
            return copyState(dst);
        };
        auto wantedOld = met(old), wantedNew = met(fresh);
        if (c.meet.empty()) {
            // The next copy is one of the old club: it must end as that copy.
            copyTo(base, src);
            copyTo(old, dst);
            ASSERT_EQ(cli(copyArgs + "--year 2 --to " + dst.string()).status, 0);
            wantedNew = wantedOld = copyState(dst);
        }
        int kills = 0, asOld = 0, asNew = 0;
        for (long k = 1; k <= steps; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
            copyTo(changed, src);
            copyTo(old, dst);
            ASSERT_EQ(cli(c.args, k).status, 128 + SIGKILL);
            ++kills;
            if (c.meet.empty()) {
                // The interrupted copy is finished or dropped first, then the
                // next copy (of the club as it was) goes over it.
                copyTo(base, src);
                ASSERT_EQ(cli(copyArgs + "--year 2 --to " + dst.string()).status, 0);
            } else {
                ASSERT_EQ(cli(c.meet).status, 0);
            }
            const auto now = copyState(dst);
            const bool isOld = now == wantedOld, isNew = now == wantedNew;
            ASSERT_TRUE(isOld || isNew) << "a mix of the old and the new copy: " << differences(now, wantedOld)
                                        << "differ from the old, " << differences(now, wantedNew) << "from the new";
            (isNew && !c.meet.empty() ? asNew : asOld)++;
            const CliResult check = cli("check --data " + dst.string());
            ASSERT_EQ(check.status, 0) << check.out;
        }
        if (c.meet.empty())
            std::printf("copy %s: %ld steps, %d kills, every one ended as the next copy\n", c.what, steps, kills);
        else
            std::printf("copy %s: %ld steps, %d kills, %d old copy, %d new copy\n", c.what, steps, kills, asOld, asNew);
        if (!c.meet.empty()) {
            EXPECT_GT(asOld, 0);
            EXPECT_GT(asNew, 0);
        }
    }
}

// Writers in network mode entering competitions with entries into the same
// year of one club at the same time: the club record's statistics of the
// year keep every writer's entries (check counts them again from the
// entries), and a full recount (repair) finds nothing to change in them.
TEST_F(KillTest, NetworkWritersKeepTheYearStatistics) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(60, 1);
    ASSERT_EQ(cli("import --data " + base.string() + " " + std::string(work / "club.txt")).status, 0);
    std::vector<FILE*> runs;
    for (int w = 0; w < 3; ++w) {
        std::string f = clubFile(60, 8);
        f = "*AnmVal\r\n2\r\n" + f.substr(f.find("*T\x84vling"));
        // Each writer's competitions on dates of their own (month 6, 7, 8).
        for (std::size_t p = 0; (p = f.find("24-05-", p)) != std::string::npos; ++p) f[p + 4] = char('6' + w);
        const std::string file = work / ("c" + std::to_string(w) + ".txt");
        std::ofstream(file, std::ios::binary) << f;
        runs.push_back(popen((std::string(TALLUX_CLI_PATH) + " --net import --quiet --data " + base.string() +
                              " --club 1 " + file + " >/dev/null 2>&1")
                                 .c_str(),
                             "r"));
    }
    for (FILE* p : runs) EXPECT_EQ(pclose(p), 0);
    const CliResult check = cli("check --data " + base.string());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("Anm0201: postlängd 5318 (anmälningsfil), platser 26, levande poster 25"), std::string::npos)
        << check.out;
    // Every row of the statistics as a recount gives it.
    const std::string before = cli("dump " + (base / "MedlReda.Dat").string()).out;
    ASSERT_EQ(cli("repair --data " + base.string() + " --club 1").status, 0);
    EXPECT_EQ(cli("dump " + (base / "MedlReda.Dat").string()).out, before);
}

}  // namespace

namespace {

// check counts the year's statistics again from the entries: a record that
// lost entries is found; entries of a member deleted since, which the
// statistics keep, are not taken for an error.
TEST_F(KillTest, CheckCountsTheYearStatisticsAgain) {
    std::ofstream(std::string(work / "club.txt"), std::ios::binary) << clubFile(20, 2);
    ASSERT_EQ(cli("import --data " + base.string() + " " + (work / "club.txt")).status, 0);
    const fs::path d = fs::path(work / "d");
    copyTo(base, d);
    {
        tallux::Store st;
        st.InitIsam(0, 200);
        tallux::BlockHandle h = st.OpenFileBlockOf((d / "MedlReda").string(), 7892);
        tallux::InfoRec club{};
        st.GetRec(h, 1, club.data());
        ASSERT_EQ(club.StatAntalOrdinarie(2, 0), 10);
        club.setStatAntalOrdinarie(2, 0, 9);
        st.PutRec(h, 1, club.data());
        st.CloseFileBlock(h);
        st.ExitIsam();
    }
    CliResult check = cli("check --data " + d.string());
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("fel: klubbpostens statistik för år 2 räknar 9+0 anmälningar, Anm0201 har 10+0"),
              std::string::npos)
        << check.out;
    // Member 11 is entered in the first competition.
    copyTo(base, d);
    deleteMembers(d, {11});
    check = cli("check --data " + d.string());
    EXPECT_NE(check.out.find("pekar på den raderade medlemsposten 11"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("statistik"), std::string::npos) << check.out;
    ASSERT_EQ(cli("rebuild --data " + d.string() + " --club 1").status, 0);
    check = cli("check --data " + d.string());
    EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace

// ------------------------------------------------------------ IOF XML imports

// The IOF lists into a club of 20 members and 3 competitions of year 2 with
// five entries each.
class IofKillTest : public KillTest {
protected:
    void SetUp() override {
        KillTest::SetUp();
        // Individual entries only: a competition with team lines takes none.
        std::string club = clubFile(20, 3);
        const std::string teams = "*Laganm\r\n2,H21,300.00,1,12,5000,5100\r\n";
        for (std::size_t at; (at = club.find(teams)) != std::string::npos;) club.erase(at, teams.size());
        std::ofstream(std::string(work / "club.txt"), std::ios::binary) << club;
        ASSERT_EQ(cli("import --data " + base.string() + " " + (work / "club.txt")).status, 0);
    }
    std::string write(const std::string& name, const std::string& xml) {
        const std::string path = work / name;
        std::ofstream(path, std::ios::binary) << xml;
        return path;
    }
    static std::string list(const std::string& root, const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
               " xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"3.0\">\n" + body + "</" + root + ">\n";
    }
};

TEST_F(IofKillTest, EventListImportMakesAllItsCompetitionsOrNone) {
    killAll(base, "iof import-events --data DATA --club 1 --year 2 " TALLUX_TEST_DATA "/iof/tavlingar-2024.xml", 150);
}

TEST_F(IofKillTest, StartListImportSetsAllStartTimesOrNone) {
    // The entries of competition 24-05-01 are members 11, 14, 17, 20 and 3.
    std::string starts = "<Event><Name>Tavling 1</Name><StartTime><Date>2024-05-01</Date></StartTime></Event>\n"
                         "<ClassStart><Class><Name>H21</Name></Class>\n";
    int minute = 0;
    for (int m : {11, 14, 17, 20, 3})
        starts += "<PersonStart><Person><Name><Family>Efternamn" + std::to_string(m) + "</Family><Given>Fornamn" +
                  std::to_string(m) + "</Given></Name></Person><Start><StartTime>2024-05-01T11:" +
                  (minute < 10 ? "0" : "") + std::to_string(minute) + ":00+02:00</StartTime></Start></PersonStart>\n",
            minute += 2;
    starts += "</ClassStart>\n";
    const std::string file = write("start.xml", list("StartList", starts));
    killAll(base, "iof import-starts --data DATA --club 1 --year 2 --competition 24-05-01 " + file, 150);
}

TEST_F(IofKillTest, CompetitorListImportChangesAllCardsOrNone) {
    std::string body;
    for (int m = 1; m <= 20; m += 3)
        body += "<Competitor><Person><Name><Family>Efternamn" + std::to_string(m) + "</Family><Given>Fornamn" +
                std::to_string(m) + "</Given></Name><BirthDate>1955-01-01</BirthDate></Person>"
                "<ControlCard punchingSystem=\"SI\">" + std::to_string(500000 + m) + "</ControlCard></Competitor>\n";
    const std::string file = write("medlemmar.xml", list("CompetitorList", body));
    withDump = true;
    killAll(base, "iof import-members --data DATA --club 1 " + file, 150);
}
