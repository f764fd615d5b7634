/*
 * Tests the commands that look after a data directory: init, add-club, check, rebuild and copy.
 * Each test starts from an empty temporary directory, usually lets the program itself create two
 * clubs, and then writes member records through the storage engine, which can produce states such
 * as records without keys. The program is run as a separate process, so the engine's blocks are
 * closed before a command opens the same files. Results are judged by the exit status and the
 * printed text: 0 is success, 1 a failed check or a refused request, 2 a usage error.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "workspace/session.h"
#include "store/isam.h"
#include "store/record_keys.h"
#include "store/records.h"
#include "testsupport.h"

using namespace tallux;

namespace {

// Runs tallux-cli with the arguments; standard output and error together.
std::string cli(const std::string& args, int* status) {
    // The arguments pass through the shell, which is why callers put quotes round paths and names
    // with spaces.
    std::string cmd = std::string(TALLUX_CLI_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    *status = WEXITSTATUS(pclose(p));
    return out;
}

bool contains(const std::string& out, const std::string& s) { return out.find(s) != std::string::npos; }

// Members added straight through the engine as the member register stores
// them; withKey false leaves a record out of the index.
void addMembers(const std::string& block, int n, bool withKey = true, int deleteNo = 0) {
    // Adds Medlem1 to Medlem<n> and, if deleteNo is not 0, removes that record again. The sort key
    // is built after MemberToOem, from the converted record, and the same key goes into both the
    // record and the index.
    Store s;
    s.InitIsam(0, 200);
    BlockHandle h = s.OpenFileBlock(block);
    ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    for (int i = 1; i <= n; ++i) {
        MedlRec m{};
        BlankMember(m);
        m.setEfternamn("Medlem" + std::to_string(i));
        MemberToOem(m);
        Text key = BuildSortKey(m);
        m.setSortKey(key);
        int32_t no = s.AddRec(h, m.data());
        if (withKey) s.AddKey(h, 1, no, key);
        ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    }
    if (deleteNo) {
        MedlRec m{};
        s.GetRec(h, deleteNo, m.data());
        // The key is taken from the record just read back and removed from the index before the
        // record goes. Otherwise the index would keep an entry for a deleted record.
        s.DeleteKey(h, 1, deleteNo, m.SortKey());
        s.DeleteRec(h, deleteNo);
        ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    }
    s.CloseFileBlock(h);
}

struct CliTools : ::testing::Test {
    test::TempDir dir;
    std::string data() const { return "--data '" + dir.str() + "'"; }
    void makeClubs() {
        int st = 0;
        // The comma expression runs the command first and then yields st; the extra parentheses
        // keep the macro from taking it as several arguments.
        ASSERT_EQ((cli("init " + data(), &st), st), 0);
        std::string out = cli("add-club " + data() + " --name 'OK Tälje'", &st);
        ASSERT_EQ(st, 0) << out;
        EXPECT_TRUE(contains(out, "Klubb 1: OK Tälje"));
        ASSERT_EQ((cli("add-club " + data() + " --name 'IFK Lidingö'", &st), st), 0);
    }
};

}  // namespace

TEST_F(CliTools, CheckPassesOnAGoodDirectory) {
    makeClubs();
    addMembers(dir / "Medl01", 4, true, 2);
    {
        // The club record counts the three members, as the register does.
        Store s;
        s.InitIsam(0, 200);
        BlockHandle h = s.OpenFileBlock(dir / "MedlReda");
        InfoRec club{};
        s.GetRec(h, 1, club.data());
        ClubFromOem(club);
        BlockHandle mh = s.OpenFileBlock(dir / "Medl01");
        // Member records start at 1. FileLen counts one slot more than the records added, so the
        // loop ends before it: with four added it is 5 and n runs from 1 to 4.
        for (int32_t n = 1; n < s.FileLen(mh); ++n) {
            MedlRec m{};
            s.GetRec(mh, n, m.data());
            // A deleted record keeps its slot in the file, so it has to be skipped by its mark or
            // the club would count four members.
            if (m.DeletedMark() != 0) continue;
            MemberFromOem(m);
            CountMemberIn(club, m.Av());
        }
        s.CloseFileBlock(mh);
        // The record was converted by ClubFromOem for counting and must be converted back before
        // it is stored.
        ClubToOem(club);
        s.PutRec(h, 1, club.data());
        ASSERT_TRUE(s.StoreOK());
        s.CloseFileBlock(h);
    }
    int st = 0;
    std::string out = cli("check " + data(), &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_TRUE(contains(out, "MedlReda: postlängd 7892")) << out;
    EXPECT_TRUE(contains(out, "levande poster 2")) << out;
    // Four members were added and number 2 deleted: five slots with the one extra, three live
    // records, one deleted and three keys.
    EXPECT_TRUE(contains(out, "Medl01: postlängd 1113 (medlemsfil), platser 5, levande poster 3, raderade 1, "
                              "indexposter 3, index stämmer  OK"))
        << out;
    EXPECT_TRUE(contains(out, "Medl02: ")) << out;
}

TEST_F(CliTools, CheckFailsWithStatusOneOnADamagedIndex) {
    makeClubs();
    addMembers(dir / "Medl01", 3, false);  // records without keys
    int st = 0;
    std::string out = cli("check " + data(), &st);
    EXPECT_EQ(st, 1) << out;
    EXPECT_TRUE(contains(out, "index stämmer inte  FEL")) << out;
    EXPECT_TRUE(contains(out, "Medl02: ")) << out;  // the other blocks are still reported
}

TEST_F(CliTools, CheckOfAnEmptyOrMissingDirectoryFails) {
    int st = 0;
    cli("check " + data(), &st);
    EXPECT_EQ(st, 1);
    cli("check --data '" + dir.str() + "/finns-inte'", &st);
    EXPECT_EQ(st, 1);
    // Without --data the command line itself is wrong, hence 2. An empty or missing directory is a
    // failed check, hence 1.
    cli("check", &st);
    EXPECT_EQ(st, 2);
}

TEST_F(CliTools, InitRefusesToReplaceClubsWithoutYes) {
    makeClubs();
    int st = 0;
    std::string out = cli("init " + data(), &st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(contains(out, "Befintliga datafiler kommer att förstöras. OK?")) << out;
    // The refused init has left both clubs in place.
    EXPECT_TRUE(contains(cli("check " + data(), &st), "levande poster 2"));

    out = cli("init " + data() + " --yes", &st);
    EXPECT_EQ(st, 0) << out;
    out = cli("check " + data(), &st);
    EXPECT_TRUE(contains(out, "MedlReda: postlängd 7892 (klubbdatabas), platser 1, levande poster 0")) << out;
    EXPECT_TRUE(contains(out, "Medl01: ")) << out;  // the old clubs' files stay
}

TEST_F(CliTools, RebuildCompactsTheMemberFileAndRepairsItsIndex) {
    makeClubs();
    addMembers(dir / "Medl01", 5, true, 2);
    int st = 0;
    std::string out = cli("rebuild " + data() + " --club 1", &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_TRUE(contains(out, "Klubb 1: 4 medlemmar")) << out;
    out = cli("check " + data(), &st);
    EXPECT_EQ(st, 0) << out;
    // Five members less the deleted one leave four. The deleted slot is gone after the rebuild, so
    // the file has 4 + 1 = 5 slots.
    EXPECT_TRUE(contains(out, "Medl01: postlängd 1113 (medlemsfil), platser 5, levande poster 4, raderade 0")) << out;

    // Number 9 is refused as an argument (2), while 5 is accepted but there is no such club (1).
    cli("rebuild " + data() + " --club 9", &st);
    EXPECT_EQ(st, 2);
    cli("rebuild " + data() + " --club 5", &st);
    EXPECT_EQ(st, 1);
}

TEST_F(CliTools, CopyTakesTheClubAndTheYearAskedFor) {
    makeClubs();
    addMembers(dir / "Medl01", 3);
    test::TempDir to;
    int st = 0;
    // The directory reserv does not exist yet; the first copy has to create it.
    const std::string copy = "copy " + data() + " --to '" + to.str() + "/reserv'";
    std::string out = cli(copy + " --club 1", &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_TRUE(contains(out, "KvistraData nr.01 kopierad till " + to.str() + "/reserv ..lyckad kopiering!!")) << out;
    out = cli("check --data '" + to.str() + "/reserv'", &st);
    EXPECT_TRUE(contains(out, "Medl01: postlängd 1113 (medlemsfil), platser 4, levande poster 3")) << out;
    EXPECT_FALSE(contains(out, "Medl02:")) << out;  // only the club asked for
    EXPECT_FALSE(contains(out, "Anm")) << out;
    // A plan left by an interrupted copy: check names it, the next copy finishes it.
    std::ofstream(to.str() + "/reserv/.tallux-kopiering") << "TALLUX-KOPIERING 1\nslut\n";
    out = cli("check --data '" + to.str() + "/reserv'", &st);
    EXPECT_TRUE(contains(out, "fel: en avbruten kopiering eller återställning till biblioteket är inte färdig")) << out;
    EXPECT_EQ((cli(copy + " --club 1", &st), st), 0);
    out = cli("check --data '" + to.str() + "/reserv'", &st);
    EXPECT_FALSE(contains(out, "avbruten kopiering")) << out;
    // Wrong or missing arguments give status 2 and the usage text. Well-formed requests for
    // something that does not exist give 1 and name what is missing.
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {copy, 2, "Användning"},                           // no club
             {"copy " + data() + " --club 1", 2, "Användning"},  // nowhere to
             {copy + " --club 9", 2, "Användning"},
             {copy + " --club 1 --year 11", 2, "Användning"},
             {copy + " --club 5", 1, "klubb 5 finns inte"},
             {copy + " --club 1 --year 3", 1, "har inga tävlingsfiler för år 3"},  // a copy creates no files
         }) {
        SCOPED_TRACE(c.args);
        out = cli(c.args, &st);
        EXPECT_EQ(st, c.status) << out;
        EXPECT_TRUE(contains(out, c.says)) << out;
    }
    // Looks in the source directory, not the target: asking for year 3 must not have created its
    // files there.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Anm0301.Dat"));
}

TEST_F(CliTools, AddClubNeedsAClubDatabase) {
    int st = 0;
    // No init has been run here, so there is no database to add the club to.
    std::string out = cli("add-club " + data() + " --name Test", &st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(contains(out, "ingen klubbdatabas")) << out;
}

// A member file an earlier club left under the number is set aside, as
// Klubb ▸ Ny does, and the new club starts empty.
TEST_F(CliTools, AddClubOverALeftOverMemberFileSetsItAsideAndStartsEmpty) {
    makeClubs();
    addMembers((dir.path() / "Medl01").string(), 3);
    test::TempDir fresh;
    int st = 0;
    // This directory has a club database but no clubs, so the new club gets number 1 and meets the
    // Medl01 files copied in below.
    ASSERT_EQ((cli("init --data '" + fresh.str() + "'", &st), st), 0);
    // A block is a data file and an index file, and both are needed for the member file to open.
    for (const char* ext : {".Dat", ".Ix"})
        std::filesystem::copy_file(dir.path() / (std::string("Medl01") + ext),
                                   fresh.path() / (std::string("Medl01") + ext));
    const std::string out = cli("add-club --data '" + fresh.str() + "' --name Nykomlingen", &st);
    ASSERT_EQ(st, 0) << out;
    EXPECT_TRUE(contains(out, "Klubb 1: Nykomlingen")) << out;
    EXPECT_TRUE(contains(out, "Filer från en tidigare klubb nr 01 lades undan")) << out;
    std::filesystem::path aside;
    // rfind with position 0 tests whether the name begins with the prefix; the rest of the
    // directory's name is not fixed here.
    for (const auto& e : std::filesystem::directory_iterator(fresh.path()))
        if (e.path().filename().string().rfind("Undanlagt-", 0) == 0) aside = e.path();
    ASSERT_FALSE(aside.empty()) << out;
    EXPECT_TRUE(std::filesystem::exists(aside / "Medl01.Dat"));
    Store s;
    s.InitIsam(0, 200);
    BlockHandle h = s.OpenFileBlock((aside / "Medl01").string());
    ASSERT_TRUE(s.StoreOK());
    // The three old members are intact in the directory set aside, while the new Medl01 opened
    // next holds none.
    EXPECT_EQ(s.UsedRecs(h), 3);
    s.CloseFileBlock(h);
    h = s.OpenFileBlock((fresh.path() / "Medl01").string());
    ASSERT_TRUE(s.StoreOK());
    EXPECT_EQ(s.UsedRecs(h), 0);
    s.CloseFileBlock(h);
    // The directory set aside does not make check fail.
    EXPECT_EQ((cli("check --data '" + fresh.str() + "'", &st), st), 0);
}
