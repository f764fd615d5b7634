// The competition dialog DLG_INPUTA ("tävlingsregister") on the desktop:
// names, the four day and date pairs with their weekday spins, licence and
// watchdog, the badge table, the organiser's giro, the fees and the buttons
// to the address and the entry tables, over the CompetitionForm presenter.
#pragma once

#include "competitions/competition_form.h"
#include "entry_screen_dialog.h"

class QToolButton;

namespace tallux::qt {

// An amount in kronor and öre ("100.00"); a comma is taken for the point.
class AmountField : public LineField {
public:
    explicit AmountField(int ctl, QWidget* parent = nullptr);
    void load(const EntryScreen& s) override;
    void store(EntryScreen& s) const override;
    int check() const override;

protected:
    void insertChecked(const QString& s) override;
    bool leaving() override;
};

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
