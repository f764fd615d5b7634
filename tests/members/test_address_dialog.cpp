/*
 * Checks how the address and giro text dialogs edit stored text, with scripted ports playing the
 * user. A test fills a byte block or a club record, lets EditAddress or EditGirotext hand a dialog
 * to its port, and the port's return value decides between OK (true) and cancel (false). Other
 * tests build the dialog directly and call its handlers. The dialogs work on a copy of the text,
 * so the tests compare the block or record after closing, not just the fields.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "competitions/picks.h"
#include "members/address_dialog.h"
#include "members/girotext_dialog.h"
#include "store/records.h"

using namespace tallux;

namespace {

using Block = std::array<uint8_t, address::kSize>;

// Lines are numbered from 1, not 0. The dialogs receive a raw pointer from data(), so the returned
// block has to be kept in a variable that outlives the dialog using it.
Block MakeBlock(std::string_view name, std::string_view street, std::string_view town, std::string_view phone) {
    Block b{};
    SetAddressLine(b.data(), 1, name);
    SetAddressLine(b.data(), 2, street);
    SetAddressLine(b.data(), 3, town);
    SetAddressLine(b.data(), 4, phone);
    return b;
}

// Assign run before the port is used: calling an empty std::function throws std::bad_function_call
// instead of acting as a cancel.
struct ScriptedAddressPort : AddressPort {
    std::function<bool(AddressDialog&)> run;
    bool runAddress(AddressDialog& d) override { return run(d); }
};

// Chooses the value pick's item that equals `choose`; records what it offered.
struct ScriptedPicks : PickPort {
    // Doubles as the answer: an empty text makes runValuePick return false, which is a cancel. A
    // text that matches no item still returns true but leaves the selection as it was.
    Text choose;
    std::vector<Text> offered;
    int runs = 0;
    bool runValuePick(ValuePick& pick) override {
        ++runs;
        // Replaced on every run, so a test has to compare it before starting the next pick.
        offered = pick.items();
        for (std::size_t i = 0; i < pick.items().size(); ++i)
            if (pick.items()[i] == choose) pick.select(static_cast<int>(i));
        return !choose.empty();
    }
    bool runMultiPick(MultiPick&) override { return false; }
    bool runFilter(FilterDialog&) override { return false; }
    bool runSort(SortDialog&) override { return false; }
};

}  // namespace

// Runs the same edits twice on one block. The first run returns false and the block must stay byte
// for byte equal to its copy; the second returns true and the edits must arrive. The untouched
// name and town show that storing one line does not disturb its neighbours.
TEST(AddressDialogTest, ShowsTheBlockAndStoresItOnlyOnOk) {
    Block b = MakeBlock("Skogsluffarna OK", "Box 12", "123 45 Åmål"_ansi, "0532-10203");
    const Block before = b;
    ScriptedAddressPort port;
    Text caption;
    port.run = [&](AddressDialog& d) {
        caption = d.caption();
        EXPECT_EQ(d.text(AddressDialog::kName), "Skogsluffarna OK");
        EXPECT_EQ(d.text(AddressDialog::kTown), "123 45 Åmål"_ansi);
        d.setText(AddressDialog::kStreet, "Storgatan 1234567890123456");  // cut to 22
        d.setText(AddressDialog::kPhone, "");
        return false;
    };
    EXPECT_FALSE(EditAddress(port, "anmälningsadress"_ansi, b.data()));
    EXPECT_EQ(caption, "anmälningsadress"_ansi);
    EXPECT_EQ(b, before);

    port.run = [](AddressDialog& d) {
        d.setText(AddressDialog::kStreet, "Storgatan 1234567890123456");
        d.setText(AddressDialog::kPhone, "");
        return true;
    };
    EXPECT_TRUE(EditAddress(port, "klubbadress", b.data()));
    EXPECT_EQ(GetAddressLine(b.data(), 1), "Skogsluffarna OK");
    // "Storgatan " takes 10 of the 22 characters, which leaves room for 12 of the 16 digits.
    EXPECT_EQ(GetAddressLine(b.data(), 2), "Storgatan 123456789012");
    EXPECT_EQ(GetAddressLine(b.data(), 3), "123 45 Åmål"_ansi);
    EXPECT_EQ(GetAddressLine(b.data(), 4), "");
}

TEST(AddressDialogTest, HelpTextsAndCaption) {
    Block b{};
    // An empty caption argument falls back to the general word checked below.
    AddressDialog d({}, b.data());
    EXPECT_EQ(d.caption(), "adress");
    const std::pair<int, std::string_view> cases[] = {
        {101, "Namn"},
        {102, "Gatuadress/boxnummer/postlåda/gårdsnamn"_ansi},
        {103, "Postnummer och adressort"},
        {104, "Telefon/fax"},
        {201, "Slå automatiskt telefonnumret på modemet för att tala i telefon"_ansi},
    };
    for (const auto& [ctl, help] : cases) {
        // Focusing a control is what puts its help text in the status, so status() has to be read
        // before the next focus() replaces it.
        d.focus(ctl);
        EXPECT_EQ(d.status(), help) << ctl;
    }
}

// The four blocks cover one case each: a new name, a repeat of the dialog's own name, an empty
// name and a block beyond the third. The own text comes first, followed by the blocks in argument
// order.
TEST(AddressDialogTest, RightClickOffersTheSameLineOfTheChoiceBlocks) {
    Block own = MakeBlock("OK Ravinen", "", "", "");
    Block a = MakeBlock("Tävlingskansliet"_ansi, "Box 1", "", "");
    Block b = MakeBlock("OK Ravinen", "Box 2", "", "");
    Block c = MakeBlock("", "Box 3", "", "");
    Block d4 = MakeBlock("Fjärde", "", "", ""_ansi);
    ScriptedPicks picks;
    picks.choose = "Tävlingskansliet"_ansi;
    AddressDialog d("anmälningsadress"_ansi, own.data(), {a.data(), b.data(), c.data(), d4.data()}, &picks);
    EXPECT_TRUE(d.valuePick(AddressDialog::kName));
    // Own text and the three blocks, without repeats or empty lines; the fourth block is not offered.
    EXPECT_EQ(picks.offered, (std::vector<Text>{"OK Ravinen", Text("Tävlingskansliet"_ansi)}));
    EXPECT_EQ(d.text(AddressDialog::kName), "Tävlingskansliet"_ansi);

    picks.choose.clear();
    // The list is still built and shown before the cancel, so offered can be checked although the
    // field keeps its empty text. The empty own street is left out, which leaves the three boxes.
    EXPECT_FALSE(d.valuePick(AddressDialog::kStreet));  // cancelled
    EXPECT_EQ(d.text(AddressDialog::kStreet), "");
    EXPECT_EQ(picks.offered, (std::vector<Text>{"Box 1", "Box 2", "Box 3"}));

    // Without choice blocks nothing is offered.
    picks.runs = 0;
    // The pick port is passed in here too, so a run count of zero proves that the missing blocks
    // stop the pick before the port is reached.
    AddressDialog none("klubbadress", own.data(), {}, &picks);
    EXPECT_FALSE(none.valuePick(AddressDialog::kName));
    EXPECT_EQ(picks.runs, 0);
}

TEST(AddressDialogTest, RingUppDialsTheTelephoneField) {
    Block b = MakeBlock("Klubben", "", "", "08-123 456");
    std::vector<std::string> dialled;
    AddressDialog d("klubbadress", b.data(), {}, nullptr, [&](std::string_view n) { dialled.emplace_back(n); });
    // The block still holds "08-123 456", so the dialled number shows that the field's current
    // text is used. Trailing spaces are cut, while the space inside the number stays.
    d.setText(AddressDialog::kPhone, "08-654 321   ");
    d.button(AddressDialog::kDial);
    EXPECT_EQ(dialled, (std::vector<std::string>{"08-654 321"}));
}

// ---------------------------------------------------------------- girotext

TEST(GirotextDialogTest, OpensWithNineLinesAndStoresLineByLine) {
    InfoRec c{};
    for (int k = 1; k <= 9; ++k) c.setGirotext(k, "Rad " + std::to_string(k));
    GirotextDialog d(c);
    EXPECT_EQ(d.caption(), "girotext");
    EXPECT_EQ(d.editText(), "Rad 1\r\nRad 2\r\nRad 3\r\nRad 4\r\nRad 5\r\nRad 6\r\nRad 7\r\nRad 8\r\nRad 9");

    // Fewer lines clear the rest; a long line is cut to 30; a bare LF also breaks.
    d.setEditText("Första raden med å ä och ö här över trettio\r\n\r\nTredje\nFjärde"_ansi);
    ASSERT_TRUE(d.ok().close);
    d.storeInto(c);
    // "Första raden med å ä och ö här" is exactly 30 characters when å, ä and ö count as one byte
    // apiece.
    EXPECT_EQ(c.Girotext(1), "Första raden med å ä och ö här"_ansi);
    EXPECT_EQ(c.Girotext(2), "");
    EXPECT_EQ(c.Girotext(3), "Tredje");
    EXPECT_EQ(c.Girotext(4), "Fjärde"_ansi);
    // These lines held "Rad 5" to "Rad 9" until now, so leftovers from the longer text would show
    // up here.
    for (int k = 5; k <= 9; ++k) EXPECT_EQ(c.Girotext(k), "") << k;

    // Each line is a line of the exchange file, read up to its first comma.
    d.setEditText("Medlemsavgift\r\nBetala, tack"_ansi);
    const OkResult r = d.ok();
    EXPECT_FALSE(r.close);
    EXPECT_EQ(r.message, "Tecknet \",\" kan inte användas i fältet: det skiljer fälten i exportfilen"_ansi);
}

TEST(GirotextDialogTest, TenthLineWithTextIsRefusedAndCancelKeepsTheLines) {
    InfoRec c{};
    c.setGirotext(1, "Behålls"_ansi);
    struct Port : GirotextPort {
        bool runGirotext(GirotextDialog& d) override {
            d.setEditText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10");
            // The refusal is noted inside the port because the dialog is gone once EditGirotext
            // returns. Returning false afterwards plays a user who gives up after the message.
            refused = !d.ok().close;
            status = d.status();
            return false;
        }
        bool refused = false;
        Text status;
    } port;
    EXPECT_FALSE(EditGirotext(port, c));
    EXPECT_TRUE(port.refused);
    EXPECT_EQ(port.status, "Girotexten rymmer högst nio rader"_ansi);
    EXPECT_EQ(c.Girotext(1), "Behålls"_ansi);

    // Empty lines after the ninth are no loss.
    GirotextDialog d(c);
    // Splitting gives eleven lines here, but the tenth and eleventh are empty. The limit therefore
    // depends on text beyond line nine, not on the number of line breaks.
    d.setEditText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n\r\n");
    EXPECT_TRUE(d.ok().close);
}
