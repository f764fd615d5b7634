/*
 * Exercises the member form: a record is loaded into fields, edited, checked and written back.
 * Fields are addressed by control number, and control 102 shows a sort key built from name,
 * address and birth year. Most tests build the form with make(), load a member with MemberToForm
 * and then act as the user through setText, changed, valuePick, button or ok. Pick lists and
 * dialling come in through MemberFormServices, answered here by small scripted structs.
 */
#include <gtest/gtest.h>

#include "comm/modem.h"
#include "competitions/picks.h"
#include "members/member_form.h"
#include "member_fixture.h"
#include "store/text.h"

using namespace tallux;

namespace {

// Answers the value pick by choosing the item with a given text (none: cancel).
struct ScriptedPicks : PickPort {
    // Each list is stored before the choice is made, so the count includes pick lists that end in
    // a cancel.
    std::vector<std::vector<Text>> shown;
    Text choose;
    bool runValuePick(ValuePick& pick) override {
        shown.push_back(pick.items());
        for (std::size_t i = 0; i < pick.items().size(); ++i)
            if (pick.items()[i] == choose) {
                pick.select(static_cast<int>(i));
                return true;
            }
        return false;
    }
    bool runMultiPick(MultiPick&) override { return false; }
    bool runFilter(FilterDialog&) override { return false; }
    bool runSort(SortDialog&) override { return false; }
};

// make() is a separate step so that a test can first add members or fill in services. As a member
// of the derived fixture, form is destroyed before the session and members it was given.
struct FormFixture : test::MemberFileFixture {
    std::unique_ptr<MemberForm> form;
    void make(MemberFormServices services = {}) {
        form = std::make_unique<MemberForm>(*session, *members, services);
    }
};

TEST_F(FormFixture, TheTransferBufferKeepsItsLayout) {
    make();
    struct Place {
        int ctl;
        std::size_t offset, size;
    };
    // The fields lie without gaps, each offset being the previous one plus its size: 109 at 126
    // with 12 bytes is followed by 115 at 138. Buffer order is therefore not control number order.
    const Place places[] = {{101, 0, 2},   {102, 2, 31},  {103, 33, 15}, {104, 48, 19}, {105, 67, 23}, {106, 90, 8},
                            {107, 98, 13}, {108, 111, 15}, {109, 126, 12}, {115, 138, 4}, {116, 142, 4}, {110, 146, 9},
                            {111, 155, 4}, {112, 159, 9}, {113, 168, 3}, {114, 171, 3}};
    for (const auto& p : places) {
        const EntryField* f = form->field(p.ctl);
        ASSERT_NE(f, nullptr) << p.ctl;
        EXPECT_EQ(f->offset, p.offset) << p.ctl;
        EXPECT_EQ(f->size, p.size) << p.ctl;
    }
    EXPECT_EQ(form->transfer().size(), MemberForm::kTransferSize);
    EXPECT_FALSE(form->field(102)->enabled);
    EXPECT_EQ(form->caption(), "medlem");
}

TEST_F(FormFixture, EveryFieldGoesToTheFormAndBack) {
    make();
    MedlRec m;
    BlankMember(m);
    m.setLnr("0042");
    // This key lacks the address and birth year that a rebuild would add. It must come back as
    // loaded, so neither MemberToForm nor FormToMember may rebuild it.
    m.setSortKey("Sjöberg           Kalle"_ansi);
    m.setFörnamn("Kalle");
    m.setEfternamn("Sjöberg"_ansi);
    m.setAdress("Ågatan 3"_ansi);
    m.setPostnr("123 45");
    m.setAdrort("Södertälje"_ansi);
    m.setTelefon("08-550 123 45");
    m.setPersnr("620314-1234");
    m.setBrickSI(412345);
    m.setBrickEM(98765);
    m.setKlass("H60");
    m.setRanking(117);
    m.setFunkt("KASSÖR"_ansi);
    m.setUt("S1");
    m.setAv("A");
    m.setAnmMark(2);
    form->MemberToForm(m);
    EXPECT_EQ(form->number(101), 42);
    EXPECT_EQ(form->text(107), "Södertälje"_ansi);
    EXPECT_EQ(form->number(115), 412345);
    for (const auto& f : form->fields()) EXPECT_EQ(form->checkField(f.ctl), 0) << f.ctl;
    MedlRec back;
    BlankMember(back);
    // The form is not expected to carry this mark; without setting it here the byte comparison
    // below would fail.
    back.setAnmMark(2);
    form->FormToMember(back);
    EXPECT_EQ(back.bytes, m.bytes);

    // A blank member shows entry number 9999 and writes it back zero-padded.
    BlankMember(m);
    form->MemberToForm(m);
    EXPECT_EQ(form->number(101), 9999);
    form->setNumber(101, 7);
    form->FormToMember(m);
    EXPECT_EQ(m.Lnr(), "0007");
}

TEST_F(FormFixture, HelpTextsOnFocus) {
    make();
    // The last row has a control without help. It follows one that sets a text, so it shows that
    // the old text is cleared.
    const std::pair<int, const char*> cases[] = {
        {101, "Ange medlemmens anmälningsnummer (enl. soft)"},
        {102, "Visar sorteringsordningen"},
        {103, "förnamn"},
        {104, "efternamn"},
        {105, "adress"},
        {106, "postnummer"},
        {107, "adressort"},
        {108, "telefonnummer"},
        {109, "personnummer"},
        {110, "klasstillhörighet för aktiv"},
        {111, "rankingnummer för aktiv"},
        {112, "intern funktionärskod"},
        {113, "utdelningskod för internpost"},
        {114, "avgiftskategori"},
        {115, "aktivs sportident bricknummer"},
        {116, "aktivs emit bricknummer"},
        {201, "Slå automatiskt telefonnumret på modemet för att tala i telefon"},
        {1, ""},
    };
    for (const auto& [ctl, text] : cases) {
        form->focus(ctl);
        EXPECT_EQ(form->status(), utf8ToAnsi(text)) << ctl;
    }
}

TEST_F(FormFixture, TheSortKeyFollowsTheNamesInCapitalisedForm) {
    make();
    members->Blank();
    form->MemberToForm(members->current);
    // setText alone leaves the key as it is; changed() reports the edit and triggers the rebuild.
    form->setText(104, "åkesson-lind"_ansi);
    form->changed(104);
    EXPECT_EQ(form->text(102), PadRight("Åkesson-Lind"_ansi, ' ', 30));
    form->setText(103, "per olof");
    form->setText(105, "ängsvägen 2"_ansi);
    form->setText(109, "71");
    // One call covers all three edits, because the rebuild reads each field that is part of the
    // key.
    form->changed(109);
    // Surname to 18 characters, first name to 5, address to 5 and birth year to 2 make 30, so "per
    // olof" becomes "Per O" and "ängsvägen 2" becomes "Ängsv".
    EXPECT_EQ(form->text(102), "Åkesson-Lind      Per OÄngsv71"_ansi);
    // A field outside the key changes nothing; the fields keep what was typed.
    form->setText(107, "Nyort");
    form->setText(103, "x");
    form->changed(107);
    EXPECT_EQ(form->text(102), "Åkesson-Lind      Per OÄngsv71"_ansi);
    EXPECT_EQ(form->text(104), "åkesson-lind"_ansi);
    // An empty first name leaves blanks in its place.
    form->setText(103, "");
    form->changed(103);
    EXPECT_EQ(form->text(102), "Åkesson-Lind           Ängsv71"_ansi);
}

TEST_F(FormFixture, OkIsRefusedForASortKeyAnotherMemberHas) {
    addMember("Nilsson", "Karin", "", "ZZ", "Byvägen 9"_ansi, "80");
    make();
    members->Blank();
    form->MemberToForm(members->current);
    form->setText(104, "nilsson");
    // The first name differs from the stored one in its sixth letter and the address in the house
    // number, both past the five characters the key keeps, so the keys are equal.
    form->setText(103, "karina");
    form->setText(105, "byvägen 2"_ansi);
    form->setText(109, "80");
    // changed() has not been called, so ok() must build the key itself before looking for a
    // duplicate.
    OkResult r = form->ok();
    EXPECT_FALSE(r.close);
    EXPECT_EQ(form->status(),
              "Sorteringen finns redan registrerad. \"Nilsson           KarinByväg80\" Måste vara unik."_ansi);
    // Another birth year makes the key unique.
    form->setText(109, "81");
    EXPECT_TRUE(form->ok().close);
    EXPECT_EQ(form->text(102), "Nilsson           KarinByväg81"_ansi);
}

TEST_F(FormFixture, FieldValidationComesBeforeTheKeyCheck) {
    make();
    members->Blank();
    form->MemberToForm(members->current);
    form->setText(109, "x5");
    OkResult r = form->ok();
    EXPECT_FALSE(r.close);
    EXPECT_EQ(r.ctl, 109);
    EXPECT_EQ(form->status(), "Fel vid inmatning");
    form->setText(109, "55-aB");
    // One above 9999, the number a blank member carries and ok() accepts.
    form->setNumber(101, 10000);
    r = form->ok();
    EXPECT_EQ(r.ctl, 101);
    EXPECT_EQ(form->status(), "Värdet utanför giltiga gränsvärden"_ansi);
}

TEST_F(FormFixture, ValuePickOffersTheCachedMembersValues) {
    addMember("Alm", "Ada", "D21");
    members->Blank();
    members->current.setEfternamn("Berg");
    members->current.setKlass("H21");
    members->current.setBrickSI(5555);
    int32_t n = 0;
    ASSERT_TRUE(members->SaveMember(true, n));
    ScriptedPicks picks;
    MemberFormServices services;
    services.picks = &picks;
    make(services);
    members->Blank();
    form->MemberToForm(members->current);
    form->setText(110, "H35");
    picks.choose = "H21";
    EXPECT_TRUE(form->valuePick(110));
    ASSERT_EQ(picks.shown.size(), 1u);
    // The field's own text joins the members' values, in ascending order; no member has H35.
    EXPECT_EQ(picks.shown[0], (std::vector<Text>{"D21", "H21", "H35"}));
    EXPECT_EQ(form->text(110), "H21");

    // A number field takes the chosen number.
    picks.choose = "5555";
    EXPECT_TRUE(form->valuePick(115));
    EXPECT_EQ(form->number(115), 5555);

    // Choosing a surname rebuilds the sort key.
    picks.choose = "Alm";
    EXPECT_TRUE(form->valuePick(104));
    // No changed() call is needed: taking a picked value rebuilds the key itself.
    EXPECT_EQ(form->text(102).substr(0, 4), "Alm ");

    // Empty field, no values in the cached members: no pick list.
    EXPECT_FALSE(form->valuePick(112));
    // The three lists were for 110, 115 and 104; none was opened for 112.
    EXPECT_EQ(picks.shown.size(), 3u);
    // Cancelled: the text stays.
    picks.choose = "none of them";
    EXPECT_FALSE(form->valuePick(110));
    EXPECT_EQ(form->text(110), "H21");
    // The sort key display has no pick.
    EXPECT_FALSE(form->valuePick(102));
}

// A port that never opens and fails each write, so nothing can be sent.
struct QuietPort : SerialPort {
    bool open(const std::string&, const LineSettings&, int) override { return false; }
    long write(std::string_view) override { return -1; }
    bool close() override { return true; }
    bool isOpen() const override { return false; }
    std::string errorText() const override { return {}; }
};

struct RecordingDialOwner : DialOwner {
    std::vector<Text> numbers;
    void runDial(DialDialog& d) override { numbers.push_back(d.number()); }
};

TEST_F(FormFixture, RingUppHandsTheTelephoneNumberToTheDialling) {
    QuietPort port;
    // Both probes answer no to any name, so the outcome does not depend on the machine running the
    // test.
    ComDevices devices(ComDevices::Probe{[](const std::string&) { return false; },
                                         [](const std::string&) { return false; }});
    Modem modem(port, devices, ui);
    RecordingDialOwner owner;
    CommBlock comm;
    MemberFormServices services;
    services.dialOwner = &owner;
    services.modem = &modem;
    services.commBlock = comm.bytes();
    make(services);
    form->setText(108, "08-550 123 45");
    form->button(201);
    // The number arrives once and as typed, with hyphen and blanks.
    EXPECT_EQ(owner.numbers, std::vector<Text>{"08-550 123 45"});
}

}  // namespace
