// The club form DLG_INPUTI ("klubbregister"): creates a new club (Klubb ▸ Ny,
// 135) or changes the selected one (Klubb ▸ Ändra, 140). It edits the club
// record: name, own giro numbers and kind, the five membership-fee
// categories, the default entry and list fees, the licensed-members default,
// the default badge table, the four address blocks and the giro text.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/entry_screen.h"
#include "members/address_dialog.h"
#include "members/girotext_dialog.h"
#include "store/records.h"

namespace tallux {

class Session;
class Ui;
class ClubForm;

// What the club form needs shown: the form itself and the two dialogs it
// opens. Each run returns true when closed with OK.
class ClubDialogs : public AddressPort, public GirotextPort {
public:
    virtual bool runClubForm(ClubForm& form) = 0;
};

class ClubForm : public EntryScreen {
public:
    enum Control : int {
        kName = 101,
        kPostgiro = 111,
        kBankgiro = 112,
        kGiroText = 115,
        kListFee = 116,       // Startlisteavgift
        kResultFee = 117,     // Resultatlisteavgift
        kPostgiroKind = 121,  // radio buttons 121..123: GiroTyp 0..2
        kBankgiroKind = 122,
        kNewBankgiroKind = 123,
        kCode1 = 131,  // 131..135: category codes of rows 1..5
        kFee1 = 141,   // 141..145: fees of rows 1..5
        kFeeElite = 151,
        kFeeYouth = 152,
        kFeeOther = 153,
        kLicensed = 160,
        kBadgeTable = 165,
        kAddress1 = 171,  // 171..174: the four address buttons
        kAddressText1 = 181,  // 181..184: first line of each block
    };
    static constexpr int kCategories = 5;
    static constexpr int kAddressBlocks = 4;

    // The form works on club (the session's current club record) and keeps
    // a copy of it taken now for Cancel.
    ClubForm(InfoRec& club, ClubDialogs& dialogs, Dialer dial = {});

    InfoRec& club() { return club_; }
    const InfoRec& copy() const { return copy_; }

    // The badge table item shown (0..7) and its code.
    int badgeItem() const { return badgeItem_; }
    int16_t badgeCode() const;

    // The address block of button 171..174 in the club record, its caption
    // and the offset of the block.
    static std::string_view AddressCaption(int button);
    static uint32_t AddressOffset(int button);

    void changed(int ctl) override;
    void button(int ctl) override;
    void spin(int ctl, int step) override;

    // OK: the fields into the club record.
    void storeIntoRecord();
    // Cancel: the club record as it was when the form opened.
    void restoreRecord() { club_ = copy_; }

private:
    void loadFromRecord();
    void showAddressLine(int button);
    void showBadgeItem();

    InfoRec& club_;
    InfoRec copy_;
    ClubDialogs& dialogs_;
    Dialer dial_;
    int badgeItem_ = 0;
};

// What the two commands work on.
struct ClubRegisterEnv {
    Session& session;
    Ui& ui;
    ClubDialogs& dialogs;
    // The club remembered in the settings (the one restored at start) and
    // how it is forgotten.
    std::function<int()> rememberedClub;
    std::function<void()> forgetClub;
    Dialer dial;
};

inline constexpr std::string_view kMaxClubsText = "Max antal klubbar uppnått kan ej addera flera!"_ansi;

// Klubb ▸ Ny (135) and Klubb ▸ Ändra (140).
void NewClub(ClubRegisterEnv& env);

// The club record s.club written as a new club in the first free place and
// its empty member file started (what an earlier club of that number left is
// set aside, never taken over). The club's number, or 0 when the record
// could not be written; s.membersOpen() tells whether the member file was
// made. Klubb ▸ Ny and tallux-cli add-club both add a club this way.
int32_t AddNewClub(Session& s);
void ChangeClub(ClubRegisterEnv& env);

}  // namespace tallux
