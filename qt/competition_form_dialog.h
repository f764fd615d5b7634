// The competition dialog DLG_INPUTA ("tävlingsregister") on the desktop:
// names, the four day and date pairs with their weekday spins, licence and
// watchdog, the badge table, the organiser's giro, the fees and the buttons
// to the address and the entry tables, over the CompetitionForm presenter.
#pragma once

#include "competitions/competition_form.h"
#include "entry_screen_dialog.h"

class QToolButton;

namespace tallux::qt {

class CompetitionFormDialog : public EntryScreenDialog {
public:
    explicit CompetitionFormDialog(CompetitionForm& form, QWidget* parent = nullptr);

    CompetitionForm& form() { return form_; }
    // The widget of a control by its number (object name "c" + number).
    QWidget* control(int ctl) const;

    void redrawField(int ctl) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void applyStates();

    CompetitionForm& form_;
};

}  // namespace tallux::qt
