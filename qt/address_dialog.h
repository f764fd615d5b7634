// The address dialog DLG_ADRESS on the desktop: four lines of 22 characters
// and the button "Ring upp!", over the AddressDialog presenter.
#pragma once

#include "entry_screen_dialog.h"
#include "members/address_dialog.h"

namespace tallux::qt {

class AddressDialogView : public EntryScreenDialog {
public:
    explicit AddressDialogView(AddressDialog& presenter, QWidget* parent = nullptr);
    TextField* line(int n) const { return lines_[n - 1]; }  // 1..4
    QPushButton* dialButton() const { return dial_; }

private:
    TextField* lines_[4] = {};
    QPushButton* dial_ = nullptr;
};

}  // namespace tallux::qt
