/*
 * Holds the command tables, the enabling rules and the handler registry to values written out by
 * hand. The table tests walk the real table and the expected rows in step, so order and count
 * matter as much as content. The rule test puts made-up file states through RuleHolds and compares
 * the answer for each rule. The registry tests use callbacks that change a counter or a string,
 * which shows what ran and in which order. Apart from the constant kMenu the tests share no state,
 * and each registry test builds its own CommandRegistry.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "store/ansi.h"

using namespace tallux;

namespace {

// One expected menu row. Path and text are UTF-8 here, while the real table holds ANSI, so those
// two fields pass through u() before they are compared.
struct Expected {
    int id;
    const char* path;  // UTF-8, '|' between submenus
    const char* text;  // UTF-8
    // Empty when the item shows no key. F1 on 901 appears here although the accelerator table is
    // expected to hold Alt keys only.
    const char* accel;
    // Compared with what RuleLetter returns. Club items and year items both give "item", so this
    // field cannot tell them apart.
    const char* rule;
};

// The whole menu MNU_MAINW in menu order.
const std::vector<Expected> kMenu = {
    {111, "Klubb|Välj", "vakant", "", "item"}, {112, "Klubb|Välj", "vakant", "", "item"},
    {113, "Klubb|Välj", "vakant", "", "item"}, {114, "Klubb|Välj", "vakant", "", "item"},
    {115, "Klubb|Välj", "vakant", "", "item"}, {116, "Klubb|Välj", "vakant", "", "item"},
    {117, "Klubb|Välj", "vakant", "", "item"}, {118, "Klubb|Välj", "vakant", "", "item"},
    {121, "Klubb|Tävlingsår", "0&1", "", "item"}, {122, "Klubb|Tävlingsår", "0&2", "", "item"},
    {123, "Klubb|Tävlingsår", "0&3", "", "item"}, {124, "Klubb|Tävlingsår", "0&4", "", "item"},
    {125, "Klubb|Tävlingsår", "0&5", "", "item"}, {126, "Klubb|Tävlingsår", "0&6", "", "item"},
    {127, "Klubb|Tävlingsår", "0&7", "", "item"}, {128, "Klubb|Tävlingsår", "0&8", "", "item"},
    {129, "Klubb|Tävlingsår", "0&9", "", "item"}, {130, "Klubb|Tävlingsår", "1&0", "", "item"},
    {135, "Klubb", "&Ny", "", "A"},
    {140, "Klubb", "&Ändra", "", "B"},
    {161, "Klubb|Importera", "I&mportera", "", "A"},
    {162, "Klubb|Importera", "&Radera alla medlemmar", "", "M"},
    {175, "Klubb|Importera", "Resultat från &IOF XML", "", "C"},
    {165, "Klubb|Importera", "Medlemmar från &kalkylblad", "", "M"},
    {1751, "Klubb|Importera", "&Starttider från IOF XML", "", "C"},
    {1752, "Klubb|Importera", "&Brickor från IOF XML", "", "M"},
    {1753, "Klubb|Importera", "&Tävlingar från IOF XML", "", "Y"},
    {171, "Klubb|Exportera", "&Klubben", "", "B"},
    {172, "Klubb|Exportera", "&Medlemmar", "", "M"},
    {173, "Klubb|Exportera", "&Tävlingar", "", "C"},
    {174, "Klubb|Exportera", "Anmälningar som &IOF XML", "", "C"},
    {176, "Klubb|Exportera", "Medlemmar som &CSV-fil", "", "M"},
    {177, "Klubb|Exportera", "Medlemmar som E&xcel-fil (.xlsx)", "", "M"},
    {1741, "Klubb|Exportera", "Medlemmar som I&OF XML", "", "M"},
    {151, "Klubb|Filvård", "&Kopiera", "", "B"},
    {152, "Klubb|Filvård", "&Indexbygg", "", "B"},
    {153, "Klubb|Filvård", "&Skapa nya", "", "-"},
    {156, "Klubb|Filvård", "K&ontrollera", "", "-"},
    {1541, "Klubb|Filvård|Backup", "dosver &5", "Alt+C", "B"},
    {1542, "Klubb|Filvård|Backup", "dosver &6", "", "B"},
    {1551, "Klubb|Filvård|Restore", "dosver &5", "", "-"},
    {1552, "Klubb|Filvård|Restore", "dosver &6", "", "-"},
    {141, "Klubb|Radera", "vakant", "", "item"}, {142, "Klubb|Radera", "vakant", "", "item"},
    {143, "Klubb|Radera", "vakant", "", "item"}, {144, "Klubb|Radera", "vakant", "", "item"},
    {145, "Klubb|Radera", "vakant", "", "item"}, {146, "Klubb|Radera", "vakant", "", "item"},
    {147, "Klubb|Radera", "vakant", "", "item"}, {148, "Klubb|Radera", "vakant", "", "item"},
    {2599, "Klubb", "&Avsluta", "Alt+X", "-"},
    {310, "Register", "&Medlemmar", "", "B"},
    {320, "Register", "&Tävlingar", "Alt+T", "Y"},
    {330, "Register", "&Giroblanketter", "", "-"},
    {340, "Register", "Medlems&avgifter", "", "M"},
    {4011, "Utskrifter|Medlemmar|Medlemslista", "&Alla uppgifter", "", "M"},
    {4012, "Utskrifter|Medlemmar|Medlemslista", "&Viktiga uppgifter", "", "M"},
    {402, "Utskrifter|Medlemmar", "&Etiketter", "", "M"},
    {403, "Utskrifter|Medlemmar", "&Giro medlemsavg", "", "M"},
    {404, "Utskrifter|Medlemmar", "&Klasskontroll", "", "M"},
    {405, "Utskrifter|Medlemmar", "&Anmälningsblankett", "", "M"},
    {406, "Utskrifter|Medlemmar", "&Skapa anmälningsblankett", "", "M"},
    {407, "Utskrifter|Medlemmar", "&Full anmälningsrapport", "", "C"},
    {408, "Utskrifter|Medlemmar", "&Antal anmälningar", "", "C"},
    {4091, "Utskrifter|Medlemmar|Märkestagning", "&Venturaformat", "", "C"},
    {4092, "Utskrifter|Medlemmar|Märkestagning", "&Utskriftsenhet", "", "C"},
    {411, "Utskrifter|Tävlingar", "Anmälnings&brev", "Alt+B", "C"},
    {412, "Utskrifter|Tävlingar", "&Inbjudningar", "", "C"},
    {413, "Utskrifter|Tävlingar", "&Anmälningar", "Alt+A", "C"},
    {414, "Utskrifter|Tävlingar", "&Resultat", "", "C"},
    {4151, "Utskrifter|Tävlingar|Resultatbörs", "&Venturaformat", "", "C"},
    {4152, "Utskrifter|Tävlingar|Resultatbörs", "&Utskriftsenhet", "", "C"},
    {4153, "Utskrifter|Tävlingar|Resultatbörs", "&Htmlformat", "", "C"},
    {416, "Utskrifter|Tävlingar", "&Statistik anmälningar", "", "C"},
    {417, "Utskrifter|Tävlingar", "&Etiketter", "Alt+E", "C"},
    {418, "Utskrifter|Tävlingar", "&Giro tävling", "", "C"},
    {419, "Utskrifter|Tävlingar", "Gi&ro medlem", "", "C"},
    {901, "Hjälp", "&Innehåll", "F1", "-"},
    {905, "Hjälp", "&Hjälp om hjälp", "", "-"},
    {999, "Hjälp", "&Om...", "", "-"},
};

// Converts the table side instead of the expected side, which keeps the Swedish literals readable
// and makes a failure print as UTF-8.
std::string u(std::string_view ansi) { return ansiToUtf8(ansi); }

}  // namespace

TEST(CommandTable, HoldsEveryCommandInMenuOrder) {
    auto table = CommandTable();
    // Must be an ASSERT: the loop indexes both lists with the same i, so a shorter table would be
    // read past its end.
    ASSERT_EQ(table.size(), kMenu.size());
    // Rows are matched by position, not by id. The ids do not ascend (175 stands between 162 and
    // 165), so a table sorted by id would fail.
    for (std::size_t i = 0; i < kMenu.size(); ++i) {
        SCOPED_TRACE(kMenu[i].id);
        EXPECT_EQ(table[i].id, kMenu[i].id);
        EXPECT_EQ(u(table[i].path), kMenu[i].path);
        EXPECT_EQ(u(table[i].text), kMenu[i].text);
        EXPECT_EQ(table[i].accel, kMenu[i].accel);
        EXPECT_EQ(RuleLetter(table[i].rule), kMenu[i].rule);
        // Compares addresses, so the lookup must return the entry inside the storage that
        // CommandTable exposes, not an equal copy. A duplicate id would also show up here, since
        // one lookup cannot match two rows.
        EXPECT_EQ(FindCommand(kMenu[i].id), &table[i]);
    }
    EXPECT_EQ(FindCommand(100), nullptr);
    // Year items are the only ones whose text is a number; the club items
    // of Välj and Radera are the per-item ones.
    EXPECT_EQ(FindCommand(111)->rule, Rule::ClubItem);
    EXPECT_EQ(FindCommand(148)->rule, Rule::ClubItem);
    // The letter comparison in the loop accepts either kind of item, so a mix-up of club and year
    // rules is caught only by comparing the Rule value itself.
    EXPECT_EQ(FindCommand(130)->rule, Rule::YearItem);
}

TEST(CommandTable, AcceleratorsAreExactlyTheSix) {
    std::vector<std::pair<std::string, int>> got;
    for (const auto& a : AcceleratorTable()) got.emplace_back(std::string(a.key), a.command);
    // Vector equality makes the order count: 1541 comes last here although it is the first of the
    // six in the menu.
    std::vector<std::pair<std::string, int>> want = {{"Alt+X", 2599}, {"Alt+T", 320}, {"Alt+B", 411},
                                                     {"Alt+A", 413},  {"Alt+E", 417}, {"Alt+C", 1541}};
    EXPECT_EQ(got, want);
    // Each accelerator is shown beside its menu item, and no other Alt key is.
    std::set<int> shown;
    // Collected in a set, so menu order plays no part. The "Alt+" prefix leaves out 901, whose key
    // is F1.
    for (const auto& c : CommandTable())
        if (c.accel.starts_with("Alt+")) shown.insert(c.id);
    EXPECT_EQ(shown, (std::set<int>{2599, 320, 411, 413, 417, 1541}));
}

TEST(CommandTable, Buttons) {
    struct B {
        int id;
        const char* text;
        bool visible;
    };
    // 2505 and 2506 must be present but hidden, so leaving them out of the table fails the size
    // check. 2599 is also the id of the menu item Avsluta, so button and menu item name the same
    // command, but the button text has no & mnemonic.
    const std::vector<B> want = {{2501, "Databibliotek", true}, {2502, "Inställningar", true},
                                 {2503, "Info", true},          {2504, "Editor", true},
                                 {2505, "user1", false},        {2506, "user2", false},
                                 {2599, "Avsluta", true}};
    auto got = ButtonTable();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].id, want[i].id);
        EXPECT_EQ(u(got[i].text), want[i].text);
        EXPECT_EQ(got[i].visible, want[i].visible);
        // Always holds in every state tried in EnablingByFileState, so no file state there would
        // disable a button.
        EXPECT_EQ(got[i].rule, Rule::Always);
    }
}

TEST(CommandTable, SubmenuTitlesOfTheMenuBarCarryMnemonics) {
    EXPECT_EQ(SubmenuTitle("Klubb"), "&Klubb");
    // The argument must be ANSI like the paths in the table, hence the _ansi literal. Plain
    // "Klubb" needs none because ASCII letters have the same bytes in both encodings.
    EXPECT_EQ(u(SubmenuTitle("Hjälp"_ansi)), "&Hjälp");
    // A submenu below the menu bar comes back unchanged, without a mnemonic.
    EXPECT_EQ(u(SubmenuTitle("Filvård"_ansi)), "Filvård");
}

// Which rules hold in each file state.
TEST(CommandRules, EnablingByFileState) {
    struct Case {
        const char* name;
        FileStates s;
        // -, A, B, M, Y, C, club item, year item
        std::array<bool, 8> holds;
    };
    // Sets the five fields that the cases vary; anything else in FileStates keeps its default.
    auto st = [](bool db, bool mem, bool year, int members, int comps) {
        FileStates s;
        s.clubDbReady = db;
        s.membersOpen = mem;
        s.yearOpen = year;
        s.members = members;
        s.competitions = comps;
        return s;
    };
    // Neighbouring rows mostly differ in one input, which shows what each rule depends on. With 5
    // members, M holds even when the year is closed, but Y does not. With the year open, 0 members
    // and 3 competitions, C holds while M and Y fail, so Y needs members as well as an open year.
    // The year item already holds with the year closed, as soon as the members are open.
    const std::vector<Case> cases = {
        {"no club database", st(false, false, false, 0, 0), {1, 0, 0, 0, 0, 0, 0, 0}},
        {"club database only", st(true, false, false, 0, 0), {1, 1, 0, 0, 0, 0, 1, 0}},
        {"club without members", st(true, true, false, 0, 0), {1, 1, 1, 0, 0, 0, 1, 1}},
        {"club with members", st(true, true, false, 5, 0), {1, 1, 1, 1, 0, 0, 1, 1}},
        {"year open, no members", st(true, true, true, 0, 0), {1, 1, 1, 0, 0, 0, 1, 1}},
        {"year open, members", st(true, true, true, 5, 0), {1, 1, 1, 1, 1, 0, 1, 1}},
        {"year open, competitions", st(true, true, true, 5, 3), {1, 1, 1, 1, 1, 1, 1, 1}},
        {"competitions but no members", st(true, true, true, 0, 3), {1, 1, 1, 0, 0, 1, 1, 1}},
    };
    // Must keep the column order of holds, because the loop uses one index for both.
    const Rule rules[8] = {Rule::Always, Rule::A, Rule::B, Rule::M, Rule::Y, Rule::C, Rule::ClubItem, Rule::YearItem};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Streaming r prints the failing column; the trace above gives the row name.
        for (int r = 0; r < 8; ++r) EXPECT_EQ(RuleHolds(rules[r], c.s), c.holds[static_cast<std::size_t>(r)]) << r;
    }
}

TEST(CommandRegistry, RunsOnlyRegisteredHandlers) {
    CommandRegistry reg;
    int runs = 0;
    EXPECT_FALSE(reg.has(310));
    EXPECT_FALSE(reg.run(310));
    reg.add(310, [&] { ++runs; });
    // The third argument turns off the refresh after the command. Left out, as for 310, it counts
    // as true.
    reg.add(111, [&] { runs += 10; }, false);
    EXPECT_TRUE(reg.run(310));
    EXPECT_TRUE(reg.run(111));
    // 1 from the first handler plus 10 from the second: any other sum means that one was skipped,
    // run twice or mixed up.
    EXPECT_EQ(runs, 11);
    EXPECT_TRUE(reg.refreshesAfter(310));
    EXPECT_FALSE(reg.refreshesAfter(111));
    reg.remove(310);
    EXPECT_FALSE(reg.has(310));
}

TEST(CommandRegistry, WhatFollowsACommandRunsAfterItAndOutlivesAReplacedHandler) {
    CommandRegistry reg;
    std::string order;
    // Callbacks given to after() are kept by command id apart from the handler, so they can be
    // registered first.
    reg.after(152, [&] { order += "b"; });  // before the handler exists
    EXPECT_FALSE(reg.run(152));             // no handler: nothing follows either
    reg.add(152, [&] { order += "1"; });
    reg.after(152, [&] { order += "c"; });
    EXPECT_TRUE(reg.run(152));
    // Adding the same id again replaces the handler but keeps both followers.
    reg.add(152, [&] { order += "2"; });
    EXPECT_TRUE(reg.run(152));
    // The failed run adds nothing, the second run gives "1bc" and the third "2bc". Followers run
    // in the order they were registered, even though "b" came before any handler.
    EXPECT_EQ(order, "1bc2bc");
}
