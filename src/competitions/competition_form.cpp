/*
 * Runs the competition dialog on a buffer of field values: the constructor declares the controls,
 * fill loads them from comps_.current and writeBack copies them back. The weekdays and the badge
 * table are also held as indexes, which have to change together with their texts. Editing a fee is
 * bracketed: focus takes the entries' fees out of the counters, leave puts them back, and feesOut_
 * tells which half of the pair was done last. The entry buttons, the closing check and writeBack
 * put the fees back first, so that they work with complete counters.
 */
#include "competitions/competition_form.h"

#include <chrono>
#include <cstdlib>
#include <optional>

#include "ui/picture.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "competitions/counters.h"
#include "competitions/picks.h"
#include "members/address_dialog.h"
#include "workspace/member_store.h"
#include "rules/badges.h"
#include "store/clock.h"
#include "store/text.h"

namespace tallux {

using namespace inputa;

namespace {

constexpr int kFeeCtls[] = {kFeeElite, kFeeYouth, kFeeOther, kLateFactor, kStartListFee,
                            kResultListFee, kExtra1, kExtra2, kExtra3};

// Cut to 7 characters, the width of the weekday fields.
Text weekdayText(int index) { return WeekdayName(static_cast<int16_t>(index)).substr(0, 7); }

// Formats both the current amount and the recent ones for valuePick, so that they have the same
// form in the list.
Text amountText(Money v) { return AmountRight(v, 0); }

}  // namespace

// Collects groups of digits parted by '-' and counts the digits of each group as well as its
// value, since "8" and "08" are the same number but only the second is a complete month or day. A
// date still being typed therefore gives -1.
int WeekdayOfDate(std::string_view date, int referenceYear) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    for (char c : date) {
        if (c >= '0' && c <= '9') {
            if (k > 2) return -1;
            parts[k] = parts[k] * 10 + (c - '0');
            ++digits[k];
        } else if (c == '-' && digits[k] > 0) {
            ++k;
        } else if (k == 2 && digits[2] == 2) {
            break;  // the two free characters after the competition date
        } else {
            return -1;
        }
    }
    if (k != 2 || digits[1] != 2 || digits[2] != 2 || (digits[0] != 2 && digits[0] != 4)) return -1;
    int year = parts[0];
    // With referenceYear 2026 the limit is 2076: 76 becomes 2076, but 77 would be 2077 and becomes
    // 1977.
    if (digits[0] == 2) year += 2000 + year <= referenceYear + 50 ? 2000 : 1900;
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{year}, month{static_cast<unsigned>(parts[1])},
                             day{static_cast<unsigned>(parts[2])}};
    // Refuses days the calendar does not have, such as 26-02-30, before the conversion to a day
    // count. The encoding starts at Sunday, so 2026-08-25, a Tuesday, gives 2.
    if (!ymd.ok()) return -1;
    return static_cast<int>(weekday{sys_days{ymd}}.c_encoding());
}

// "onsdag 2026-08-26" gives "onsdag" and "2026-08-26". A text that starts with a blank gives an
// empty weekday and still keeps its date; a text without a blank is taken as a weekday alone.
std::pair<Text, Text> SplitDeadline(std::string_view deadline) {
    std::size_t blank = deadline.find(' ');
    if (blank == std::string_view::npos) return {Text(deadline.substr(0, 7)), Text()};
    Text weekday(deadline.substr(0, std::min<std::size_t>(blank, 7)));
    std::size_t d = deadline.find_first_not_of(' ', blank);
    return {weekday, d == std::string_view::npos ? Text() : Text(deadline.substr(d))};
}

// The blank is written even when the weekday is empty; without it SplitDeadline would take the
// date for a weekday and cut it to 7 characters. The limit of 18 is 7 for the weekday, 1 for the
// blank and 10 for the date.
Text JoinDeadline(std::string_view weekday, std::string_view date) {
    return (Text(weekday) + " " + Text(date)).substr(0, 18);
}

