// The member form DLG_INPUTM "medlem": one member record on the entry-screen
// base. The form shows the member's sort key as it will be stored and keeps
// it up to date while the names are typed, refuses OK for a sort key that
// another member already has, offers the values of the recently used members
// on a right click, and dials the member's telephone number.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/entry_screen.h"
#include "store/records.h"

namespace tallux {

class Session;
class MemberStore;
class PickPort;
class DialOwner;
class Modem;

// What the form needs beyond the member file; any of them may be missing,
// and the form then goes without (no value pick, no dialling, no help).
struct MemberFormServices {
    PickPort* picks = nullptr;
    DialOwner* dialOwner = nullptr;
    Modem* modem = nullptr;
    std::span<const uint8_t> commBlock;
    Help* help = nullptr;
    Text helpFile;
    int helpContext = 0;
};

class MemberForm : public EntryScreen {
public:
    enum Control : int {
        kLnr = 101,
        kSortKey = 102,
        kFörnamn = 103,
        kEfternamn = 104,
        kAdress = 105,
        kPostnr = 106,
        kAdrort = 107,
        kTelefon = 108,
        kPersnr = 109,
        kKlass = 110,
        kRanking = 111,
        kFunkt = 112,
        kUt = 113,
        kAv = 114,
        kBrickSI = 115,
        kBrickEM = 116,
        kDial = 201,
    };
    static constexpr std::size_t kTransferSize = 174;
    // Postcodes are written in many ways ("123 45", "S-123 45", foreign
    // codes): any character. The personal number starts with the two digits
    // of the birth year, which the sort key and the class rules read.
    static constexpr std::string_view kPostnrPicture = "!!!!!!!";
    static constexpr std::string_view kPersnrPicture = "99!!!!!!!!!";

    MemberForm(Session& session, MemberStore& members, MemberFormServices services = {});

    // Transfer buffer <-> member record.
    void MemberToForm(const MedlRec& m);
    void FormToMember(MedlRec& m) const;

    // The sort key the member would get from the form's names, address and
    // personal number (ANSI, 30 characters).
    Text SortKeyFromForm() const;
    // The text of the member field behind a control (numbers as decimal text).
    static Text FieldText(const MedlRec& m, int ctl);

    void changed(int ctl) override;
    void button(int ctl) override;
    bool valuePick(int ctl) override;
    // The value-pick candidates of a field: its own text and the values of
    // the cached members.
    std::vector<Text> pickCandidates(int ctl, Text& current) const;

protected:
    OkResult validate() override;

private:
    void showSortKey();

    Session& session_;
    MemberStore& members_;
    MemberFormServices services_;
};

}  // namespace tallux
