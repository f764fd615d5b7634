/*
 * Shows and edits a club's record, and runs the commands that add or change a club. ClubForm works
 * on the session's own record: category fees, the giro text and the addresses are written to it
 * while the form is open, the other fields only by storeIntoRecord. The commands therefore call
 * storeIntoRecord after OK, before WriteClub saves the record, and restoreRecord after Cancel.
 * AddNewClub also creates the member file, and RestoreRememberedClub picks the club to go on with
 * when no member file is open.
 */
#include "members/club_register.h"

#include "ui/messages.h"
#include "workspace/session.h"
#include "rules/badges.h"
#include "store/text.h"

namespace tallux {

namespace {

constexpr std::string_view kCodeHelp = "Två positioner för medlemskategorikod"_ansi;
constexpr std::string_view kFeeHelp = "Avgift för medlemskategorin"_ansi;
constexpr std::string_view kAddressHelp = "Tryck för att redigera klubbadressen"_ansi;

}  // namespace

ClubForm::ClubForm(InfoRec& club, ClubDialogs& dialogs, Dialer dial)
    : EntryScreen("klubbregister"), club_(club), copy_(club), dialogs_(dialogs), dial_(std::move(dial)) {
    setHelpTopic("KLUBBREGISTER");
    // A club without a name would be a blank item in Klubb ▸ Välj.
    ExchangeText(addText(kName, 30, "Ange klubbens/föreningens namn"_ansi), true).required = true;
    ExchangeText(addText(kPostgiro, 14, "Ange den egna klubbens/föreningens postgiro"_ansi));
    ExchangeText(addText(kBankgiro, 14, "Ange den egna klubbens/föreningens bankgiro"_ansi));
    // The control numbers of the giro kinds, the categories and the addresses must each run
    // without gaps, since they are reached by counting up from the first.
    for (int ctl = kPostgiroKind; ctl <= kNewBankgiroKind; ++ctl) addFlag(ctl, "Ange använd typ av giro"_ansi);
    addControl(kGiroText, "Tryck för att redigera girotexten"_ansi);
    for (int i = 0; i < kCategories; ++i) ExchangeText(addText(kCode1 + i, 2, kCodeHelp));
    for (int i = 0; i < kCategories; ++i) addAmount(kFee1 + i, kFeeHelp);
    addAmount(kFeeElite);
    addAmount(kFeeYouth);
    addAmount(kFeeOther);
    addFlag(kLicensed);
    addAmount(kListFee, "Avgift för klubb/startlista"_ansi);
    addAmount(kResultFee, "Avgift för resultatlista"_ansi);
    // Closed to typing; spin steps through the table.
    addText(kBadgeTable, 35, "Märkestabell enligt SOFT."_ansi).enabled = false;
    for (int i = 0; i < kAddressBlocks; ++i) addControl(kAddress1 + i, kAddressHelp);
    for (int i = 0; i < kAddressBlocks; ++i) addText(kAddressText1 + i, 22).enabled = false;
    loadFromRecord();
}

void ClubForm::loadFromRecord() {
    setText(kName, club_.Klubbnamn());
    setText(kPostgiro, club_.Postgiro());
    setText(kBankgiro, club_.Bankgiro());
    int kind = club_.GiroTyp();
    for (int k = 0; k <= 2; ++k) setFlag(kPostgiroKind + k, kind == k);
    // With a kind outside 0 to 2, say 7, the loop has set no flag, so the first is set, and OK
    // stores 0 unless another is picked.
    if (kind < 0 || kind > 2) setFlag(kPostgiroKind, true);
    for (int row = 1; row <= kCategories; ++row) {
        setText(kCode1 + row - 1, club_.KategoriKod(row));
        setAmount(kFee1 + row - 1, club_.KategoriAvgift(row));
        // A code in use cannot be changed.
        setEnabled(kCode1 + row - 1, club_.KategoriAntal(row) == 0);
    }
    setAmount(kFeeElite, club_.AnmAvgiftElit());
    setAmount(kFeeYouth, club_.AnmAvgiftUngdom());
    setAmount(kFeeOther, club_.AnmAvgiftÖvriga());
    setFlag(kLicensed, club_.Licenserade() != 0);
    setAmount(kListFee, club_.Startlisteavgift());
    setAmount(kResultFee, club_.Resultatlisteavgift());
    // A code not in the table gives item 0, which keeps badgeItem_ a valid index for badgeCode; OK
    // then stores the code of that item.
    badgeItem_ = std::max(0, BadgeCategoryItem(static_cast<int16_t>(club_.Märkestabell())));
    showBadgeItem();
    for (int b = 0; b < kAddressBlocks; ++b) showAddressLine(kAddress1 + b);
}

int16_t ClubForm::badgeCode() const { return BadgeCategories()[static_cast<std::size_t>(badgeItem_)].code; }

void ClubForm::showBadgeItem() {
    setText(kBadgeTable, BadgeCategories()[static_cast<std::size_t>(badgeItem_)].text);
    redraw(kBadgeTable);
}

std::string_view ClubForm::AddressCaption(int button) {
    switch (button) {
    case kAddress1: return "klubbadress";
    case kAddress1 + 1: return "startlistemottagare";
    case kAddress1 + 2: return "resultatlistemottagare";
    case kAddress1 + 3: return "klubbkassörsadress"_ansi;
    default: return {};
    }
}

// The cases must match those of AddressCaption. The 0 for other controls is the start of the
// record and not an address, so button tests the range first.
uint32_t ClubForm::AddressOffset(int button) {
    switch (button) {
    case kAddress1: return info::Klubbadress;
    case kAddress1 + 1: return info::Startlistemottagare;
    case kAddress1 + 2: return info::Resultatlistemottagare;
    case kAddress1 + 3: return info::Klubbkassör;
    default: return 0;
    }
}

void ClubForm::showAddressLine(int button) {
    int text = kAddressText1 + (button - kAddress1);
    setText(text, GetAddressLine(club_.data() + AddressOffset(button), 1));
    redraw(text);
}

void ClubForm::changed(int ctl) {
    if (ctl >= kFee1 && ctl < kFee1 + kCategories) {
        // The row's sum follows its fee, and the total sum with it.
        SetCategoryFee(club_, ctl - kFee1 + 1, amount(ctl));
        return;
    }
    EntryScreen::changed(ctl);
}

void ClubForm::button(int ctl) {
    if (ctl == kGiroText) {
        EditGirotext(dialogs_, club_);
        return;
    }
    if (ctl >= kAddress1 && ctl < kAddress1 + kAddressBlocks) {
        // Changes the record itself, so only restoreRecord can take it back when the form is
        // cancelled.
        EditAddress(dialogs_, AddressCaption(ctl), club_.data() + AddressOffset(ctl), {}, nullptr, dial_);
        showAddressLine(ctl);
        return;
    }
    EntryScreen::button(ctl);
}

void ClubForm::spin(int ctl, int step) {
    if (ctl != kBadgeTable || step == 0) return;
    const int n = static_cast<int>(BadgeCategories().size());
    // One item for each call, whatever the step's size, and round at both ends. % keeps the sign
    // in C++, hence the added n: with 5 items, item 0 stepped down gives (-1 + 5) % 5 = 4, and
    // item 4 stepped up gives 0.
    badgeItem_ = ((badgeItem_ + (step > 0 ? 1 : -1)) % n + n) % n;
    showBadgeItem();
}

void ClubForm::storeIntoRecord() {
    club_.setKlubbnamn(text(kName));
    club_.setPostgiro(text(kPostgiro));
    club_.setBankgiro(text(kBankgiro));
    // 0 stands when no flag is set; with several set, the last wins.
    int kind = 0;
    for (int k = 0; k <= 2; ++k)
        if (flag(kPostgiroKind + k)) kind = k;
    club_.setGiroTyp(kind);
    for (int row = 1; row <= kCategories; ++row) {
        // A code that loadFromRecord has closed, being in use, is left as it stands.
        if (field(kCode1 + row - 1)->enabled) club_.setKategoriKod(row, text(kCode1 + row - 1));
        SetCategoryFee(club_, row, amount(kFee1 + row - 1));
    }
    club_.setAnmAvgiftElit(amount(kFeeElite));
    club_.setAnmAvgiftUngdom(amount(kFeeYouth));
    club_.setAnmAvgiftÖvriga(amount(kFeeOther));
    club_.setLicenserade(flag(kLicensed) ? 1 : 0);
    club_.setStartlisteavgift(amount(kListFee));
    club_.setResultatlisteavgift(amount(kResultFee));
    club_.setMärkestabell(badgeCode());
}

// ------------------------------------------------------------ commands

namespace {

void ReportStoreFailure(ClubRegisterEnv& env) {
    Store& store = env.session.store();
    if (!store.StoreOK()) ShowAnsiMessage(env.ui, style::kInfo, StoreErrorText(store.status()));
}

// Cancel with no member file open: the club of the settings is selected again
// as at start, or forgotten when it is no longer there.
void RestoreRememberedClub(ClubRegisterEnv& env) {
    Session& s = env.session;
    int n = env.rememberedClub ? env.rememberedClub() : 0;
    // The counts must be fresh before the length test: a remembered club 4 in a file of 3 is
    // forgotten.
    s.RefreshClubCounts();
    if (n > 0 && n <= s.clubFileLen() && s.clubDbReady())
        s.SelectClub(n);
    else if (env.forgetClub)
        env.forgetClub();
}

}  // namespace

void NewClub(ClubRegisterEnv& env) {
    Session& s = env.session;
    if (!s.clubDbReady()) return;
    s.RefreshClubCounts();
    if (s.clubCount() >= blocks::kMaxClubs) {
        ShowAnsiMessage(env.ui, style::kStatus, kMaxClubsText);
        return;
    }
    // The open club is written back with its member file before the record
    // is blanked for the new club.
    s.CloseMemberFile();
    BlankClub(s.club);
    // Club 0 is none: WriteClub has to set the new number, which AddNewClub checks.
    s.setCurrentClub(0);
    ClubForm form(s.club, env.dialogs, env.dial);
    if (env.dialogs.runClubForm(form)) {
        form.storeIntoRecord();
        if (AddNewClub(s) <= 0 || !s.membersOpen()) ReportStoreFailure(env);
    } else {
        form.restoreRecord();
        // The member file was closed above, so after Cancel a club has to be selected again.
        if (!s.membersOpen()) RestoreRememberedClub(env);
    }
}

int32_t AddNewClub(Session& s) {
    int32_t n = 0;
    s.WriteClub(true, n);
    if (n <= 0 || s.currentClub() != n) return 0;
    s.CreateMemberFile();
    // n is returned even when the member file could not be created, so NewClub also asks
    // membersOpen.
    return n;
}

void ChangeClub(ClubRegisterEnv& env) {
    Session& s = env.session;
    if (!s.clubDbReady() || s.currentClub() <= 0) return;
    ClubForm form(s.club, env.dialogs, env.dial);
    if (env.dialogs.runClubForm(form)) {
        form.storeIntoRecord();
        int32_t n = s.currentClub();
        s.WriteClub(false, n);
        // Reported before the member file is opened, so that the status is still that of the
        // write.
        ReportStoreFailure(env);
        if (!s.membersOpen()) s.OpenMemberFile();
    } else {
        form.restoreRecord();
        if (!s.membersOpen()) RestoreRememberedClub(env);
    }
}

}  // namespace tallux