CompetitionForm::CompetitionForm(Session& session, CompetitionStore& comps, MemberStore& members,
                                 EntryDialogs* entries, PickPort* picks, AddressPort* addresses)
    : EntryScreen("tävlingsregister"_ansi), s_(session), comps_(comps), members_(members), entries_(entries),
      picks_(picks), addresses_(addresses) {
    setHelpTopic("TAVLINGAR");
    // The name, the weekday and the organiser's postgiro begin their lines of
    // the exchange file.
    ExchangeText(addText(kName, 30, "tävlingens namn"_ansi), true);
    ExchangeText(addText(kOrganiser, 30, "tävlingens arrangörsförening"_ansi));
    ExchangeText(addText(kCompWeekday, 7, "tävlingsdag"_ansi), true);
    ExchangeText(addText(kEntryWeekday, 7, "sista ordinarie anmälningsdag"_ansi));
    ExchangeText(addText(kLocalWeekday, 7, "sista lokala anmälningsdag"_ansi));
    ExchangeText(addText(kLateWeekday, 7, "efteranmälningsdag"_ansi));
    addPicture(kCompDate, kDatePicture, 10, "tävlingsdatum"_ansi);
    addPicture(kEntryDate, kDeadlinePicture, 10, "sista ordinarie anmälningsdatum"_ansi);
    addPicture(kLocalDate, kDeadlinePicture, 10, "sista lokala anmälningsdatum"_ansi);
    addPicture(kLateDate, kDeadlinePicture, 10, "efteranmälningsdatum"_ansi);
    addFlag(kLicence, "deltagarlicens krävs på tävlingen (personnummer)"_ansi);
    addFlag(kWatchdog, "bevakning/markering med kryss vid utskrifter"_ansi);
    addText(kBadgeTable, 35, "Märkestabell enligt SOFT."_ansi);
    ExchangeText(addText(kPostgiro, 14, "arrangerande förenings ev. postgironummer"_ansi), true);
    ExchangeText(addText(kBankgiro, 14, "arrangerande förenings ev. bankgironummer"_ansi));
    addFlag(kUsesPostgiro, "arrangerande förening använder postgiro"_ansi);
    addFlag(kUsesBankgiro, "arrangerande förening använder bankgiro"_ansi);
    addAmount(kFeeElite, "anmälningsavgift elit"_ansi);
    addAmount(kFeeYouth, "anmälningsavgift ungdom"_ansi);
    addAmount(kFeeOther, "anmälningsavgift övriga"_ansi);
    ExchangeText(addText(kLateFactor, 4, "efteranmälningsfaktor \"*1.5\", \"+50\""_ansi));
    addAmount(kStartListFee, "avgift för startlista/klubbstartlista"_ansi);
    addAmount(kResultListFee, "avgift för resultatlista/klubbresultat"_ansi);
    const auto extra = "Extra avgifter motsvarande anmälda personers xavgifter"_ansi;
    addAmount(kExtra1, extra);
    addAmount(kExtra2, extra);
    addAmount(kExtra3, extra);
    addControl(kAddress, "adress för tävlingsanmälan"_ansi);
    addControl(kEntries, "anmälningsregister för individuella deltagare"_ansi);
    addControl(kTeams, "anmälningsregister för lag"_ansi);
    addControl(kLetter, "skriv ut anmälningsbrev"_ansi);
    addControl(kEnteredPicture);
    // Settled once here, because the address port stays the same for the life of the form. The
    // entry buttons depend on the entries and are set again by setButtonStates.
    setEnabled(kAddress, addresses_ != nullptr);
    // Comes last because it writes into the fields declared above.
    fill();
}

// Maps the controls 201..204 to the indexes 0..3 of weekday_, and other controls to -1. The date
// controls 211..214 run in the same order, so fill and changed can add one index to either base
// number; renumbering one group would pair dates with the wrong weekdays.
int CompetitionForm::weekdaySlot(int ctl) const {
    return ctl >= kCompWeekday && ctl <= kLateWeekday ? ctl - kCompWeekday : -1;
}

