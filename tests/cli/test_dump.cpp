/*
 * Builds small data files with the store engine, runs the command-line program's dump on them as a
 * child process, and checks the text and exit status that come back. The first three tests fill
 * records in memory and hand them to writeBlock, which shuts the engine down before returning, and
 * then call runDump. The last test gives the command files it must refuse.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "store/anmrec.h"
#include "store/girorec.h"
#include "store/isam.h"
#include "store/record_keys.h"
#include "store/records.h"
#include "store/text.h"
#include "testsupport.h"

using namespace tallux;

namespace {

// The path is put in single quotes for the shell, so blanks survive, but a quote in it would end
// the argument. Error output is merged into the returned text, which is where the refusal test
// finds its messages.
std::string runDump(const std::string& file, int* status) {
    std::string cmd = std::string(TALLUX_CLI_PATH) + " dump '" + file + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    *status = WEXITSTATUS(pclose(p));
    return out;
}

// Matches a whole line, since a newline must stand on both sides. The first line of the output has
// none before it and can't be found this way.
bool has(const std::string& out, const std::string& line) { return out.find("\n" + line + "\n") != std::string::npos; }

// Writes records through the engine as the program stores them.
template <typename Rec>
void writeBlock(const std::string& name, std::vector<Rec> recs, int deleteNo = 0) {
    Store s;
    s.InitIsam(0, 200);
    // The record size picks the block kind, and with it the key layout and the function that
    // extracts key 1. A kind without keyOf gets records but no keys.
    const BlockKind* k = BlockKindForLength(static_cast<int32_t>(Rec::kSize));
    s.CreateFileBlock(name, k->recordLength, k->numberOfKeys, k->keyDescrs());
    BlockHandle h = s.OpenFileBlock(name);
    // A failed ASSERT leaves just this function, not the calling test.
    ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    for (auto& r : recs) {
        int32_t no = s.AddRec(h, r.data());
        if (k->keyOf) s.AddKey(h, 1, no, k->keyOf(r.data()));
        ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    }
    // Record numbers start at 1, so 0 can mean that nothing is deleted.
    if (deleteNo) s.DeleteRec(h, deleteNo);
    s.CloseFileBlock(h);
    s.ExitIsam();
}

}  // namespace

TEST(Dump, MemberFileShowsLiveRecordsWithTextsInUtf8) {
    test::TempDir dir;
    std::vector<MedlRec> members(3);
    const char* names[] = {"Sjöberg", "Åkesson", "Ek"};
    for (int i = 0; i < 3; ++i) {
        BlankMember(members[static_cast<std::size_t>(i)]);
        auto& m = members[static_cast<std::size_t>(i)];
        m.setEfternamn(utf8ToAnsi(names[i]));
        m.setFörnamn("Eva");
        m.setLnr(IntZeroPad(i + 1, 4));
        m.setRanking(120 + i);
        m.bytes[500] = 0x7F;  // something in a reserved area shows
        MemberToOem(m);
        BuildSortKey(m);
    }
    writeBlock(dir / "Medl01", members, 2);
    int st = -1;
    std::string out = runDump(dir / "Medl01.Dat", &st);
    EXPECT_EQ(st, 0) << out;
    // rfind with position 0 tests for a prefix. Deleting record 2 leaves 3 records in the file and
    // 2 active.
    EXPECT_EQ(out.rfind("# medlemsfil, postlängd 1113, poster 3, aktiva 2\n", 0), 0u) << out;
    EXPECT_TRUE(has(out, "[1]")) << out;
    EXPECT_FALSE(has(out, "[2]")) << out;  // deleted
    EXPECT_TRUE(has(out, "[3]")) << out;
    EXPECT_TRUE(has(out, "Efternamn=Sjöberg")) << out;
    EXPECT_FALSE(out.find("Åkesson") != std::string::npos) << out;
    EXPECT_TRUE(has(out, "Lnr=0001")) << out;
    // The surname is padded to 18 characters, 7 + 11, and the first name to 12, 3 + 9.
    EXPECT_TRUE(has(out, "SortKey=Sjöberg" + std::string(11, ' ') + "Eva" + std::string(9, ' '))) << out;
    EXPECT_TRUE(has(out, "Av=ZZ")) << out;
    EXPECT_TRUE(has(out, "Ranking=122")) << out;
    EXPECT_FALSE(has(out, "Reserv993=")) << out;
    EXPECT_NE(out.find("\nReserv185=00 00"), std::string::npos) << out;
    EXPECT_TRUE(has(out, "BrickEM=0")) << out;
}

TEST(Dump, CompetitionFileNamesTheUsedSlots) {
    test::TempDir dir;
    AnmRec a;
    a.setCompDate("99-06-12");
    a.setOrganiser(utf8ToAnsi("OK Älgen"));
    a.setFeeElite(100.0_kr);
    a.setFeeYouth(0.01_kr);
    a.setLateFactor("*1.5");
    EntrySlot s;
    s.setMemberRecNo(3);
    s.setEntryClass("H21");
    s.setPlacing(-2);
    a.setEntry(2, s);
    CompetitionToOem(a);
    // Rec is named because it cannot be deduced from a braced list.
    writeBlock<AnmRec>(dir / "Anm0101", {a});
    int st = -1;
    std::string out = runDump(dir / "Anm0101.Dat", &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_TRUE(has(out, "Organiser=OK Älgen")) << out;
    EXPECT_TRUE(has(out, "FeeElite=100")) << out;
    EXPECT_TRUE(has(out, "FeeYouth=0.01")) << out;
    EXPECT_TRUE(has(out, "Entries[2].EntryClass=H21")) << out;
    EXPECT_TRUE(has(out, "Entries[2].Placing=-2")) << out;
    EXPECT_EQ(out.find("Entries[1]."), std::string::npos) << out;  // empty slots are left out
    EXPECT_TRUE(has(out, "EntryAddress[4]=")) << out;
}

TEST(Dump, GiroTextsAreAnsiAndLineBreaksEscaped) {
    test::TempDir dir;
    GiroRec g;
    g.setRecipient(utf8ToAnsi("Föreningen"));
    g.setMessage("Rad 1\r\nRad 2\\3");
    writeBlock<GiroRec>(dir / "giroP", {g});
    int st = -1;
    std::string out = runDump(dir / "giroP", &st);  // the extension may be left out
    EXPECT_EQ(st, 0) << out;
    EXPECT_TRUE(has(out, "Recipient=Föreningen")) << out;
    // The dump shows a line break as the letters of its escape and doubles a real backslash, so
    // the field stays on one line.
    EXPECT_TRUE(has(out, "Message=Rad 1\\r\\nRad 2\\\\3")) << out;
}

TEST(Dump, RefusesWhatItCannotRead) {
    test::TempDir dir;
    int st = -1;
    std::string out = runDump(dir / "Nope.Dat", &st);
    EXPECT_EQ(st, 1);
    EXPECT_NE(out.find("finns inte"), std::string::npos) << out;
    {
        // The inner scope closes the stream, so the bytes are written out before the dump starts.
        std::ofstream f(dir / "Junk.Dat");
        f << std::string(2000, 'x');
    }
    out = runDump(dir / "Junk.Dat", &st);
    EXPECT_EQ(st, 1);
    EXPECT_NE(out.find("ingen datafil"), std::string::npos) << out;
    // A block of a length no record type has.
    Store s;
    s.InitIsam(0, 200);
    s.CreateFileBlock(dir / "Odd", 200, 0, KeyDescrs{});
    s.ExitIsam();
    out = runDump(dir / "Odd.Dat", &st);
    EXPECT_EQ(st, 1);
    EXPECT_NE(out.find("okänd postlängd 200"), std::string::npos) << out;
}
