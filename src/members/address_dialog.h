// The address dialog DLG_ADRESS: edits a four-line address block (name,
// street address, postcode and town, telephone; 22 characters each). The
// caller gives the caption ("klubbadress", "anmälningsadress", ...) and may
// give up to three other blocks whose lines are offered by a right click.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "ui/entry_screen.h"
#include "store/ansi.h"

namespace tallux {

class PickPort;

// Dials a telephone number (the dialling dialog over the modem).
using Dialer = std::function<void(std::string_view number)>;

class AddressDialog : public EntryScreen {
public:
    static constexpr int kName = 101;
    static constexpr int kStreet = 102;
    static constexpr int kTown = 103;
    static constexpr int kPhone = 104;
    static constexpr int kDial = 201;
    static constexpr int kLineWidth = 22;

    // block: the 92-byte address block shown; choices: up to three further
    // blocks (the rest are passed over) whose lines the value pick offers.
    AddressDialog(std::string_view caption, const uint8_t* block, std::vector<const uint8_t*> choices = {},
                  PickPort* picks = nullptr, Dialer dial = {});

    // Line 1..4 of a field (101..104), 0 for any other control.
    static int lineOf(int ctl);
    // The texts the value pick offers for a field: its own text and the same
    // line of each choice block.
    std::vector<Text> choiceTexts(int ctl) const;
    bool hasChoices() const { return !choices_.empty(); }

    // OK: the four field texts into lines 1..4 of the block.
    void storeInto(uint8_t* block) const;

    bool valuePick(int ctl) override;
    void button(int ctl) override;

private:
    std::vector<const uint8_t*> choices_;
    PickPort* picks_;
    Dialer dial_;
};

// How the platform shows the address dialog: true when closed with OK.
class AddressPort {
public:
    virtual ~AddressPort() = default;
    virtual bool runAddress(AddressDialog& dialog) = 0;
};

// Runs the address dialog on a block; the block changes only on OK. True
// when the dialog was closed with OK.
bool EditAddress(AddressPort& port, std::string_view caption, uint8_t* block,
                 std::vector<const uint8_t*> choices = {}, PickPort* picks = nullptr, Dialer dial = {});

}  // namespace tallux
