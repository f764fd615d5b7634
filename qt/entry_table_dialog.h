// The entry table window "anmälningar": the table control over the entry
// table presenter, the button "&Anmäl" (210), the help text of the focused
// column or button (1001) and OK / Avbryt; and the desktop's way of showing
// the entry and team tables to the competition form.
#pragma once

#include <QDialog>

#include "competitions/entry_table.h"

class QLabel;
class QPushButton;

namespace tallux::qt {

class TableControl;

class EntryTableDialog : public QDialog {
public:
    explicit EntryTableDialog(EntryTable& table, QWidget* parent = nullptr);
    ~EntryTableDialog() override;

    TableControl* table() { return table_; }
    QLabel* statusText() { return status_; }
    QPushButton* anmalButton() { return anmal_; }
    QPushButton* okButton() { return ok_; }
    QPushButton* cancelButton() { return cancel_; }

    void accept() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    EntryTable& presenter_;
    TableControl* table_;
    QLabel* status_;
    QPushButton* anmal_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Runs the two table windows modally over a parent window.
class QtEntryTables : public EntryTablePort {
public:
    explicit QtEntryTables(QWidget* parent = nullptr) : parent_(parent) {}
    bool runEntryTable(EntryTable& table) override;
    bool runTeamTable(TeamTable& table) override;

private:
    QWidget* parent_;
};

}  // namespace tallux::qt