int CompetitionForm::weekdayIndex(int ctl) const {
    int i = weekdaySlot(ctl);
    return i < 0 ? -1 : weekday_[i];
}

// Replaces the whole buffer with the record's values, dropping edits not yet written back. It
// clears feesOut_ without a recount, so it must not be called while the fees are out: they would
// then stay missing from the counters.
void CompetitionForm::fill() {
    const AnmRec& a = comps_.current;
    setText(kName, a.CompName());
    setText(kOrganiser, a.Organiser());
    const Text deadlines[3] = {a.EntryDeadline(), a.LocalEntryDeadline(), a.LateEntryDeadline()};
    setText(kCompWeekday, a.CompWeekday());
    for (int i = 0; i < 3; ++i) {
        auto [day, date] = SplitDeadline(deadlines[i]);
        setText(kEntryWeekday + i, day);
        setText(kEntryDate + i, PictureFormat(kDeadlinePicture, date));
    }
    // Taken from the field texts, so all four weekday fields must have been set before this.
    for (int i = 0; i < 4; ++i) weekday_[i] = WeekdayNumber(text(kCompWeekday + i));
    setText(kCompDate, PadSpaces(a.CompDate(), 10));
    setFlag(kLicence, a.LicenceRequired() != 0);
    setFlag(kWatchdog, a.Watchdog() != 0);
    badgeItem_ = BadgeCategoryItem(static_cast<int16_t>(a.BadgeTable()));
    // A code with no matching item is shown as item 0, and takeBadgeTable will then store the code
    // of item 0 in its place.
    if (badgeItem_ < 0) badgeItem_ = 0;
    setText(kBadgeTable, BadgeCategories()[badgeItem_].text);
    setText(kPostgiro, a.OrgPostgiro());
    setText(kBankgiro, a.OrgBankgiro());
    setFlag(kUsesPostgiro, a.OrgGiroKind() == 0);
    // Kinds 1 and 2 both show as bankgiro; writeBack stores 2 for it.
    setFlag(kUsesBankgiro, a.OrgGiroKind() == 1 || a.OrgGiroKind() == 2);
    setAmount(kFeeElite, a.FeeElite());
    setAmount(kFeeYouth, a.FeeYouth());
    setAmount(kFeeOther, a.FeeOther());
    setText(kLateFactor, a.LateFactor());
    setAmount(kStartListFee, a.StartListFee());
    setAmount(kResultListFee, a.ResultListFee());
    setAmount(kExtra1, a.ExtraFee1());
    setAmount(kExtra2, a.ExtraFee2());
    setAmount(kExtra3, a.ExtraFee3());
    feesOut_ = false;
    setButtonStates();
}

// Changes the record only, not the counters. takeFeesOut and putFeesBack call it right before
// their recount, so that the recount sees the fees that stand in the fields at that moment.
void CompetitionForm::copyFees() {
    AnmRec& a = comps_.current;
    a.setFeeElite(amount(kFeeElite));
    a.setFeeYouth(amount(kFeeYouth));
    a.setFeeOther(amount(kFeeOther));
    a.setLateFactor(text(kLateFactor));
    a.setStartListFee(amount(kStartListFee));
    a.setResultListFee(amount(kResultListFee));
    a.setExtraFee1(amount(kExtra1));
    a.setExtraFee2(amount(kExtra2));
    a.setExtraFee3(amount(kExtra3));
}

// First half of a fee edit, to be called before the field changes. When a fee goes from 50 to 60,
// the recount with -1 runs with 50 in the record and the one with +1 in putFeesBack runs with 60.
// The flag makes a second call do nothing, so the fees are not subtracted twice.
void CompetitionForm::takeFeesOut() {
    if (feesOut_) return;
    copyFees();
    Counters(s_, comps_, members_).RecountFees(-1);
    feesOut_ = true;
}

