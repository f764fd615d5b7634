// The team table window "laganmälningar": the table control over the team
// table presenter, the help text of the focused column and OK / Avbryt.
#pragma once

#include <QDialog>

#include "competitions/team_table.h"

class QLabel;
class QPushButton;

namespace tallux::qt {

class TableControl;

class TeamTableDialog : public QDialog {
public:
    explicit TeamTableDialog(TeamTable& table, QWidget* parent = nullptr);
    ~TeamTableDialog() override;

    TableControl* table() { return table_; }
    QLabel* statusText() { return status_; }
    QPushButton* okButton() { return ok_; }
    QPushButton* cancelButton() { return cancel_; }

    void accept() override;

private:
    TeamTable& presenter_;
    TableControl* table_;
    QLabel* status_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace tallux::qt
