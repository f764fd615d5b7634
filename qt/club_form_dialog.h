// The club form DLG_INPUTI ("klubbregister") on the desktop over the
// ClubForm presenter. Every control's object name carries its number (c101).
#pragma once

#include "entry_screen_dialog.h"
#include "members/club_register.h"

class QCheckBox;
class QRadioButton;

namespace tallux::qt {

class ClubFormDialog : public EntryScreenDialog {
public:
    explicit ClubFormDialog(ClubForm& presenter, QWidget* parent = nullptr);
};

}  // namespace tallux::qt