// Second half of the edit. Without a takeFeesOut before it there is nothing to add, so callers may
// use it freely whenever they need complete counters.
void CompetitionForm::putFeesBack() {
    if (!feesOut_) return;
    copyFees();
    Counters(s_, comps_, members_).RecountFees(+1);
    feesOut_ = false;
}

void CompetitionForm::takeBadgeTable() { comps_.current.setBadgeTable(BadgeCategories()[badgeItem_].code); }

// The range 251..256 covers the three extra fees and the elite, youth and other fees. The start
// list and result list fees, 258 and 259, lie outside it, and editing them causes no recount.
bool CompetitionForm::bracketsFees(int ctl) {
    // The late-entry factor changes the late fees as much as a fee does.
    return (ctl >= kExtra1 && ctl <= kFeeOther) || ctl == kLateFactor;
}

// Meant for an accepted dialog: the buffer replaces the fields of the current record, which the
// caller then stores. The fees go back first, in case a fee field still had the focus when the
// dialog closed.
void CompetitionForm::writeBack() {
    putFeesBack();
    AnmRec& a = comps_.current;
    a.setCompName(text(kName));
    a.setOrganiser(text(kOrganiser));
    a.setCompWeekday(text(kCompWeekday));
    a.setEntryDeadline(JoinDeadline(text(kEntryWeekday), text(kEntryDate)));
    a.setLocalEntryDeadline(JoinDeadline(text(kLocalWeekday), text(kLocalDate)));
    a.setLateEntryDeadline(JoinDeadline(text(kLateWeekday), text(kLateDate)));
    a.setCompDate(TrimRight(text(kCompDate)));
    a.setLicenceRequired(flag(kLicence) ? 1 : 0);
    a.setWatchdog(flag(kWatchdog) ? 1 : 0);
    takeBadgeTable();
    a.setOrgPostgiro(text(kPostgiro));
    a.setOrgBankgiro(text(kBankgiro));
    // Postgiro wins if both flags are set; with neither set the record keeps the kind it had.
    if (flag(kUsesPostgiro)) a.setOrgGiroKind(0);
    else if (flag(kUsesBankgiro)) a.setOrgGiroKind(2);
    // Needed although putFeesBack copies too: that method returns at once when no fee is out, and
    // a changed start list fee, for one, would not reach the record.
    copyFees();
    comps_.currentRecNo = 0;
}

// Team entries and individual entries exclude each other: any team closes the individual entries
// and the badge table, and any counted individual entry closes the teams. To be called after each
// change of the entries; the picture is redrawn too because shown makes it depend on them.
void CompetitionForm::setButtonStates() {
    const bool teams = comps_.team.TeamTotal() != 0;
    const bool individual = comps_.CountedEntries() > 0;
    setEnabled(kEntries, !teams && entries_ != nullptr);
    setEnabled(kBadgeTable, !teams);
    setEnabled(kTeams, !individual && entries_ != nullptr);
    for (int ctl : {kEntries, kBadgeTable, kTeams, kEnteredPicture}) redraw(ctl);
}

bool CompetitionForm::enabled(int ctl) const {
    const EntryField* f = field(ctl);
    return f && f->enabled;
}

bool CompetitionForm::shown(int ctl) const {
    if (ctl == kEnteredPicture) return comps_.HasEntries();
    if (ctl == kLetter) return false;
    return field(ctl) != nullptr;
}

void CompetitionForm::focus(int ctl) {
    // A spin counts as the field it belongs to, so 1201 becomes 201.
    if (ctl > kSpinOffset) ctl -= kSpinOffset;
    EntryScreen::focus(ctl);
    if (bracketsFees(ctl)) takeFeesOut();
}

// Relies on being called before the next field gets the focus: moving from one fee to another then
// puts the first edit into the counters before takeFeesOut starts the second.
void CompetitionForm::leave(int ctl) {
    if (bracketsFees(ctl)) putFeesBack();
}

