/*
 * Shows a four-line address block in text fields, lets the user fetch a line from other blocks or
 * dial the number, and writes the fields back. The dialog only reads the block when it is built;
 * EditAddress calls storeInto after OK, so a cancel leaves the block as it was.
 */
#include "members/address_dialog.h"

#include "ui/picks.h"
#include "store/records.h"
#include "store/text.h"

namespace tallux {

namespace {
constexpr int kChoiceBlocks = 3;
constexpr int32_t kPickMemory = 260;
}  // namespace

// The choice blocks are kept as pointers, not copies, and must stay in place as long as the
// dialog. Null pointers are passed over and do not count towards the three.
AddressDialog::AddressDialog(std::string_view caption, const uint8_t* block, std::vector<const uint8_t*> choices,
                             PickPort* picks, Dialer dial)
    : EntryScreen(caption.empty() ? std::string_view("adress") : caption), picks_(picks), dial_(std::move(dial)) {
    setHelpTopic("ADRESS");
    // The first line begins its line of the exchange file.
    ExchangeText(addText(kName, kLineWidth, "Namn"), true);
    ExchangeText(addText(kStreet, kLineWidth, "Gatuadress/boxnummer/postlåda/gårdsnamn"_ansi));
    ExchangeText(addText(kTown, kLineWidth, "Postnummer och adressort"));
    ExchangeText(addText(kPhone, kLineWidth, "Telefon/fax"));
    addControl(kDial, "Slå automatiskt telefonnumret på modemet för att tala i telefon"_ansi);
    for (int line = 1; line <= 4; ++line) setText(kName + line - 1, GetAddressLine(block, line));
    for (const uint8_t* c : choices)
        if (c && static_cast<int>(choices_.size()) < kChoiceBlocks) choices_.push_back(c);
}

int AddressDialog::lineOf(int ctl) { return ctl >= kName && ctl <= kPhone ? ctl - kName + 1 : 0; }

std::vector<Text> AddressDialog::choiceTexts(int ctl) const {
    std::vector<Text> out;
    int line = lineOf(ctl);
    if (line == 0) return out;
    for (const uint8_t* c : choices_) out.push_back(GetAddressLine(c, line));
    return out;
}

void AddressDialog::storeInto(uint8_t* block) const {
    for (int line = 1; line <= 4; ++line) SetAddressLine(block, line, text(kName + line - 1));
}

bool AddressDialog::valuePick(int ctl) {
    if (lineOf(ctl) == 0 || choices_.empty() || !picks_) return false;
    if (!EnoughMemory(kPickMemory)) return false;
    Text chosen = PickValue(*picks_, text(ctl), choiceTexts(ctl));
    // An empty result leaves the field alone, so the pick cannot clear a line.
    if (chosen.empty()) return false;
    setText(ctl, chosen);
    redraw(ctl);
    return true;
}

void AddressDialog::button(int ctl) {
    if (ctl == kDial) {
        // Without a dialer the button does nothing.
        if (dial_) dial_(TrimRight(text(kPhone)));
        return;
    }
    EntryScreen::button(ctl);
}

bool EditAddress(AddressPort& port, std::string_view caption, uint8_t* block, std::vector<const uint8_t*> choices,
                 PickPort* picks, Dialer dial) {
    AddressDialog dialog(caption, block, std::move(choices), picks, std::move(dial));
    if (!port.runAddress(dialog)) return false;
    dialog.storeInto(block);
    return true;
}

}  // namespace tallux
