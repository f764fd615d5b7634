/*
 * Exercises EntryScreen, a form whose fields share one transfer buffer, through a small derived
 * form and through forms built on the spot. The tests write fields by control number, then read
 * back the bytes, the status text or the calls that reached an attached view. ok() is followed
 * from the field checks to the form's own validate(), and a refusal comes back both as a result
 * and as status text. A view must be attached before the action whose calls are to be seen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/real48.h"
#include "ui/entry_screen.h"

using namespace tallux;

namespace {

// A view that records what the form asked of it.
struct RecordingView : EntryScreenView {
    std::vector<std::string> calls;
    void redrawField(int ctl) override { calls.push_back("redraw " + std::to_string(ctl)); }
    void statusChanged() override { calls.push_back("status"); }
    void beep() override { calls.push_back("beep"); }
    void focusField(int ctl) override { calls.push_back("focus " + std::to_string(ctl)); }
};

// A small register form: a number, a shown-only text, two texts and a date.
class SmallForm : public EntryScreen {
public:
    // Control 211 is added before 115, so the offsets can show that creation order counts and not
    // the control number.
    SmallForm() : EntryScreen("medlem"_ansi) {
        addNumber16(101, "Ange medlemmens anmälningsnummer (enl. soft)"_ansi, 0, 9999);
        addText(102, 30, "Visar sorteringsordningen"_ansi).enabled = false;
        addText(103, 14, "förnamn"_ansi);
        addText(104, 18, "efternamn"_ansi);
        addPicture(211, "99-99-99!!", 10, "tävlingsdatum"_ansi);
        addNumber32(115, "aktivs sportident bricknummer"_ansi);
        addControl(201, "Slå automatiskt telefonnumret på modemet för att tala i telefon"_ansi);
    }
    std::vector<int> changes;
    bool duplicate = false;
    void changed(int ctl) override {
        changes.push_back(ctl);
        // Field 102 is put together from 104 and then 103, so "Ek" and "Eva" give "EkEva". The
        // text is set before the redraw, so that the view finds the new one.
        setText(102, text(104) + text(103));
        redraw(102);
    }

protected:
    OkResult validate() override {
        if (!duplicate) return {};
        // This refusal names no control and no error number, which leaves the message as the only
        // thing the status line can show.
        return {.close = false, .ctl = 0, .error = 0, .message = Text("Sorteringen finns redan registrerad. "_ansi)};
    }
};

// A number takes 2 or 4 bytes, a text its maximum length plus a length byte: 0+2=2, 2+31=33,
// 33+15=48, 48+19=67, 67+11=78, 78+4=82. The plain control 201 takes no room.
TEST(EntryScreen, TransferBufferFollowsCreationOrder) {
    SmallForm f;
    EXPECT_EQ(f.field(101)->offset, 0u);
    EXPECT_EQ(f.field(102)->offset, 2u);
    EXPECT_EQ(f.field(103)->offset, 33u);
    EXPECT_EQ(f.field(104)->offset, 48u);
    EXPECT_EQ(f.field(211)->offset, 67u);
    EXPECT_EQ(f.field(115)->offset, 78u);
    EXPECT_EQ(f.transfer().size(), 82u);
    EXPECT_EQ(f.field(201)->size, 0u);
}

TEST(EntryScreen, FieldsReadAndWriteTheirBytes) {
    SmallForm f;
    f.setNumber(101, 1234);
    f.setNumber(115, -70000);
    f.setText(103, "Åsa"_ansi);
    f.setText(104, "en mycket lång efternamnstext"_ansi);  // cut to 18
    auto b = f.transfer();
    // 1234 is 0x04D2, stored low byte first.
    EXPECT_EQ(b[0], 0xD2);
    EXPECT_EQ(b[1], 0x04);
    // The first byte of a text field holds the length, here 3 for "Åsa", whose first letter is the
    // single ANSI byte 0xC5.
    EXPECT_EQ(b[33], 3);
    EXPECT_EQ(b[34], 0xC5);
    EXPECT_EQ(f.number(101), 1234);
    EXPECT_EQ(f.number(115), -70000);
    EXPECT_EQ(f.text(104).size(), 18u);
    EXPECT_EQ(b[48], 18);
    // a shorter text clears what a longer one left behind
    f.setText(104, "Ek");
    EXPECT_EQ(f.text(104), "Ek");
    // The byte after "Ek" held the blank of "en mycket" before. This needs b to look into the live
    // buffer, as a copy would still show that blank.
    EXPECT_EQ(b[48 + 3], 0);
    // a 16-bit field keeps its two bytes only
    f.setNumber(101, 0x12345);
    EXPECT_EQ(f.number(101), 0x2345);
    // Byte 2 is the length byte of field 102; writing a third byte of 0x12345 would turn it into
    // 1.
    EXPECT_EQ(b[2], 0);
}

TEST(EntryScreen, FocusShowsHelpTextOfTheControl) {
    SmallForm f;
    RecordingView v;
    f.attach(&v);
    f.focus(103);
    EXPECT_EQ(f.status(), Text("förnamn"_ansi));
    f.focus(201);
    EXPECT_EQ(f.status(), Text("Slå automatiskt telefonnumret på modemet för att tala i telefon"_ansi));
    // No control 555 exists: the old help text is cleared, and the view is told of it just the
    // same.
    f.focus(555);
    EXPECT_EQ(f.status(), "");
    EXPECT_EQ(v.calls, (std::vector<std::string>{"status", "status", "status"}));
}

TEST(EntryScreen, RefusedInputShowsMessageUntilTheNextFocusChange) {
    SmallForm f;
    RecordingView v;
    f.attach(&v);
    f.focus(211);
    f.refused(211, kErrDate);
    EXPECT_EQ(f.status(), Text("Ogiltigt datum"_ansi));
    // Call 0 is the status change from the focus above, so the beep is the first call the refusal
    // makes on the view.
    EXPECT_EQ(v.calls.at(1), "beep");
    f.focus(211);  // the focus goes back to the field that refused
    EXPECT_EQ(f.status(), Text("Ogiltigt datum"_ansi));
    f.focus(103);
    EXPECT_EQ(f.status(), Text("förnamn"_ansi));
    // refused while typing, then another field: its help shows at once
    f.refused(103, kErrInput);
    f.focus(104);
    EXPECT_EQ(f.status(), Text("efternamn"_ansi));
}

TEST(EntryScreen, ValidationTexts) {
    struct Row { int n; std::string_view text; };
    const Row rows[] = {
        {256, "Värdet utanför giltiga gränsvärden"_ansi}, {257, "Ogiltigt nummer"_ansi},
        {258, "Fältet måste anges"_ansi},                  {259, "Ogiltigt datum"_ansi},
        {260, "Ogiltig tidsangivelse"_ansi},               {261, "Mellanslag ej tillåtna i fältet"_ansi},
        {262, "Fel vid inmatning"_ansi},                   {306, "Finns redan i registret. Måste vara unikt."_ansi},
        {307, "Finns inte i registret."_ansi}};
    for (const auto& r : rows) EXPECT_EQ(ValidationText(r.n), r.text) << r.n;
    // A number without a text of its own hands back the text given by the caller.
    EXPECT_EQ(ValidationText(4711, "egen text"), "egen text");
}

TEST(EntryScreen, OkRefusesTheFirstBadFieldAndFocusesIt) {
    SmallForm f;
    RecordingView v;
    f.attach(&v);
    f.setNumber(101, 12000);  // above 9999
    // Both fields are wrong now, yet the first ok() reports 101 alone; 211 has its turn once 101
    // holds 12.
    f.setText(211, "95-02-30");
    OkResult r = f.ok();
    EXPECT_FALSE(r.close);
    EXPECT_EQ(r.ctl, 101);
    EXPECT_EQ(r.error, kErrRange);
    EXPECT_EQ(f.status(), Text("Värdet utanför giltiga gränsvärden"_ansi));
    EXPECT_EQ(v.calls.back(), "focus 101");

    f.setNumber(101, 12);
    r = f.ok();
    EXPECT_EQ(r.ctl, 211);
    EXPECT_EQ(r.error, kErrDate);

    f.setText(211, "95-02-28");
    EXPECT_TRUE(f.ok().close);
}

TEST(EntryScreen, OkRunsTheFormsOwnCheckLastAndDisabledFieldsAreNotChecked) {
    SmallForm f;
    f.setText(102, "   ");
    const_cast<EntryField*>(f.field(102))->required = true;  // disabled: not checked
    f.duplicate = true;
    // Field 102 is blank and required but passed over, so ok() gets as far as validate() and its
    // message.
    OkResult r = f.ok();
    EXPECT_FALSE(r.close);
    EXPECT_EQ(f.status(), Text("Sorteringen finns redan registrerad. "_ansi));
    f.duplicate = false;
    EXPECT_TRUE(f.ok().close);
}

TEST(EntryScreen, RequiredAndBlankRules) {
    EntryScreen f;
    f.addText(10, 8).required = true;
    f.addText(11, 8).noBlanks = true;
    EXPECT_EQ(f.checkField(10), kErrRequired);
    f.setText(10, "x");
    EXPECT_EQ(f.checkField(10), 0);
    // The blank lies inside the text. Field 10 is filled by now, so ok() comes through to field
    // 11.
    f.setText(11, "H 21");
    EXPECT_EQ(f.checkField(11), kErrBlank);
    EXPECT_EQ(f.ok().error, kErrBlank);
}

TEST(EntryScreen, ChangedLetsTheFormRedrawOtherFields) {
    SmallForm f;
    RecordingView v;
    f.attach(&v);
    f.setText(103, "Eva");
    f.setText(104, "Ek");
    f.changed(104);
    EXPECT_EQ(f.text(102), "EkEva");
    EXPECT_EQ(v.calls.back(), "redraw 102");
}

TEST(EntryScreen, HelpButtonOpensTheFormsHelpContext) {
    struct RecordingHelp : Help {
        std::string got;
        void showContext(std::string_view file, int ctx) override { got = std::string(file) + "#" + std::to_string(ctx); }
        void showKeyword(std::string_view, std::string_view) override {}
        void quit() override {}
    } help;
    SmallForm f;
    f.setHelpWindow(&help, "tallux.hlp", 31000);
    f.button(kCtlHelp);
    EXPECT_EQ(help.got, "tallux.hlp#31000");
}

TEST(EntryScreen, AmountAndFlagFields) {
    EntryScreen f;
    f.addAmount(254);
    f.addFlag(230);
    f.setAmount(254, 125.5_kr);
    f.setFlag(230, true);
    EXPECT_EQ(f.amount(254), 125.5_kr);
    // The transfer holds the amount as the stored real.
    EXPECT_EQ(ReadReal48(f.transfer().data() + f.field(254)->offset), 125.5);
    EXPECT_TRUE(f.flag(230));
    // The amount ahead of it takes six bytes, so the flag begins at 6.
    EXPECT_EQ(f.field(230)->offset, 6u);
    // Number 254 already belongs to the amount, and a second field under it is refused by an
    // exception.
    EXPECT_THROW(f.addText(254, 30), std::invalid_argument);
}

}  // namespace

// Texts that go into the exchange files take no character the file would
// read as something else; the message names the character.
TEST(EntryScreen, ExchangeTextsRefuseCommasAndHeadingMarksFirst) {
    struct Case {
        bool beginsLine;
        const char* text;  // UTF-8
        const char* message;  // UTF-8, empty when taken
    };
    // A comma is refused wherever it stands, while * and ; are refused only as the first character
    // of a field that begins a line. In " *Obs" the blank comes first, so the text is taken.
    const Case cases[] = {
        {false, "Hösttrimmen medeldistans", ""},
        {false, "Hösttrimmen, medeldistans", "Tecknet \",\" kan inte användas i fältet: det skiljer fälten i exportfilen"},
        {true, "*Obs", "Tecknet \"*\" kan inte stå först i fältet: exportfilen läser det som rubrik"},
        {true, ";Box 12", "Tecknet \";\" kan inte stå först i fältet: exportfilen läser det som kommentar"},
        {false, "*Obs", ""},
        {true, "Box *12; Borås", ""},
        {true, " *Obs", ""},
    };
    for (const auto& c : cases) {
        EntryField f;
        ExchangeText(f, c.beginsLine);
        EXPECT_EQ(ansiToUtf8(RefusedCharText(f, utf8ToAnsi(c.text))), c.message) << c.text;
    }
    // OK refuses the field with the message and the focus goes there.
    struct Form : EntryScreen {
        Form() {
            addText(101, 30);
            ExchangeText(addText(102, 30), true);
        }
    } form;
    RecordingView view;
    form.attach(&view);
    form.setText(102, "Hösttrimmen, medeldistans"_ansi);
    OkResult r = form.ok();
    EXPECT_FALSE(r.close);
    EXPECT_EQ(r.ctl, 102);
    EXPECT_EQ(r.error, kErrChar);
    EXPECT_EQ(ansiToUtf8(form.status()), "Tecknet \",\" kan inte användas i fältet: det skiljer fälten i exportfilen");
    form.setText(102, "Hösttrimmen");
    EXPECT_TRUE(form.ok().close);
}
