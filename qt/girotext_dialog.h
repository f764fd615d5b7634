// The club's giro text dialog DLG_GIROTEXT on the desktop: one multi-line
// field of nine lines, 30 characters each.
#pragma once

#include "entry_screen_dialog.h"
#include "members/girotext_dialog.h"

namespace tallux::qt {

class GirotextDialogView : public EntryScreenDialog {
public:
    explicit GirotextDialogView(GirotextDialog& presenter, QWidget* parent = nullptr);
    EditorField* editor() const { return editor_; }

private:
    EditorField* editor_ = nullptr;
};

}  // namespace tallux::qt
