// The preview of Klubb ▸ Importera ▸ Medlemmar från kalkylblad: the file
// and what was read from it, the columns used and left, one line per
// change (row, member, field, now, after) and per new member's field, the
// cells that do not fit, and the counts. "&Importera" writes it; it is
// offered only when the sheet has no problems and changes something.
#pragma once

#include <QDialog>

#include "exchange/member_sheet_commands.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tallux {

class MemberImportDialog : public QDialog {
    Q_OBJECT
public:
    MemberImportDialog(const MemberImportPlan& plan, QWidget* parent = nullptr);

    QTableWidget* changes() const { return changes_; }
    QTableWidget* problems() const { return problems_; }
    QPushButton* importButton() const { return import_; }
    QLabel* summary() const { return summary_; }

private:
    QTableWidget* changes_;
    QTableWidget* problems_;
    QPushButton* import_;
    QLabel* summary_;
};

class QtMemberImportPreview final : public MemberImportPreview {
public:
    explicit QtMemberImportPreview(QWidget* owner) : owner_(owner) {}
    bool confirm(const MemberImportPlan& plan) override;

private:
    QWidget* owner_;
};

}  // namespace tallux
