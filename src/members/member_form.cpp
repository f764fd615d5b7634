/*
 * Shows one member record in an entry form and carries the edited values back. MemberToForm fills
 * the fields and FormToMember writes them to a record. In between, changed() rebuilds the sort key
 * whenever a field it is built from changes, and validate() rebuilds it once more and looks it up
 * in the member file before OK is accepted. Value picks draw on the member store's cache of recent
 * records and pass through changed() as well.
 */
#include "members/member_form.h"

#include <charconv>

#include "workspace/session.h"
#include "comm/modem.h"
#include "ui/picks.h"
#include "workspace/member_store.h"
#include "store/text.h"

namespace tallux {

namespace {

// The number in a text such as "0012" or " 12 "; 0 when there is none.
int32_t NumberIn(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    int32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be one number: "12a", an empty text or a value too large for 32 bits all
    // give 0.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
    return v;
}

// These controls are read with number() and written with setNumber(); the other fields hold text.
// A new numeric field must be added here too, or value picks will treat it as text.
bool IsNumberControl(int ctl) {
    return ctl == MemberForm::kLnr || ctl == MemberForm::kRanking || ctl == MemberForm::kBrickSI ||
           ctl == MemberForm::kBrickEM;
}

}  // namespace

MemberForm::MemberForm(Session& session, MemberStore& members, MemberFormServices services)
    : EntryScreen("medlem"), session_(session), members_(members), services_(std::move(services)) {
    // Creation order gives the transfer buffer's layout.
    addNumber16(kLnr, "Ange medlemmens anmälningsnummer (enl. soft)"_ansi, 0, 9999);
    // Disabled because the key is computed from other fields, not typed.
    addText(kSortKey, 30, "Visar sorteringsordningen"_ansi).enabled = false;
    // The first name begins the entry lines of the exchange file.
    ExchangeText(addText(kFörnamn, 14, "förnamn"_ansi), true);
    ExchangeText(addText(kEfternamn, 18, "efternamn"_ansi));
    ExchangeText(addText(kAdress, 22, "adress"_ansi));
    addPicture(kPostnr, kPostnrPicture, 7, "postnummer"_ansi);
    ExchangeText(addText(kAdrort, 12, "adressort"_ansi));
    ExchangeText(addText(kTelefon, 14, "telefonnummer"_ansi));
    addPicture(kPersnr, kPersnrPicture, 11, "personnummer"_ansi);
    // The two brick numbers sit before the class in the buffer although their control numbers are
    // higher, so sorting these calls by control number would change the layout.
    addNumber32(kBrickSI, "aktivs sportident bricknummer"_ansi);
    addNumber32(kBrickEM, "aktivs emit bricknummer"_ansi);
    ExchangeText(addText(kKlass, 8, "klasstillhörighet för aktiv"_ansi));
    addNumber32(kRanking, "rankingnummer för aktiv"_ansi);
    ExchangeText(addText(kFunkt, 8, "intern funktionärskod"_ansi));
    ExchangeText(addText(kUt, 2, "utdelningskod för internpost"_ansi));
    ExchangeText(addText(kAv, 2, "avgiftskategori"_ansi));
    addControl(kDial, "Slå automatiskt telefonnumret på modemet för att tala i telefon"_ansi);
    if (services_.help) setHelpWindow(services_.help, services_.helpFile, services_.helpContext);
    setHelpTopic("MEDLEMMAR");
}

void MemberForm::MemberToForm(const MedlRec& m) {
    setNumber(kLnr, NumberIn(m.Lnr()));
    setText(kSortKey, m.SortKey());
    setText(kFörnamn, m.Förnamn());
    setText(kEfternamn, m.Efternamn());
    setText(kAdress, m.Adress());
    setText(kPostnr, m.Postnr());
    setText(kAdrort, m.Adrort());
    setText(kTelefon, m.Telefon());
    setText(kPersnr, m.Persnr());
    setNumber(kBrickSI, m.BrickSI());
    setNumber(kBrickEM, m.BrickEM());
    setText(kKlass, m.Klass());
    setNumber(kRanking, m.Ranking());
    setText(kFunkt, m.Funkt());
    setText(kUt, m.Ut());
    setText(kAv, m.Av());
}

void MemberForm::FormToMember(MedlRec& m) const {
    // The number is stored as four digits with leading zeros, so 12 becomes "0012"; MemberToForm
    // turns it back into 12.
    m.setLnr(IntZeroPad(number(kLnr), 4));
    // Takes the key as the form shows it, which validate() has just refreshed.
    m.setSortKey(text(kSortKey));
    m.setFörnamn(text(kFörnamn));
    m.setEfternamn(text(kEfternamn));
    m.setAdress(text(kAdress));
    m.setPostnr(text(kPostnr));
    m.setAdrort(text(kAdrort));
    m.setTelefon(text(kTelefon));
    m.setPersnr(text(kPersnr));
    m.setBrickSI(number(kBrickSI));
    m.setBrickEM(number(kBrickEM));
    m.setKlass(text(kKlass));
    m.setRanking(number(kRanking));
    m.setFunkt(text(kFunkt));
    m.setUt(text(kUt));
    m.setAv(text(kAv));
}

// Works on a copy, so the store's current member stays untouched while the user types. Only the
// four fields set here come from the form; whatever else the copy holds is the current member's.
// The result goes back to ANSI because the form's fields use it.
Text MemberForm::SortKeyFromForm() const {
    // Built the way a save builds it: on the member's texts in OEM.
    MedlRec m = members_.current;
    m.setFörnamn(text(kFörnamn));
    m.setEfternamn(text(kEfternamn));
    m.setAdress(text(kAdress));
    m.setPersnr(text(kPersnr));
    MemberToOem(m);
    return OemToAnsiText(BuildSortKey(m));
}

void MemberForm::showSortKey() {
    setText(kSortKey, SortKeyFromForm());
    redraw(kSortKey);
}

void MemberForm::changed(int ctl) {
    // These are the same four fields that SortKeyFromForm takes from the form; the two lists must
    // stay in step, or the key shown goes stale during typing.
    if (ctl == kFörnamn || ctl == kEfternamn || ctl == kAdress || ctl == kPersnr) showSortKey();
}

void MemberForm::button(int ctl) {
    if (ctl == kDial) {
        // Dials the number as it stands in the form, saved or not. If the dial owner or the modem
        // is missing, the press does nothing.
        if (services_.dialOwner && services_.modem)
            Dial(*services_.dialOwner, *services_.modem, services_.commBlock, text(kTelefon));
        return;
    }
    EntryScreen::button(ctl);
}

Text MemberForm::FieldText(const MedlRec& m, int ctl) {
    switch (ctl) {
    // Read as a number so that "0012" gives "12", the same form in which pickCandidates gives the
    // field's own value.
    case kLnr: return std::to_string(NumberIn(m.Lnr()));
    case kFörnamn: return m.Förnamn();
    case kEfternamn: return m.Efternamn();
    case kAdress: return m.Adress();
    case kPostnr: return m.Postnr();
    case kAdrort: return m.Adrort();
    case kTelefon: return m.Telefon();
    case kPersnr: return m.Persnr();
    case kKlass: return m.Klass();
    case kRanking: return std::to_string(m.Ranking());
    case kFunkt: return m.Funkt();
    case kUt: return m.Ut();
    case kAv: return m.Av();
    case kBrickSI: return std::to_string(m.BrickSI());
    case kBrickEM: return std::to_string(m.BrickEM());
    default: return {};
    }
}

std::vector<Text> MemberForm::pickCandidates(int ctl, Text& current) const {
    std::vector<Text> recent;
    current.clear();
    // The range ends at kBrickEM, which leaves out the dial button; the sort key is left out
    // because it is computed.
    bool pickable = ctl >= kLnr && ctl <= kBrickEM && ctl != kSortKey;
    if (!pickable) return recent;
    current = IsNumberControl(ctl) ? std::to_string(number(ctl)) : text(ctl);
    const auto& cache = members_.cache;
    // A record number above 0 marks a slot in use. Values are added as they are, so blanks and
    // duplicates can occur in the list.
    for (int i = 0; i < 3; ++i)
        if (cache.recNo[i] > 0) recent.push_back(FieldText(cache.slot[i], ctl));
    return recent;
}

bool MemberForm::valuePick(int ctl) {
    if (!services_.picks) return false;
    Text current;
    std::vector<Text> recent = pickCandidates(ctl, current);
    // With no cached member there is nothing to offer, and false tells the caller that no value
    // was set.
    if (recent.empty()) return false;
    Text chosen = PickValue(*services_.picks, current, recent);
    if (chosen.empty()) return false;
    if (IsNumberControl(ctl)) {
        std::string_view s = chosen;
        int32_t v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // A choice that is not entirely a number leaves the field as it was.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
        setNumber(ctl, v);
    } else {
        setText(ctl, chosen);
    }
    redraw(ctl);
    // A picked name, address or personal number must update the sort key just as typing does.
    changed(ctl);
    return true;
}

OkResult MemberForm::validate() {
    // The key checked is the key the save will store.
    showSortKey();
    Text key = text(kSortKey);
    Store& st = session_.store();
    if (session_.membersOpen()) {
        // Keys in the file are looked up in OEM, while the form's key is ANSI, hence the
        // conversion. StoreOK() after the search means the key was found, so OK is refused and the
        // form stays open. When the member file is not open, this check is skipped.
        st.FindKey(session_.memberBlock(), 1, AnsiToOemText(key));
        if (st.StoreOK()) {
            OkResult r;
            r.close = false;
            r.ctl = 0;
            r.message = Text("Sorteringen finns redan registrerad. \""_ansi) + key + Text("\" Måste vara unik."_ansi);
            return r;
        }
    }
    return {};
}

}  // namespace tallux
