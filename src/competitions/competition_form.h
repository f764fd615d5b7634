// The competition dialog DLG_INPUTA ("tävlingsregister"): the fields of the
// current competition in a transfer buffer, the weekday and badge-table
// spins, the fee fields that keep the counters in step with the fees, the
// buttons to the entry tables and the closing check of the unique date.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "ui/entry_screen.h"
#include "store/anmrec.h"

namespace tallux {

class Session;
class CompetitionStore;
class MemberStore;
class PickPort;
class AddressPort;
class CompetitionForm;

// The entry tables opened from the competition dialog; each works on the
// current competition (and its team record) of the form's store.
class EntryDialogs {
public:
    virtual ~EntryDialogs() = default;
    virtual void runEntries(CompetitionForm& form) = 0;
    virtual void runTeams(CompetitionForm& form) = 0;
};

// "weekday blank date": the weekday before the first blank (at most 7
// characters; the whole text without a blank), the date after it with
// further blanks skipped.
// The weekday (0 = Sunday .. 6) of a date as the form's date fields hold it,
// "26-08-25" or "2026-08-25" (a two-digit year is 20yy up to 50 years ahead
// of referenceYear, else 19yy); -1 when the text is no whole, valid date.
int WeekdayOfDate(std::string_view date, int referenceYear);

std::pair<Text, Text> SplitDeadline(std::string_view deadline);
Text JoinDeadline(std::string_view weekday, std::string_view date);

namespace inputa {
inline constexpr int kName = 101, kOrganiser = 102;
inline constexpr int kCompWeekday = 201, kEntryWeekday = 202, kLocalWeekday = 203, kLateWeekday = 204;
inline constexpr int kCompDate = 211, kEntryDate = 212, kLocalDate = 213, kLateDate = 214;
inline constexpr int kLicence = 220, kWatchdog = 230, kBadgeTable = 165;
inline constexpr int kPostgiro = 231, kBankgiro = 232, kUsesPostgiro = 241, kUsesBankgiro = 242;
inline constexpr int kFeeElite = 254, kFeeYouth = 255, kFeeOther = 256, kLateFactor = 257;
inline constexpr int kStartListFee = 258, kResultListFee = 259;
inline constexpr int kExtra1 = 251, kExtra2 = 252, kExtra3 = 253;
inline constexpr int kAddress = 310, kEntries = 320, kTeams = 330, kLetter = 340, kEnteredPicture = 401;
// The spin of a weekday field or of the badge table is its field's number + 1000.
inline constexpr int kSpinOffset = 1000;
inline constexpr char kDatePicture[] = "99-99-99!!";
inline constexpr char kDeadlinePicture[] = "yyyy-mm-dd";
}  // namespace inputa

class CompetitionForm : public EntryScreen {
public:
    // Without entry dialogs the buttons an&mäl and &laganmäl stay disabled,
    // without an address port the button &adress.
    CompetitionForm(Session& session, CompetitionStore& comps, MemberStore& members, EntryDialogs* entries = nullptr,
                    PickPort* picks = nullptr, AddressPort* addresses = nullptr);

    // The transfer buffer from the current competition and back.
    void fill();
    void writeBack();

    CompetitionStore& competitions() { return comps_; }
    Session& session() { return s_; }
    MemberStore& members() { return members_; }

    int weekdayIndex(int ctl) const;
    int badgeItem() const { return badgeItem_; }
    // Button states: an&mäl, &laganmäl, the badge table, &adress.
    bool enabled(int ctl) const;
    bool shown(int ctl) const;  // 401 while the competition has entries; 340 never
    // Whether the entries' contributions are out of the counters while a fee is edited.
    bool feesOut() const { return feesOut_; }

    void focus(int ctl) override;
    void leave(int ctl) override;
    void changed(int ctl) override;
    void button(int ctl) override;
    void spin(int ctl, int step) override;
    bool valuePick(int ctl) override;

protected:
    OkResult validate() override;

private:
    void setButtonStates();
    void copyFees();
    void takeFeesOut();
    void putFeesBack();
    void takeBadgeTable();
    static bool bracketsFees(int ctl);
    int weekdaySlot(int ctl) const;
    Text recordValue(const AnmRec& a, int ctl) const;

    Session& s_;
    CompetitionStore& comps_;
    MemberStore& members_;
    EntryDialogs* entries_;
    PickPort* picks_;
    AddressPort* addresses_;
    int weekday_[4] = {0, 1, 5, 3};
    int badgeItem_ = 0;
    bool feesOut_ = false;
};

}  // namespace tallux