void CompetitionForm::changed(int ctl) {
    if (int i = weekdaySlot(ctl); i >= 0) weekday_[i] = WeekdayNumber(text(ctl));
    // A typed date gives its row's weekday; the spin can still change it.
    const int dates[4] = {kCompDate, kEntryDate, kLocalDate, kLateDate};
    for (int i = 0; i < 4; ++i) {
        if (ctl != dates[i]) continue;
        const int w = WeekdayOfDate(text(ctl), theClock().NowYear());
        // An incomplete or invalid date leaves the weekday as it is, and so does a date that falls
        // on the weekday already shown.
        if (w < 0 || w == weekday_[i]) return;
        weekday_[i] = w;
        setText(kCompWeekday + i, weekdayText(w));
        redraw(kCompWeekday + i);
    }
}

void CompetitionForm::spin(int ctl, int step) {
    if (ctl > kSpinOffset) ctl -= kSpinOffset;
    if (int i = weekdaySlot(ctl); i >= 0) {
        int w = weekday_[i] + step;
        // Wraps round the week: 6 + 1 gives 0 and 0 - 1 gives 6.
        if (w > 6) w = 0;
        if (w < 0) w = 6;
        weekday_[i] = w;
        setText(ctl, weekdayText(w));
        redraw(ctl);
    } else if (ctl == kBadgeTable && enabled(kBadgeTable)) {
        const int n = static_cast<int>(BadgeCategories().size());
        // The remainder of a negative number is negative in C++, hence the added n: with 5 items,
        // stepping -1 from item 0 gives -1, then 4.
        badgeItem_ = ((badgeItem_ + step) % n + n) % n;
        setText(kBadgeTable, BadgeCategories()[badgeItem_].text);
        redraw(kBadgeTable);
    }
}

void CompetitionForm::button(int ctl) {
    switch (ctl) {
    case kEntries:
        // Tested here as well as in setButtonStates, so that the rule holds and the user gets a
        // reason even if the click arrives for a disabled button.
        if (comps_.team.TeamTotal() != 0) {
            showStatus("Lag är anmälda. Radera dessa först"_ansi);
            return;
        }
        if (!entries_) return;
        // The entry table works on the current competition itself, not on the buffer. The fees
        // have to be back in the counters, and the badge table and fees on the screen copied to
        // the record, before it opens.
        putFeesBack();
        takeBadgeTable();
        copyFees();
        entries_->runEntries(*this);
        setButtonStates();
        return;
    case kTeams:
        if (comps_.CountedEntries() > 0) {
            showStatus("Individuella anmälningar. Radera dessa först"_ansi);
            return;
        }
        if (!entries_) return;
        putFeesBack();
        entries_->runTeams(*this);
        // The team record's totals are carried over to the competition. Its fee total becomes
        // SumTotal as well, since this point is reached only with no individual entries counted.
        comps_.current.setSumOrd(comps_.team.FeeTotal());
        comps_.current.setCntOrd(comps_.team.TeamTotal());
        comps_.current.setSumTotal(comps_.current.SumOrd());
        setButtonStates();
        return;
    case kAddress: {
        if (!addresses_) return;
        std::vector<const uint8_t*> choices;
        // Offers the addresses of the competitions held in the ring; a negative record number
        // marks a slot without one. The pointers lead straight into the slots, so the ring must
        // not change while the dialog runs.
        for (int i = 0; i < 3; ++i)
            if (comps_.ring.recNo[i] >= 0) choices.push_back(comps_.ring.slot[i].data() + anm::EntryAddress);
        // Gets a pointer into the current record. The address has no field in the buffer, and
        // neither fill nor writeBack carries it.
        EditAddress(*addresses_, "anmälningsadress"_ansi, comps_.current.data() + anm::EntryAddress, choices, picks_);
        return;
    }
    case kLetter:
        return;
    default:
        EntryScreen::button(ctl);
    }
}

