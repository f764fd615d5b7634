/*
 * Runs NewClub and ChangeClub against a real store in a temporary directory, with scripted dialogs
 * in place of the user. The fixture creates the club database, and a test then scripts the form,
 * which may in turn open the address and giro text dialogs. Results are checked in session->club,
 * the record of the current club, and often again after closing the files and reading the record
 * back from disk. The last test needs no store and works on a ClubForm alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#include "ui/messages.h"
#include "workspace/session.h"
#include "members/club_register.h"
#include "scripted_ui.h"
#include "store/text.h"
#include "testsupport.h"

using namespace tallux;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored, without newline translation on Windows. A file that can't
// be opened gives an empty string, so check the size before indexing.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the club form and its dialogs with what each test scripts.
struct ScriptedClubDialogs : ClubDialogs {
    // A handler left empty acts as a cancel, so a test scripts just the dialogs it expects to
    // confirm. Handlers stay set until replaced, also across several form runs.
    std::function<bool(ClubForm&)> form;
    std::function<bool(AddressDialog&)> address;
    std::function<bool(GirotextDialog&)> girotext;
    // Gets the captions of the address and giro text dialogs in the order they open; the club form
    // itself is counted in formRuns instead.
    std::vector<std::string> captions;
    int formRuns = 0;

    bool runClubForm(ClubForm& f) override {
        ++formRuns;
        return form ? form(f) : false;
    }
    bool runAddress(AddressDialog& d) override {
        captions.push_back(d.caption());
        return address ? address(d) : false;
    }
    bool runGirotext(GirotextDialog& d) override {
        captions.push_back(d.caption());
        return girotext ? girotext(d) : false;
    }
};

struct ClubRegisterFixture : ::testing::Test {
    test::TempDir dir;
    test::ScriptedUi ui;
    Store store;
    // Stands in for the remembered club number kept outside the session. It lives in the fixture,
    // so it survives open() replacing the session.
    int16_t remembered = 0;
    ScriptedClubDialogs dialogs;
    std::unique_ptr<Session> session;
    std::unique_ptr<ClubRegisterEnv> env;

    // The order matters: open() has to come first because the session supplies the path of the
    // database file, and the file has to exist before OpenClubDb() can open it. The ASSERTs end
    // the setup at the first store failure, so the test body does not run on a half-made database.
    void SetUp() override {
        store.InitIsam(0, 200);
        ASSERT_TRUE(store.StoreOK());
        open();
        store.CreateFileBlock(session->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        ASSERT_TRUE(store.StoreOK());
        session->OpenClubDb();
        ASSERT_TRUE(session->clubDbReady());
    }
    void TearDown() override {
        // env holds a reference to the session, and the session was given store and ui, so they
        // are released in that order.
        env.reset();
        session.reset();
    }
    // Acts like a program restart on the same data directory: the old session goes away and a new
    // one starts. The club database is not opened here, so the caller has to call OpenClubDb()
    // before reading clubs.
    void open() {
        env.reset();
        session = std::make_unique<Session>(store, ui);
        session->setDataDirectory(dir.str());
        session->setRememberClub([this](int16_t n) { remembered = n; });
        // The two callbacks share remembered with the session's setter above: the session writes
        // the number, and the environment reads or clears it.
        env.reset(new ClubRegisterEnv{*session, ui, dialogs, [this] { return int(remembered); },
                                      [this] { remembered = 0; }, {}});
    }
    // A new club through the form with the given name.
    void addClub(std::string_view ansiName) {
        dialogs.form = [name = Text(ansiName)](ClubForm& f) {
            f.setText(ClubForm::kName, name);
            return true;
        };
        NewClub(*env);
        // Without this reset, a later ChangeClub or NewClub would confirm the form with this name
        // again. With it, an unscripted form run is a cancel.
        dialogs.form = nullptr;
    }
    // Adds a member in category av to the open club's bookkeeping.
    void countMember(std::string_view av) { CountMemberIn(session->club, av); }
};

// Takes one club from empty form to disk and back. The address and giro text scripts are set first
// because the form script opens both dialogs through its buttons.
TEST_F(ClubRegisterFixture, NewClubIsStoredWithItsDetailsAndFoundAgain) {
    dialogs.address = [](AddressDialog& d) {
        d.setText(AddressDialog::kName, "Skogsluffarna OK"_ansi);
        d.setText(AddressDialog::kStreet, "Box 123"_ansi);
        d.setText(AddressDialog::kTown, "123 45 Åmål"_ansi);
        d.setText(AddressDialog::kPhone, "0532-123 45"_ansi);
        return true;
    };
    dialogs.girotext = [](GirotextDialog& d) {
        // Nine empty lines joined by eight line breaks: a new club has no giro text, yet the
        // editor still shows its full set of lines.
        EXPECT_EQ(d.editText(), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        d.setEditText("Medlemsavgift för år 2024\r\nTack för ditt bidrag!"_ansi);
        return true;
    };
    dialogs.form = [](ClubForm& f) {
        EXPECT_EQ(f.caption(), "klubbregister");
        // A new club opens with the defaults.
        EXPECT_EQ(f.text(ClubForm::kCode1 + 4), "ZZ");
        EXPECT_EQ(f.amount(ClubForm::kFeeElite), 100.0_kr);
        EXPECT_EQ(f.text(ClubForm::kBadgeTable), "1.2 Internation.,nordisk,nationell");
        EXPECT_TRUE(f.flag(ClubForm::kPostgiroKind));
        f.setText(ClubForm::kName, "Östra Göinge Älgarna"_ansi);
        f.setText(ClubForm::kPostgiro, "12 34 56-7");
        // Both flags are set explicitly, as the script does not rely on one switching the other
        // off. The choice is stored as a single number, read back below as GiroTyp 1.
        f.setFlag(ClubForm::kPostgiroKind, false);
        f.setFlag(ClubForm::kBankgiroKind, true);
        f.setText(ClubForm::kCode1, "SE");
        f.setAmount(ClubForm::kFee1, 250_kr);
        f.setText(ClubForm::kCode1 + 1, "JU");
        f.setAmount(ClubForm::kFee1 + 1, 100_kr);
        f.setAmount(ClubForm::kFeeYouth, 45.5_kr);
        f.setFlag(ClubForm::kLicensed, true);
        // One step on from table 1.2 gives 1.3, which the record holds as the number 13.
        f.spin(ClubForm::kBadgeTable, 1);
        f.button(ClubForm::kAddress1);
        // The address dialog has already closed with OK here, so its first line must show on the
        // form while the form itself is still open.
        EXPECT_EQ(f.text(ClubForm::kAddressText1), "Skogsluffarna OK");
        f.button(ClubForm::kGiroText);
        return true;
    };
    NewClub(*env);
    ASSERT_EQ(dialogs.formRuns, 1);
    EXPECT_EQ(dialogs.captions, (std::vector<std::string>{"klubbadress", "girotext"}));
    ASSERT_EQ(session->currentClub(), 1);
    EXPECT_TRUE(session->membersOpen());
    EXPECT_TRUE(fs::exists(dir.path() / "Medl01.Dat"));
    EXPECT_EQ(remembered, 1);

    // Closed, reopened and read from disk.
    session->CloseMemberFile();
    // The new session starts with nothing in memory, so the values checked below must come from
    // the file and not from the record the form filled in.
    open();
    session->OpenClubDb();
    int32_t n = 1;
    ASSERT_TRUE(session->ReadClub(kReadNumber, {}, n));
    const InfoRec& c = session->club;
    EXPECT_EQ(c.KlubbNr(), "01");
    EXPECT_EQ(c.Klubbnamn(), "Östra Göinge Älgarna"_ansi);
    EXPECT_EQ(c.Postgiro(), "12 34 56-7");
    EXPECT_EQ(c.GiroTyp(), 1);
    EXPECT_EQ(c.KategoriKod(1), "SE");
    EXPECT_EQ(c.KategoriAvgift(1), 250.0_kr);
    EXPECT_EQ(c.KategoriKod(2), "JU");
    EXPECT_EQ(c.KategoriKod(5), "ZZ");
    EXPECT_EQ(c.AnmAvgiftUngdom(), 45.5_kr);
    EXPECT_EQ(c.Licenserade(), 1);
    EXPECT_EQ(c.Märkestabell(), 13);
    EXPECT_EQ(c.Klubbadress(3), "123 45 Åmål"_ansi);
    EXPECT_EQ(c.Klubbadress(4), "0532-123 45");
    EXPECT_EQ(c.Girotext(1), "Medlemsavgift för år 2024"_ansi);
    EXPECT_EQ(c.Girotext(2), "Tack för ditt bidrag!"_ansi);
    EXPECT_EQ(c.Girotext(3), "");
}

// Text is ANSI in memory but OEM on disk, so the test reads the raw file: reading through the
// session would convert it back and hide a wrong code page.
TEST_F(ClubRegisterFixture, ClubNameIsStoredInTheOemCodePage) {
    addClub("Östra Älgarna"_ansi);
    session->CloseMemberFile();
    std::string bytes = ReadBytes(dir.path() / "MedlReda.Dat");
    ASSERT_GE(bytes.size(), 2u * 7892);
    // Record 0 fills the first 7892 bytes, so club 1 starts right after it, with the name field 7
    // bytes in. The field opens with a length byte, 13 for "Östra Älgarna"; the characters follow,
    // so Ö is at name + 1 and Ä, the seventh, at name + 7.
    const std::size_t name = 7892 + 7;
    EXPECT_EQ(static_cast<uint8_t>(bytes[name]), 13);
    EXPECT_EQ(static_cast<uint8_t>(bytes[name + 1]), 0x99);  // Ö in code page 850
    EXPECT_EQ(static_cast<uint8_t>(bytes[name + 7]), 0x8E);  // Ä
}

TEST_F(ClubRegisterFixture, CategoryCodeInUseIsReadOnlyUntilItsCountIsZero) {
    addClub("Klubben");
    session->club.setKategoriKod(1, "SE");
    countMember("SE");
    // Both start as the opposite of what is expected, so the checks fail if the form never runs.
    bool enabledWithMember = true, enabledOther = false;
    dialogs.form = [&](ClubForm& f) {
        enabledWithMember = f.field(ClubForm::kCode1)->enabled;
        enabledOther = f.field(ClubForm::kCode1 + 1)->enabled;
        f.setText(ClubForm::kCode1, "XX");  // what a disabled field holds is not taken
        return true;
    };
    ChangeClub(*env);
    EXPECT_FALSE(enabledWithMember);
    EXPECT_TRUE(enabledOther);
    EXPECT_EQ(session->club.KategoriKod(1), "SE");

    // Brings the count for SE back to zero. The same form script then runs again, and this time
    // its "XX" is taken because the field is enabled.
    CountMemberOut(session->club, "SE");
    ChangeClub(*env);
    EXPECT_TRUE(enabledWithMember);
    EXPECT_EQ(session->club.KategoriKod(1), "XX");
}

// A row's sum is its fee times its member count, and row 0 holds the totals. At the start that is
// 4 × 100 + 3 × 50 = 550 kr; raising the first fee to 150 kr gives 600 + 150 = 750 kr.
TEST_F(ClubRegisterFixture, FeeChangeRecomputesTheRowAndTheTotal) {
    addClub("Klubben");
    InfoRec& c = session->club;
    c.setKategoriKod(1, "SE");
    c.setKategoriKod(2, "JU");
    SetCategoryFee(c, 1, 100_kr);
    SetCategoryFee(c, 2, 50_kr);
    // Codes and fees are in place before the counting, since members are counted in by category
    // code.
    for (int i = 0; i < 4; ++i) countMember("SE");
    for (int i = 0; i < 3; ++i) countMember("JU");
    ASSERT_EQ(c.KategoriSumma(1), 400_kr);
    ASSERT_EQ(c.KategoriSumma(0), 550_kr);
    Money rowWhileOpen, totalWhileOpen;
    dialogs.form = [&](ClubForm& f) {
        f.setAmount(ClubForm::kFee1, 150_kr);
        // Reports the edit to the form, as leaving the field would. The sums are read right after
        // it, before OK, to show that the user sees them updated while the form is open.
        f.changed(ClubForm::kFee1);
        rowWhileOpen = f.club().KategoriSumma(1);
        totalWhileOpen = f.club().KategoriSumma(0);
        return true;
    };
    ChangeClub(*env);
    EXPECT_EQ(rowWhileOpen, 600_kr);
    EXPECT_EQ(totalWhileOpen, 750_kr);
    EXPECT_EQ(c.KategoriSumma(1), 600_kr);
    EXPECT_EQ(c.KategoriSumma(2), 150_kr);
    EXPECT_EQ(c.KategoriSumma(0), 750_kr);
    // A fee change must leave the member counts alone: 4 + 3 = 7.
    EXPECT_EQ(c.KategoriAntal(0), 7);

    // Written back: read again from the club database.
    session->CloseMemberFile();
    int32_t n = 1;
    ASSERT_TRUE(session->ReadClub(kReadNumber, {}, n));
    EXPECT_EQ(session->club.KategoriSumma(0), 750_kr);
    EXPECT_EQ(session->club.KategoriAvgift(1), 150_kr);
}

TEST_F(ClubRegisterFixture, EighthClubIsTheLastUntilOneIsDeleted) {
    for (int i = 1; i <= 8; ++i) addClub("Klubb " + std::to_string(i));
    ASSERT_EQ(session->currentClub(), 8);
    ASSERT_EQ(session->clubCount(), 8);
    // Cleared after the eight form runs so that the check below shows the ninth attempt being
    // refused before the form opens.
    dialogs.formRuns = 0;
    addClub("Klubb 9");
    EXPECT_EQ(dialogs.formRuns, 0);
    EXPECT_EQ(ui.lastStatus(), std::string(kMaxClubsText));
    EXPECT_EQ(session->currentClub(), 8);
    EXPECT_TRUE(session->membersOpen());

    // Club 3 deleted: the new club takes its record number.
    session->CloseMemberFile();
    BlockHandle h = store.OpenFileBlock(session->blockPath("MedlReda"));
    store.DeleteRec(h, 3);
    ASSERT_TRUE(store.StoreOK());
    store.CloseFileBlock(h);
    addClub("Nya klubben");
    EXPECT_EQ(dialogs.formRuns, 1);
    // The freed number 3 is reused instead of continuing after 8, and the two-digit club number
    // follows the record number.
    EXPECT_EQ(session->currentClub(), 3);
    EXPECT_EQ(session->club.KlubbNr(), "03");
    EXPECT_TRUE(session->membersOpen());
}

// Cancelling has to undo the form's own fields, the recomputed sums and the texts from dialogs
// that were themselves closed with OK.
TEST_F(ClubRegisterFixture, CancelChangeRestoresTheRecord) {
    addClub("Klubben");
    InfoRec& c = session->club;
    c.setKategoriKod(1, "SE");
    SetCategoryFee(c, 1, 100_kr);
    countMember("SE");
    c.setKlubbadress(1, "Gamla adressen");
    // Taken after the edits made directly in memory, so cancel must bring those back too, not just
    // what addClub stored. c is a reference to the live record, while before is a copy.
    const InfoRec before = c;
    dialogs.address = [](AddressDialog& d) {
        d.setText(AddressDialog::kName, "Nya adressen");
        return true;
    };
    dialogs.girotext = [](GirotextDialog& d) {
        d.setEditText("Ny text");
        return true;
    };
    dialogs.form = [](ClubForm& f) {
        f.setText(ClubForm::kName, "Annat namn");
        f.setAmount(ClubForm::kFee1, 300_kr);
        f.changed(ClubForm::kFee1);
        f.button(ClubForm::kAddress1 + 3);
        f.button(ClubForm::kGiroText);
        // Shows that the nested dialog's OK has already changed the form's record. Otherwise the
        // comparison after the cancel would prove nothing about the address.
        EXPECT_EQ(f.club().Klubbkassör(1), "Nya adressen");
        return false;
    };
    ChangeClub(*env);
    EXPECT_EQ(dialogs.captions.front(), "klubbkassörsadress"_ansi);
    EXPECT_TRUE(c == before);
    EXPECT_TRUE(session->membersOpen());
}

// Covers both ways back from a cancelled new club: to the remembered club if there is one,
// otherwise to no club. The club count stays at 1 in both cases, so the abandoned club leaves no
// record behind.
TEST_F(ClubRegisterFixture, CancelNewReselectsTheRememberedClubOrNone) {
    addClub("Första"_ansi);
    ASSERT_EQ(remembered, 1);
    dialogs.form = [](ClubForm& f) {
        f.setText(ClubForm::kName, "Avbruten");
        return false;
    };
    NewClub(*env);
    EXPECT_EQ(session->currentClub(), 1);
    EXPECT_TRUE(session->membersOpen());
    EXPECT_EQ(session->club.Klubbnamn(), "Första"_ansi);
    EXPECT_EQ(session->clubCount(), 1);

    // With no club open before, none is selected afterwards.
    session->CloseMemberFile();
    // Both the remembered number and the current club are cleared, so nothing is left to reselect.
    // The cancelling form script from above is still in place.
    remembered = 0;
    session->setCurrentClub(0);
    NewClub(*env);
    EXPECT_EQ(session->currentClub(), 0);
    EXPECT_FALSE(session->membersOpen());
    EXPECT_EQ(session->clubCount(), 1);
}

TEST_F(ClubRegisterFixture, NewClubKeepsTheOpenClubsRecord) {
    addClub("Första"_ansi);
    // Changes just the record in memory. The next addClub puts another club in session->club, so
    // the change has to be written to club 1 before that or it is lost.
    session->club.setKlubbadress(1, "Ändrad i minnet"_ansi);
    addClub("Andra");
    ASSERT_EQ(session->currentClub(), 2);
    session->CloseMemberFile();
    int32_t n = 1;
    ASSERT_TRUE(session->ReadClub(kReadNumber, {}, n));
    EXPECT_EQ(session->club.Klubbnamn(), "Första"_ansi);
    EXPECT_EQ(session->club.Klubbadress(1), "Ändrad i minnet"_ansi);
}

// The item is a position counted from 0 to 7, while the code is the number kept in the record.
// Code 23 is the last item, so one step forward wraps to item 0 with code 0; two steps back then
// go through 23 to 22.
TEST(ClubFormTest, BadgeTableSpinsRoundTheEightTables) {
    InfoRec c{};
    BlankClub(c);
    c.setMärkestabell(23);
    ScriptedClubDialogs d;
    ClubForm f(c, d);
    EXPECT_EQ(f.badgeItem(), 7);
    EXPECT_EQ(f.text(ClubForm::kBadgeTable), "2.3 Skol-, korp-, lokala militärt."_ansi);
    f.spin(ClubForm::kBadgeTable, 1);
    EXPECT_EQ(f.badgeCode(), 0);
    EXPECT_EQ(f.text(ClubForm::kBadgeTable), "Ingen märkesredovisning"_ansi);
    f.spin(ClubForm::kBadgeTable, -1);
    f.spin(ClubForm::kBadgeTable, -1);
    EXPECT_EQ(f.badgeCode(), 22);
    // A code not in the list opens on the first table.
    c.setMärkestabell(99);
    // A second form is built because the starting item is worked out from the record when a form
    // opens.
    ClubForm g(c, d);
    EXPECT_EQ(g.badgeCode(), 0);
    EXPECT_EQ(f.helpText(ClubForm::kBadgeTable), "Märkestabell enligt SOFT."_ansi);
    EXPECT_EQ(f.helpText(ClubForm::kCode1 + 2), "Två positioner för medlemskategorikod"_ansi);
}

}  // namespace
