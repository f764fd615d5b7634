/*
 * Deletes, creates, copies and rebuilds a club's files in temporary directories, and checks the
 * text form of a copy plan. The fixture puts a Session on one Store, the member and competition
 * stores on the Session, and ClubFiles over them, while a scripted UI answers the boxes and
 * directory prompts and keeps what was shown. Tests fill a club through the stores, run one
 * operation and judge it by the files, the session's state and the messages. An open index is
 * marked in its file, so bytes are compared after the member file is closed. A second Store and
 * Session play another program in the copy directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <functional>
#include <iterator>
#include <map>

#include "store/opjournal.h"
#include "app/club_files.h"
#include "ui/messages.h"
#include "workspace/copy_plan.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"
#include "child_process.h"
#include "scripted_ui.h"
#include "store/record_keys.h"
#include "store/text.h"
#include "store/verify.h"
#include "testsupport.h"

using namespace tallux;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so two missing files would compare as equal; where that matters the tests check
// existence too.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file's bytes but for the directory's identity in the club database (a
// copy directory has one of its own).
std::string withoutIdentity(const fs::path& p) {
    std::string b = readAll(p);
    // The identity is the last 20 bytes of the first 7892-byte record, at offsets 7872 to 7891.
    // They are overwritten with zeros rather than cut out, so a difference in length or in the
    // bytes after them still shows.
    if (p.filename() == "MedlReda.Dat" && b.size() >= 7892) b.replace(7892 - 20, 20, 20, '\0');
    return b;
}

// The members build on each other from top to bottom: the Session uses the Store and the UI, the
// two stores use the Session, and ClubFiles uses all three. SetUp creates them in that order,
// after the store has been started.
struct ClubFilesTest : ::testing::Test {
    test::TempDir dir;
    test::ScriptedUi ui;
    Store store;
    std::unique_ptr<Session> s;
    std::unique_ptr<MemberStore> members;
    std::unique_ptr<CompetitionStore> comps;
    std::unique_ptr<ClubFiles> files;

    void SetUp() override {
        store.InitIsam(0, 200);
        ASSERT_TRUE(store.StoreOK());
        s = std::make_unique<Session>(store, ui);
        s->setDataDirectory(dir.str());
        members = std::make_unique<MemberStore>(*s);
        comps = std::make_unique<CompetitionStore>(*s);
        files = std::make_unique<ClubFiles>(*s, *members, *comps);
        // An empty club database must be on disk before OpenClubDb, with the 7892-byte record
        // length that withoutIdentity also counts on. Both assertions end SetUp early, so a test
        // does not run on a half-opened database.
        store.CreateFileBlock(s->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        ASSERT_TRUE(store.StoreOK());
        s->OpenClubDb();
        ASSERT_TRUE(s->clubDbReady());
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, since each object refers to those made before
        // it. The store, the UI and the directory are plain members and go after this.
        files.reset();
        comps.reset();
        members.reset();
        s.reset();
    }

    // Adds a club record and gives it new member files, which stay open so that addMember can
    // follow at once. The previous club's member file is closed first. WriteClub hands back the
    // record number, which also becomes the last two digits of the file names: club 1 gets Medl01.
    // The name must be in ANSI.
    int addClub(const std::string& ansiName) {
        s->CloseMemberFile();
        BlankClub(s->club);
        s->club.setKlubbnamn(ansiName);
        int32_t n = 0;
        s->WriteClub(true, n);
        s->CreateMemberFile();
        EXPECT_TRUE(s->membersOpen());
        return n;
    }
    // Saves into the member file that is open, so a club must be selected. The record is blanked
    // first, otherwise fields of the member saved before would follow along. Returns the record
    // number that addCompetition takes in its rows.
    int32_t addMember(const std::string& last, const std::string& lnr, const std::string& av = "A") {
        BlankMember(members->current);
        members->current.setEfternamn(last);
        members->current.setFörnamn("Anna");
        members->current.setLnr(lnr);
        members->current.setAv(av);
        int32_t no = 0;
        EXPECT_TRUE(members->SaveMember(true, no));
        return no;
    }
    // A competition on date with the given member numbers in its rows.
    int32_t addCompetition(const std::string& date, std::vector<int16_t> rows) {
        comps->NewCompetition();
        comps->current.setCompDate(date);
        // Rows are numbered from 1, so the members {1, 2, 3} land in rows 1, 2 and 3. The rows
        // after them stay as NewCompetition left them.
        int k = 1;
        for (int16_t m : rows) {
            EntrySlot e{};
            e.setMemberRecNo(m);
            comps->current.setEntry(k++, e);
        }
        int32_t no = 0;
        EXPECT_TRUE(comps->StoreCompetition(true, no));
        return no;
    }
    bool exists(const std::string& name) const { return fs::exists(dir.path() / name); }
    // Reads the record straight from the block, past MemberStore, and turns its text from the
    // stored OEM form into the one the tests compare with. The number must be that of a record in
    // the open member file.
    MedlRec memberAt(int32_t n) {
        MedlRec m{};
        store.GetRec(s->memberBlock(), n, m.data());
        MemberFromOem(m);
        return m;
    }
};

// ------------------------------------------------------------ Radera klubb

TEST_F(ClubFilesTest, DeletingAnotherClubRemovesAllItsYearFilesAndKeepsTheSelection) {
    const int one = addClub("OK Tälje"_ansi.data());
    addMember("Berg", "0001");
    // Selecting a year that has no files creates them. A year's file names hold the year slot and
    // then the club, so slot 3 of club 1 gives Anm0301 and Lag0301.
    s->SelectYear(1);
    s->SelectYear(3);  // slots 1 and 3 exist, the others are passed over
    const int two = addClub("IFK Lidingö"_ansi.data());
    ASSERT_EQ(one, 1);
    ASSERT_EQ(two, 2);
    s->SelectClub(2);
    ASSERT_TRUE(s->membersOpen());
    // Emptied so that the searches below see what DeleteClub said and nothing from the set-up.
    ui.statusLines.clear();

    // No box answer is queued, and the scripted UI then says yes. A test that wants a refusal has
    // to queue BoxAnswer::No before the call.
    EXPECT_TRUE(files->DeleteClub(1));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.front().kind, BoxKind::YesNoDestroys);
    EXPECT_EQ(ui.boxes.front().text, "MRDataBas: OK Tälje raderas "_ansi);
    for (const char* f : {"Medl01.Dat", "Medl01.Ix", "Anm0101.Dat", "Anm0101.Ix", "Lag0101.Dat", "Anm0301.Dat",
                          "Lag0301.Dat"})
        EXPECT_FALSE(exists(f)) << f;
    EXPECT_TRUE(exists("Medl02.Dat"));
    // The names come in the order member file, then entry and team file for each year found. Slot
    // 2 lies between two used ones and must leave neither a name nor a complaint that it could not
    // be deleted.
    const std::string list = "\"Medl01\" \"Anm0101\" \"Lag0101\" \"Anm0301\" \"Lag0301\" ";
    EXPECT_NE(std::find(ui.statusLines.begin(), ui.statusLines.end(), list), ui.statusLines.end());
    for (const auto& l : ui.statusLines) EXPECT_EQ(l.find("kunde inta raderas"), std::string::npos) << l;
    // The other club stays selected with its files open.
    EXPECT_TRUE(s->membersOpen());
    EXPECT_EQ(s->currentClub(), 2);
    EXPECT_EQ(s->club.Klubbnamn(), "IFK Lidingö"_ansi);
    FileStates st;
    // The list starts at 0 and the clubs at 1, so items[0] is club 1. Its place is kept and marked
    // as deleted instead of being closed up, which lets club 2 keep its number and thereby its
    // file names.
    ClubItems items = s->readClubItems(st);
    EXPECT_EQ(items[0].text, "raderad");
    EXPECT_FALSE(items[0].live);
}

TEST_F(ClubFilesTest, DeletingTheSelectedClubLeavesNoneSelected) {
    addClub("OK Tälje"_ansi.data());
    // With no other club to go back to, the selection becomes 0 and no member file is open, but
    // the club database itself must stay ready for use.
    EXPECT_TRUE(files->DeleteClub(1));
    EXPECT_FALSE(s->membersOpen());
    EXPECT_EQ(s->currentClub(), 0);
    EXPECT_TRUE(s->clubDbReady());
    EXPECT_EQ(s->clubCount(), 0);
    EXPECT_FALSE(exists("Medl01.Dat"));
}

TEST_F(ClubFilesTest, AnsweringNoDeletesNothingAndReopensTheClub) {
    addClub("OK Tälje"_ansi.data());
    addMember("Berg", "0001");
    ui.boxAnswers.push_back(BoxAnswer::No);
    // The member count after the refusal is read through the reopened file, so it shows that the
    // club's data came back and not just that Medl01.Dat is still there.
    EXPECT_FALSE(files->DeleteClub(1));
    EXPECT_TRUE(exists("Medl01.Dat"));
    EXPECT_TRUE(s->membersOpen());
    EXPECT_EQ(s->memberCount(), 1);
    EXPECT_EQ(s->clubCount(), 1);
}

// ------------------------------------------------------------ Radera alla medlemmar

TEST_F(ClubFilesTest, DeletingAllMembersKeepsTheFeesAndClearsCountsAndSums) {
    addClub("OK Tälje"_ansi.data());
    s->club.setKategoriKod(1, "A");
    // The fee is set before the members are added, because saving a member brings the category's
    // count and sum up to date: two members in category A at 150 kr give a count of 2 and a sum of
    // 300 kr.
    SetCategoryFee(s->club, 1, 150.0_kr);
    addMember("Berg", "0001", "A");
    addMember("Ek", "0002", "A");
    ASSERT_EQ(s->club.KategoriAntal(1), 2);
    ASSERT_EQ(s->club.KategoriSumma(1), 300.0_kr);

    EXPECT_TRUE(files->DeleteAllMembers());
    EXPECT_EQ(ui.boxes.back().text, "Alla medlemsdata, inkl. anmälda medlemmar, kommer att raderas Ok!"_ansi);
    EXPECT_NE(std::find(ui.progressLines.begin(), ui.progressLines.end(), "Skapar nya medlemsfiler"),
              ui.progressLines.end());
    EXPECT_TRUE(s->membersOpen());
    EXPECT_EQ(s->memberCount(), 0);
    EXPECT_FALSE(exists("filetmp.Dat"));
    // As stored: counts and sums 0, the fee per member kept.
    int32_t n = 1;
    // The club is read back from disk, since the record in memory could hold zeros that were not
    // written. The fee and the category code are settings and not results, so they must survive
    // the deletion.
    s->CloseMemberFile();
    ASSERT_TRUE(s->ReadClub(kReadNumber, {}, n));
    for (int r = 0; r <= 5; ++r) {
        EXPECT_EQ(s->club.KategoriAntal(r), 0) << r;
        EXPECT_EQ(s->club.KategoriSumma(r), 0.0_kr) << r;
    }
    EXPECT_EQ(s->club.KategoriAvgift(1), 150.0_kr);
    EXPECT_EQ(s->club.KategoriKod(1), "A");
}

// ------------------------------------------------------------ Skapa nya

TEST_F(ClubFilesTest, NewClubDatabaseOverClubsAsksAndNoKeepsThem) {
    addClub("OK Tälje"_ansi.data());
    // This answer is used up by the first call. The second call finds the queue empty and gets a
    // yes.
    ui.boxAnswers.push_back(BoxAnswer::No);
    EXPECT_FALSE(files->CreateClubDatabase());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Befintliga datafiler kommer att förstöras. OK?"_ansi);
    EXPECT_EQ(s->clubCount(), 1);
    EXPECT_TRUE(s->membersOpen());

    EXPECT_TRUE(files->CreateClubDatabase());  // Yes
    EXPECT_TRUE(s->clubDbReady());
    EXPECT_EQ(s->clubCount(), 0);
    // The file length counts record 0 as well, so a database without clubs has the length 1 and
    // not 0.
    EXPECT_EQ(s->clubFileLen(), 1);
    EXPECT_FALSE(s->membersOpen());
    // The old club's own files stay on disk; nothing is left aside.
    EXPECT_TRUE(exists("Medl01.Dat"));
    EXPECT_FALSE(exists("filetmp.Dat"));
}

TEST_F(ClubFilesTest, NewClubDatabaseWithoutClubsAsksNothing) {
    EXPECT_TRUE(files->CreateClubDatabase());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(s->clubDbReady());
}

// ------------------------------------------------------------ Kopiera

TEST_F(ClubFilesTest, CopyWithYearClosedCopiesOnlyTheClubDatabaseAndMemberFiles) {
    addClub("OK Tälje"_ansi.data());
    addMember("Berg", "0001");
    // The files of year 2 are on disk but closed, and the club names no current year. The copy
    // goes by what is open, so they must be left out although they exist.
    s->SelectYear(2);
    s->CloseYearFiles();
    s->club.setTävlingsår(0);
    test::TempDir copyDir;
    // The directory reserv does not exist yet, so the copy has to create it. The answer ends with
    // a slash, while the message and the club's remembered directory must be without it.
    const std::string target = copyDir.str() + "/reserv";
    ui.directoryAnswers.push_back(target + "/");

    EXPECT_TRUE(files->CopyClubFiles());
    ASSERT_EQ(ui.directoryPrompts.size(), 1u);
    EXPECT_EQ(ui.directoryPrompts[0].title, "kopiera till..");
    EXPECT_EQ(ui.directoryPrompts[0].preset, files->DefaultCopyDirectory() + "/");
    std::vector<std::string> copied;
    for (const auto& e : fs::directory_iterator(target))
        if (e.path().filename().string() != kCopyLockName) copied.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"Medl01.Dat", "Medl01.Ix", "MedlReda.Dat"}));
    EXPECT_TRUE(s->membersOpen());
    s->CloseMemberFile();  // the files as they were copied, the index no longer marked open
    for (const auto& f : copied)
        EXPECT_TRUE(withoutIdentity(fs::path(target) / f) == withoutIdentity(dir.path() / f)) << f;
    // The data directory has an identity and the copy has none yet, which is why the bytes above
    // are compared through withoutIdentity.
    EXPECT_NE(store::readDirIdentity(dir.str()), 0u);
    EXPECT_EQ(store::readDirIdentity(target), 0u);  // made at the copy's first change
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "KvistraData nr.01 kopierad till " + target + " ..lyckad kopiering!!");
    EXPECT_NE(std::find(ui.progressLines.begin(), ui.progressLines.end(),
                        "/Medl01.Ix bytes:" + IntRight(static_cast<int32_t>(fs::file_size(dir.path() / "Medl01.Ix")), 7) +
                            " ..done"),
              ui.progressLines.end());
    // The club remembers the copy directory.
    EXPECT_EQ(s->club.KopiaBibliotek(), target);
}

TEST_F(ClubFilesTest, CopyWithYearOpenTakesTheYearFilesAndPassesOverTheMissingTeamIndex) {
    addClub("OK Tälje"_ansi.data());
    // A new year gets an entry file with an index but a team file without one. Lag0401.Ix is
    // therefore missing at the source, and the copy must take that as normal and still report
    // success.
    s->SelectYear(4);
    ASSERT_TRUE(s->yearOpen());
    test::TempDir copyDir;
    ui.directoryAnswers.push_back(copyDir.str());
    EXPECT_TRUE(files->CopyClubFiles());
    for (const char* f : {"MedlReda.Dat", "Medl01.Dat", "Medl01.Ix", "Anm0401.Dat", "Anm0401.Ix", "Lag0401.Dat"})
        EXPECT_TRUE(fs::exists(copyDir.path() / f)) << f;
    EXPECT_FALSE(fs::exists(copyDir.path() / "Lag0401.Ix"));
    EXPECT_EQ(ui.boxes.back().text.find("KvistraData nr.01"), 0u);
    EXPECT_TRUE(s->yearOpen());
    EXPECT_EQ(s->year(), 4);
}

TEST_F(ClubFilesTest, CopyThatCannotWriteReportsTheErrorAndReopens) {
    addClub("OK Tälje"_ansi.data());
    test::TempDir copyDir;
    // An ordinary file stands where the directory should be, so the system answers ENOTDIR. The
    // message ends with the error number padded to three digits; on Linux ENOTDIR is 20, which
    // gives 020.
    const std::string notADir = copyDir.str() + "/fil";
    std::ofstream(notADir) << "x";
    ui.directoryAnswers.push_back(notADir);
    EXPECT_FALSE(files->CopyClubFiles());
    EXPECT_EQ(ui.boxes.back().text, "Fel vid kopiering!!" + IntZeroPad(ENOTDIR, 3));
    EXPECT_TRUE(s->membersOpen());
}

TEST_F(ClubFilesTest, CopyCancelledDoesNothing) {
    addClub("OK Tälje"_ansi.data());
    EXPECT_FALSE(files->CopyClubFiles());  // the chooser answers empty
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(s->membersOpen());
}

// The regular files of a directory (the copy lock aside), with their bytes.
std::map<std::string, std::string> filesIn(const fs::path& d) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(d))
        if (e.is_regular_file() && e.path().filename() != kCopyLockName)
            out[e.path().filename().string()] = readAll(e.path());
    return out;
}

TEST_F(ClubFilesTest, CopyOverAnOlderCopySetsAsideTheClubsFilesItDoesNotBring) {
    addClub("OK Tälje"_ansi.data());
    addMember("Berg", "0001");
    s->SelectYear(4);
    addCompetition("25-05-01", {1});
    test::TempDir copyDir;
    // An older copy with year 4, and a file of another club, which stays.
    ui.directoryAnswers.push_back(copyDir.str());
    ASSERT_TRUE(files->CopyClubFiles());
    // The entry file of the first copy is kept in memory, to prove later that it was moved whole
    // and not rewritten.
    const std::string oldEntries = readAll(copyDir.path() / "Anm0401.Dat");
    std::ofstream(copyDir.path() / "Medl02.Dat") << "the copy of another club";
    // The new copy without a year.
    addMember("Ek", "0002");
    // With the year closed the second copy brings three files. The entry and team files of year 4
    // from the first copy belong to the same club but to an older state of its members, so they
    // must not stay beside the new member file.
    s->CloseYearFiles();
    ui.directoryAnswers.push_back(copyDir.str());
    ASSERT_TRUE(files->CopyClubFiles());
    EXPECT_EQ(ui.boxes.back().text, "KvistraData nr.01 kopierad till " + copyDir.str() + " ..lyckad kopiering!!");
    std::vector<std::string> top;
    fs::path aside;
    for (const auto& e : fs::directory_iterator(copyDir.path())) {
        if (e.is_directory()) aside = e.path();
        else top.push_back(e.path().filename().string());
    }
    std::sort(top.begin(), top.end());
    // Medl02.Dat belongs to another club and is left in place. The year's files are gone from the
    // top level, and nothing of the copying itself remains there but the lock.
    EXPECT_EQ(top, (std::vector<std::string>{kCopyLockName, "Medl01.Dat", "Medl01.Ix", "Medl02.Dat", "MedlReda.Dat"}));
    // The rest of the directory's name varies from run to run, so only its beginning is compared;
    // rfind with position 0 looks nowhere but at the start.
    ASSERT_EQ(aside.filename().string().rfind("Undanlagt-", 0), 0u) << aside;
    EXPECT_EQ(readAll(aside / "Anm0401.Dat"), oldEntries);
    EXPECT_TRUE(fs::exists(aside / "Anm0401.Ix"));
    EXPECT_TRUE(fs::exists(aside / "Lag0401.Dat"));
    s->CloseMemberFile();
    EXPECT_EQ(readAll(copyDir.path() / "Medl01.Dat"), readAll(dir.path() / "Medl01.Dat"));
}

// What an interrupted copy leaves in a directory, met again when the
// directory is opened as the data directory.
TEST_F(ClubFilesTest, AnInterruptedCopyIsFinishedOrDroppedWhenTheDirectoryIsOpened) {
    addClub("OK Tälje"_ansi.data());
    addMember("Berg", "0001");
    test::TempDir copyDir;
    ui.directoryAnswers.push_back(copyDir.str());
    ASSERT_TRUE(files->CopyClubFiles());
    const auto oldCopy = filesIn(copyDir.path());
    addMember("Ek", "0002");
    // Closed before the files are read, so that the bytes in newFiles are those of a finished
    // member file with its index not marked open.
    s->CloseMemberFile();
    const auto newFiles = filesIn(dir.path());
    // The new copy's files written beside the old ones, as the first step does.
    auto writeParts = [&] {
        for (const char* f : {"MedlReda.Dat", "Medl01.Dat", "Medl01.Ix"})
            std::ofstream(copyDir.path() / (std::string(f) + kCopyPartSuffix), std::ios::binary) << newFiles.at(f);
    };
    CopyPlan plan;
    for (const char* f : {"MedlReda.Dat", "Medl01.Dat", "Medl01.Ix"})
        plan.renames.push_back({std::string(f) + kCopyPartSuffix, f});
    // leave puts the directory in the state the interruption left behind. opens and asNew say what
    // opening it must then give: the old copy, the new one, or a refusal. An empty box means that
    // nothing may be shown.
    struct Case {
        const char* what;
        std::function<void()> leave;
        bool opens;      // the directory opens
        bool asNew;      // with the new copy (else the old one)
        std::string box; // the message shown, if any
    };
    const std::string where = "\"" + copyDir.str() + "\"";
    // The plan decides the outcome. Without a committed plan the copy never took effect, so its
    // parts are dropped in silence and the old copy stands. With one the renames are carried out
    // and the user is told. A committed plan that cannot be read stops the opening.
    const std::vector<Case> cases = {
        {"the parts without a plan", [&] {
             writeParts();
             std::ofstream(copyDir.path() / "brev.kopia") << "no part of a copy";  // stays
         }, true, false, ""},
        {"the parts and half a plan", [&] {
             // The plan is cut off in the middle of a name and still lies under its temporary
             // name, so it does not count as committed.
             writeParts();
             std::ofstream(copyDir.path() / ".tallux-kopiering.tmp") << "TALLUX-KOPIERING 1\nbyt Medl";
         }, true, false, ""},
        {"a committed plan", [&] {
             writeParts();
             ASSERT_EQ(CommitCopyPlan(copyDir.str(), plan), 0);
         }, true, true, "En avbruten kopiering till " + where + " har gjorts färdig."},
        {"a committed plan with one rename done", [&] {
             writeParts();
             ASSERT_EQ(CommitCopyPlan(copyDir.str(), plan), 0);
             // The first rename is already done, so its part is no longer there. Finishing must
             // pass over it and carry out the other two, or an interruption in the middle of the
             // renames could not be mended.
             fs::rename(copyDir.path() / "MedlReda.Dat.kopia", copyDir.path() / "MedlReda.Dat");
         }, true, true, "En avbruten kopiering till " + where + " har gjorts färdig."},
        {"a plan that cannot be read", [&] {
             // This plan has its final name and its end line, but the first name points out of the
             // directory. Such a plan must be refused as a whole, before a file is touched.
             writeParts();
             std::ofstream(copyDir.path() / kCopyPlanName) << "TALLUX-KOPIERING 1\nbyt ../MedlReda.Dat MedlReda.Dat\nslut\n";
         }, false, false, "En avbruten kopiering till " + where + " kan inte göras färdig: planen " + kCopyPlanName +
                              " är oläslig. Inga filer har ändrats."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same old copy in an emptied directory, so nothing left by the
        // case before can affect it.
        for (const auto& e : fs::directory_iterator(copyDir.path())) fs::remove_all(e.path());
        for (const auto& [n, bytes] : oldCopy) std::ofstream(copyDir.path() / n, std::ios::binary) << bytes;
        c.leave();
        ui.boxes.clear();
        Store other;
        // The directory is opened with a Store of its own, as a program started later would do it,
        // but with the shared UI so that the message can be read here.
        other.InitIsam(0, 200);
        Session opened(other, ui);
        opened.setDataDirectory(copyDir.str());
        opened.OpenClubDb();
        EXPECT_EQ(opened.clubDbReady(), c.opens);
        if (c.box.empty()) {
            EXPECT_TRUE(ui.boxes.empty());
        } else {
            ASSERT_FALSE(ui.boxes.empty());
            EXPECT_EQ(ansiToUtf8(ui.boxes.back().text), c.box);
        }
        opened.CloseClubDb();
        other.ExitIsam();
        if (!c.opens) {
            // Everything stays as it was, for whoever mends the plan.
            for (const auto& [n, bytes] : oldCopy) EXPECT_EQ(readAll(copyDir.path() / n), bytes) << n;
            EXPECT_TRUE(fs::exists(copyDir.path() / "Medl01.Dat.kopia"));
            continue;
        }
        auto now = filesIn(copyDir.path());
        // Opening the directory creates a journal, which is no part of the copy. brev.kopia ends
        // like a part, but its name is none that a copy writes, so it must survive; it is taken
        // out here because oldCopy does not have it.
        now.erase("Tallux.Jnl");
        now.erase("brev.kopia");
        EXPECT_EQ(fs::exists(copyDir.path() / "brev.kopia"), c.what == std::string("the parts without a plan"));
        std::map<std::string, std::string> wanted = oldCopy;
        if (c.asNew)
            for (const char* f : {"MedlReda.Dat", "Medl01.Dat", "Medl01.Ix"}) wanted[f] = newFiles.at(f);
        // The whole maps are compared, so a forgotten part or a plan left behind fails the test
        // just as wrong bytes do.
        EXPECT_TRUE(now == wanted);
    }
}

TEST_F(ClubFilesTest, CopyIntoADirectoryThatAnotherProgramHasOpenIsRefused) {
    addClub("OK Tälje"_ansi.data());
    test::TempDir copyDir;
    ui.directoryAnswers.push_back(copyDir.str());
    ASSERT_TRUE(files->CopyClubFiles());
    // Someone works in the copy.
    test::ScriptedUi otherUi;
    Store other;
    other.InitIsam(0, 200);
    Session there(other, otherUi);
    there.setDataDirectory(copyDir.str());
    there.OpenClubDb();
    there.SelectClub(1);
    ASSERT_TRUE(there.membersOpen());
    // Taken after the other session has opened the club, since opening changes files too. What
    // differs from here on must come from the refused copy.
    const auto before = filesIn(copyDir.path());
    addMember("Berg", "0001");
    ui.directoryAnswers.push_back(copyDir.str());
    EXPECT_FALSE(files->CopyClubFiles());
    EXPECT_EQ(ansiToUtf8(ui.boxes.back().text), "Kopian görs inte: filen \"Medl01.Dat\" i kopiebiblioteket används av ett annat "
                                                 "program. Inga filer har ändrats.");
    // The refusal has to come before the first change: equal maps mean no parts, no plan and no
    // file rewritten.
    EXPECT_TRUE(filesIn(copyDir.path()) == before);
    EXPECT_TRUE(s->membersOpen());
    there.CloseMemberFile();
    there.CloseClubDb();
}

// A program working in the copy directory ended without closing it: its
// journal holds a change of the old copy's files.
TEST_F(ClubFilesTest, AnUnfinishedChangeInTheCopyDirectoryIsNeverPlayedOverTheNewCopy) {
    addClub("OK Tälje"_ansi.data());
    for (int i = 1; i <= 3; ++i) addMember("Medlem" + std::to_string(i), IntZeroPad(i, 4));
    // In the first round the journal fits the files beside it. In the second the member file is
    // changed afterwards, so that the journal no longer matches. Both rounds use the same source
    // club, which gains one member each time.
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "a journal of other files" : "the old copy's journal");
        test::TempDir copyDir;
        ui.directoryAnswers.push_back(copyDir.str());
        ASSERT_TRUE(files->CopyClubFiles());
        // A process of its own is needed here: _exit skips the destructors, so the files are not
        // closed and the journal keeps its change. The exit status tells whether the member was
        // really saved.
        test::Child child([&](int) {
            test::ScriptedUi childUi;
            Store st;
            st.InitIsam(0, 200);
            Session cs(st, childUi);
            cs.setDataDirectory(copyDir.str());
            cs.OpenClubDb();
            cs.SelectClub(1);
            MemberStore m(cs);
            BlankMember(m.current);
            m.current.setEfternamn("Kvar");
            int32_t no = 0;
            const bool saved = cs.membersOpen() && m.SaveMember(true, no);
            ::_exit(saved ? 0 : 1);  // ends without closing anything
            return 1;
        });
        ASSERT_EQ(child.wait(), 0);
        const fs::path jnl = copyDir.path() / "Tallux.Jnl";
        // A journal without changes is 32 bytes long, as the check after the copy shows, so a
        // larger one holds the change of the member Kvar.
        ASSERT_GT(fs::file_size(jnl), 32u);
        // The member file's records are 1113 bytes long, so the file is cut down to a single one.
        if (foreign) fs::resize_file(copyDir.path() / "Medl01.Dat", 1113);  // shorter than the journal's files
        addMember("Ny" + std::to_string(foreign), "0009");
        ui.directoryAnswers.push_back(copyDir.str());
        ASSERT_TRUE(files->CopyClubFiles());
        fs::path aside;
        for (const auto& e : fs::directory_iterator(copyDir.path()))
            if (e.is_directory()) aside = e.path();
        // A journal that does not fit is moved aside unplayed and kept. One that fits is played
        // into the old files first and then emptied, after which the new copy replaces them and
        // there is nothing to set aside.
        if (foreign) {
            EXPECT_FALSE(fs::exists(jnl));
            EXPECT_TRUE(fs::exists(aside / "Tallux.Jnl")) << aside;
        } else {
            EXPECT_EQ(fs::file_size(jnl), 32u);  // played into the old files, then emptied
            EXPECT_TRUE(aside.empty());
        }
        // The copy opens with the new members, as they are in the data
        // directory, and nothing of the old journal is played over them.
        s->CloseMemberFile();
        Store other;
        other.InitIsam(0, 200);
        Session opened(other, ui);
        opened.setDataDirectory(copyDir.str());
        opened.OpenClubDb();
        opened.SelectClub(1);
        ASSERT_TRUE(opened.membersOpen()) << other.IsamError();
        // Three members from the start and one for each round so far give 4 and then 5. Kvar was
        // saved in the old copy alone, so one more than this would mean that the old journal had
        // been played over the new files.
        EXPECT_EQ(opened.memberCount(), 4 + (foreign ? 1 : 0));
        opened.CloseMemberFile();
        opened.CloseClubDb();
        other.ExitIsam();
        for (const char* f : {"MedlReda.Dat", "Medl01.Dat", "Medl01.Ix"})
            EXPECT_TRUE(withoutIdentity(copyDir.path() / f) == withoutIdentity(dir.path() / f)) << f;
        // The member file was closed for the comparison, and the next round's addMember needs it
        // open again.
        s->SelectClub(1);
    }
}

TEST(CopyPlan, OnlyAWholePlanOfPlainNamesIsRead) {
    CopyPlan p;
    p.asideDirectory = "Undanlagt-20261222-081500";
    p.aside = {"ANM0401.DAT", "Lag0401.Dat", "Tallux.Jnl"};
    // A target may be spelled in other case than its part: MEDL01.IX goes with Medl01.Ix.kopia.
    // The part's name is the one CopyPartName gives, which has one spelling for each file and is
    // empty for a file that no copy contains.
    p.renames = {{"MedlReda.Dat.kopia", "MedlReda.Dat"}, {"Medl01.Ix.kopia", "MEDL01.IX"}, {"giroP.Dat.kopia", "GIROP.DAT"}};
    // A restore's plan also replaces the settings file, wherever it lies.
    p.settingsFile = "/home/kassör/.config/tallux/RUZU.VOZ";
    EXPECT_EQ(CopyPartName("GIROP.DAT"), "giroP.Dat.kopia");
    EXPECT_EQ(CopyPartName("medl01.ix"), "Medl01.Ix.kopia");
    EXPECT_EQ(CopyPartName("brev.txt"), "");
    const std::string text = CopyPlanText(p);
    CopyPlan back;
    ASSERT_TRUE(ParseCopyPlan(text, back));
    // The plan is compared by its text: written, read and written again it must be the same, so
    // nothing is lost or respelled on the way.
    EXPECT_EQ(CopyPlanText(back), text);
    const std::string head = "TALLUX-KOPIERING 1\n";
    // Each text has one thing wrong with it. The plan must begin with the known version line and
    // end with slut, use no command but the known ones, and keep to plain names of a copy's files.
    // A single bad line makes the whole plan unread, since carrying out half of it would mix old
    // and new files.
    for (const std::string& bad : {
             std::string(""),
             head,                                             // no end
             head + "byt MedlReda.Dat.kopia MedlReda.Dat\n",   // no end
             head + "slut\nbyt MedlReda.Dat.kopia MedlReda.Dat\n",
             head + "byt ../x.kopia MedlReda.Dat\nslut\n",
             head + "byt MedlReda.Dat.kopia /etc/passwd\nslut\n",
             head + "byt MedlReda.Dat MedlReda.Dat\nslut\n",   // not a part
             head + "byt Medl01.Dat.kopia Medl02.Dat\nslut\n",  // not its own file
             head + "byt brev.txt.kopia brev.txt\nslut\n",      // no file of a copy
             head + "undan Undanlagt-1\nflytta brev.txt\nslut\n",
             head + "byt MedlReda.Dat.kopia .tallux-kopiering\nslut\n",
             head + "flytta Anm0401.Dat\nslut\n",              // nowhere to
             head + "undan ../ut\nflytta Anm0401.Dat\nslut\n",
             head + "radera Medl01.Dat\nslut\n",
             head + "inst RUZU.VOZ\nslut\n",                   // not a whole path
             head + "inst /home/../etc/RUZU.VOZ\nslut\n",
             head + "inst /home/a/.profile\nslut\n",           // no plain file name
             head + "inst /a/RUZU.VOZ\ninst /b/RUZU.VOZ\nslut\n",
             std::string("TALLUX-KOPIERING 2\nslut\n"),
         }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseCopyPlan(bad, back));
    }
}

// ------------------------------------------------------------ Indexbygg

struct RebuildTest : ClubFilesTest {
    // Members 1..5 (2 and 4 deleted afterwards), year 1 with two live
    // competitions and one deleted, rows naming members by number.
    void build() {
        // The assertions in here end build() but not the test that called it, as a fatal failure
        // in GoogleTest returns from the function it stands in.
        addClub("OK Tälje"_ansi.data());
        for (int i = 1; i <= 5; ++i) addMember("Medlem" + std::to_string(i), IntZeroPad(i, 4));
        s->SelectYear(1);
        ASSERT_TRUE(s->yearOpen());
        addCompetition("25-05-01", {1, 2, 3});
        addCompetition("25-05-02", {5});
        addCompetition("25-05-03", {4});
        ASSERT_EQ(store.UsedRecs(s->entryBlock()), 3) << ui.lastStatus();
        // The competition with member 4 is removed and leaves a deleted record behind, which the
        // rebuild has to pass over.
        ASSERT_TRUE(comps->RemoveCompetition(true, true, 3, {})) << store.IsamError();
        // A competition whose team record has gone away.
        const int32_t last = addCompetition("25-06-01", {3, 5});
        AnmRec raw{};
        store.GetRec(s->entryBlock(), last, raw.data());
        // Written straight to the block, past the competition store. No team record 7 exists, so
        // the rebuild must set the reference to 0, which competitions() checks for each record.
        raw.setTeamRecNo(7);
        store.PutRec(s->entryBlock(), last, raw.data());
        ASSERT_TRUE(store.StoreOK());
        // The members are taken out after the competitions were stored, so the first competition
        // still names number 2. The records stay in the file as deleted, hence the length of 5
        // below.
        ASSERT_TRUE(members->TakeOutMember(true, 2, {}, false));
        ASSERT_TRUE(members->TakeOutMember(true, 4, {}, false));
        ASSERT_EQ(store.FileLen(s->memberBlock()) - 1, 5);
    }

    // Reads the entry file from record 1 to its end and returns each date with the member numbers
    // of its used rows. It expects no deleted record and no team reference, so it fits a file that
    // has been rebuilt, not the one build() leaves.
    std::vector<std::pair<std::string, std::vector<int32_t>>> competitions() {
        std::vector<std::pair<std::string, std::vector<int32_t>>> out;
        for (int32_t n = 1; n < store.FileLen(s->entryBlock()); ++n) {
            AnmRec a{};
            store.GetRec(s->entryBlock(), n, a.data());
            EXPECT_EQ(a.DeletedMark(), 0);
            CompetitionFromOem(a);
            std::vector<int32_t> rows;
            for (int k = 1; k <= anm::kSlots; ++k)
                if (a.Entry(k).MemberRecNo() > 0) rows.push_back(a.Entry(k).MemberRecNo());
            out.push_back({a.CompDate(), rows});
            EXPECT_EQ(a.TeamRecNo(), 0);
        }
        return out;
    }
};

TEST_F(RebuildTest, MembersAreRenumberedInOrderAndEveryRowFollowsItsPerson) {
    build();
    // The rebuild goes by the year in the club record when it reopens, so it is set here to get
    // year 1 back afterwards.
    s->club.setTävlingsår(1);
    EXPECT_TRUE(files->RebuildClubFiles());

    ASSERT_TRUE(s->membersOpen());
    EXPECT_EQ(s->currentClub(), 1);
    EXPECT_EQ(s->memberCount(), 3);
    EXPECT_EQ(store.FileLen(s->memberBlock()) - 1, 3);  // no deleted records left
    const char* names[] = {"Medlem1", "Medlem3", "Medlem5"};
    for (int n = 1; n <= 3; ++n) {
        MedlRec m = memberAt(n);
        EXPECT_EQ(m.DeletedMark(), 0);
        EXPECT_EQ(m.Efternamn(), names[n - 1]);
        EXPECT_EQ(m.RecNo(), n);
    }
    // The table is read by old number and gives the new one: with 2 and 4 gone, 1 stays 1, 3
    // becomes 2 and 5 becomes 3.
    EXPECT_EQ(files->renumbering()[1], 1);
    EXPECT_EQ(files->renumbering()[3], 2);
    EXPECT_EQ(files->renumbering()[5], 3);
    EXPECT_EQ(s->club.KategoriAntal(0), 3);

    // The year reopens; its competitions are compacted and each row names
    // the same person as before; the deleted member's row names nobody.
    ASSERT_TRUE(s->yearOpen());
    EXPECT_EQ(s->year(), 1);
    auto c = competitions();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].first, "25-05-01");
    // The rows {1, 2, 3} become 1, no member, 2. The row of the deleted member keeps its place and
    // is not closed up. In the same way {5} becomes {3} and {3, 5} becomes {2, 3}.
    EXPECT_EQ(c[0].second, (std::vector<int32_t>{1, kNoMemberNumber, 2}));
    EXPECT_EQ(c[1].second, (std::vector<int32_t>{3}));
    EXPECT_EQ(c[2].first, "25-06-01");
    EXPECT_EQ(c[2].second, (std::vector<int32_t>{2, 3}));
    // The mark for nobody lies above the highest member number, so it cannot be taken for a
    // person, and being greater than 0 it does not look like an unused row.
    EXPECT_GT(kNoMemberNumber, kMaxMembers);

    // Every index matches its data and nothing is left aside.
    const BlockKind* mk = BlockKindForLength(1113);
    const BlockKind* ek = BlockKindForLength(5318);
    // The record length picks the kind of file, and its keyOf tells verifyBlock which keys the
    // data records should have in the index.
    EXPECT_TRUE(verifyBlock(s->blockPath("Medl01"), mk->keyOf).ok);
    EXPECT_TRUE(verifyBlock(s->blockPath("Anm0101"), ek->keyOf).ok);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("filetmp"), std::string::npos) << e.path();
    // The 0005 counts the records before the rebuild, the two deleted ones included.
    EXPECT_NE(std::find(ui.statusLines.begin(), ui.statusLines.end(), " indexerar fil: Medl01.Dat Recs:0005"),
              ui.statusLines.end());
    EXPECT_NE(std::find(ui.progressLines.begin(), ui.progressLines.end(), "Rec:   3 0005"), ui.progressLines.end());
    EXPECT_NE(std::find(ui.progressTitles.begin(), ui.progressTitles.end(), "indexbygger"), ui.progressTitles.end());
}

TEST_F(RebuildTest, AFailedYearPutsEveryFileBack) {
    build();
    s->CloseMemberFile();
    // Year 2 holds an entry file whose data header is damaged.
    store.CreateFileBlock(s->blockPath("Anm0201"), 5318, 1, blocks::EntryKeys());
    {
        // Opened for both reading and writing, so the file is not emptied and just its first 16
        // bytes are overwritten. The braces close the stream before the file is read back below.
        std::fstream f(dir.path() / "Anm0201.Dat", std::ios::in | std::ios::out | std::ios::binary);
        f.write("XXXXXXXXXXXXXXXX", 16);
    }
    const std::string medlBefore = readAll(dir.path() / "Medl01.Dat");
    const std::string anm1Before = readAll(dir.path() / "Anm0101.Dat");
    const std::string anm2Before = readAll(dir.path() / "Anm0201.Dat");
    s->SelectClub(1);
    // Selecting a club changes the club database on disk. It is therefore selected and closed once
    // before the snapshot, so that the comparison at the end shows what the rebuild did and not
    // what the selection did.
    ASSERT_TRUE(s->membersOpen());
    s->CloseMemberFile();
    const std::string clubOpened = readAll(dir.path() / "MedlReda.Dat");
    s->SelectClub(1);

    EXPECT_FALSE(files->RebuildClubFiles());
    s->CloseMemberFile();
    // The member file and year 1 are sound, but they must go back together with the damaged year.
    // Renumbered members beside old rows would name the wrong people: old number 3 would then
    // point at Medlem5.
    EXPECT_TRUE(readAll(dir.path() / "Medl01.Dat") == medlBefore);
    EXPECT_TRUE(readAll(dir.path() / "Anm0101.Dat") == anm1Before);
    EXPECT_TRUE(readAll(dir.path() / "Anm0201.Dat") == anm2Before);
    EXPECT_TRUE(readAll(dir.path() / "MedlReda.Dat") == clubOpened);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("filetmp"), std::string::npos) << e.path();
    // The message must name the file that stopped the rebuild.
    EXPECT_NE(ui.boxes.back().text.find("Anm0201"), std::string::npos);
    EXPECT_TRUE(verifyBlock(s->blockPath("Medl01"), BlockKindForLength(1113)->keyOf).ok);
}

// The rebuild works in place: files an earlier version left under the
// passing name are neither used nor overwritten.
TEST_F(RebuildTest, FilesLeftAsideByAnEarlierRunAreNeverOverwritten) {
    build();
    std::ofstream(dir.path() / "filetmp.Dat") << "gammal";
    // The name filetmp.Dat is already taken here. The rebuild must succeed all the same and leave
    // that file's bytes alone.
    EXPECT_TRUE(files->RebuildClubFiles());
    EXPECT_EQ(readAll(dir.path() / "filetmp.Dat"), "gammal");
    EXPECT_TRUE(s->membersOpen());
    EXPECT_EQ(s->memberCount(), 3);
}

TEST_F(ClubFilesTest, RebuildWithoutASelectedClubSaysSo) {
    // With no club selected the rebuild answers false and explains itself on the status line. The
    // club database must still be open afterwards.
    EXPECT_FALSE(files->RebuildClubFiles());
    EXPECT_NE(std::find(ui.statusLines.begin(), ui.statusLines.end(),
                        "Kan ej bygga ytterligare index om inte \"Kvistra\" vald!"),
              ui.statusLines.end());
    EXPECT_TRUE(s->clubDbReady());
}

}  // namespace