// Gives a record's value in the form the field shows it, with a deadline split into its two
// halves, so that a value from an earlier competition can be put into the field unchanged.
// Controls without such a value give an empty text.
Text CompetitionForm::recordValue(const AnmRec& a, int ctl) const {
    switch (ctl) {
    case kName: return a.CompName();
    case kOrganiser: return a.Organiser();
    case kCompWeekday: return a.CompWeekday();
    case kEntryWeekday: return SplitDeadline(a.EntryDeadline()).first;
    case kLocalWeekday: return SplitDeadline(a.LocalEntryDeadline()).first;
    case kLateWeekday: return SplitDeadline(a.LateEntryDeadline()).first;
    case kCompDate: return a.CompDate();
    case kEntryDate: return PictureFormat(kDeadlinePicture, SplitDeadline(a.EntryDeadline()).second);
    case kLocalDate: return PictureFormat(kDeadlinePicture, SplitDeadline(a.LocalEntryDeadline()).second);
    case kLateDate: return PictureFormat(kDeadlinePicture, SplitDeadline(a.LateEntryDeadline()).second);
    case kPostgiro: return a.OrgPostgiro();
    case kBankgiro: return a.OrgBankgiro();
    case kLateFactor: return a.LateFactor();
    case kFeeElite: return amountText(a.FeeElite());
    case kFeeYouth: return amountText(a.FeeYouth());
    case kFeeOther: return amountText(a.FeeOther());
    case kStartListFee: return amountText(a.StartListFee());
    case kResultListFee: return amountText(a.ResultListFee());
    case kExtra1: return amountText(a.ExtraFee1());
    case kExtra2: return amountText(a.ExtraFee2());
    case kExtra3: return amountText(a.ExtraFee3());
    default: return {};
    }
}

bool CompetitionForm::valuePick(int ctl) {
    if (!picks_) return false;
    const EntryField* f = field(ctl);
    // The badge table is left out because its value is the index badgeItem_, which a picked text
    // would not change.
    if (!f || !f->enabled || f->kind == EntryFieldKind::Flag || f->kind == EntryFieldKind::Control || ctl == kBadgeTable)
        return false;
    std::vector<Text> recent;
    for (int i = 0; i < 3; ++i)
        if (comps_.ring.recNo[i] >= 0) recent.push_back(recordValue(comps_.ring.slot[i], ctl));
    const bool isAmount = f->kind == EntryFieldKind::Amount;
    Text current = isAmount ? amountText(amount(ctl)) : text(ctl);
    Text chosen = PickValue(*picks_, current, recent);
    if (chosen.empty()) return false;
    const std::optional<Money> v = isAmount ? ParseAmount(chosen) : std::optional<Money>();
    // An amount that cannot be read is given up here, before the counters or the field have been
    // touched.
    if (isAmount && !v) return false;
    // A fee picked while its field is not being edited still keeps the counters in step.
    const bool bracket = bracketsFees(ctl) && !feesOut_;
    if (bracket) takeFeesOut();
    if (isAmount) setAmount(ctl, *v);
    else setText(ctl, chosen);
    // The spin goes on from the index, so it has to follow the picked text.
    if (int i = weekdaySlot(ctl); i >= 0) weekday_[i] = WeekdayNumber(text(ctl));
    if (bracket) putFeesBack();
    return true;
}

// The closing check. It first settles the fees and the badge table in the record, then refuses a
// date that another competition of the open year already has. With no year open there is nothing
// to compare with.
OkResult CompetitionForm::validate() {
    putFeesBack();
    takeBadgeTable();
    Text date = TrimRight(text(kCompDate));
    Store& st = s_.store();
    if (s_.yearOpen()) {
        // When a competition is changed, the register has taken its key out before the form opens,
        // so a hit here is a different competition.
        st.FindKey(s_.entryBlock(), 1, CompetitionKeyText(date));
        if (st.StoreOK()) {
            return {.close = false,
                    .ctl = kCompDate,
                    .error = 0,
                    .message = Text("Tävlingen finns redan registrerad. \""_ansi) + date + Text("\" Måste vara unik."_ansi)};
        }
    }
    return {};
}

}  // namespace tallux
