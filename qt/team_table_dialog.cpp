/*
 * Shows a team table in a modal dialog, with a status line and two buttons below the grid. The
 * grid edits the caller's table directly, and the table sends its status texts back through a
 * listener that lives as long as the dialog.
 */
#include "team_table_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "entry_fields.h"
#include "table_control.h"

namespace tallux::qt {

TeamTableDialog::TeamTableDialog(TeamTable& table, QWidget* parent) : QDialog(parent), presenter_(table) {
    setWindowTitle(fromAnsi(table.caption()));
    setProperty("helpKeyword", QByteArray("LAGANMALAN"));  // the page F1 opens
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    table_ = new TableControl(table, this);
    table_->setObjectName(QStringLiteral("c101"));
    lay->addWidget(table_, 1);
    auto* foot = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("c%1").arg(kCtlStatus));
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setMinimumWidth(320);
    foot->addWidget(status_, 1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Avbryt"), this);
    ok_->setObjectName(QStringLiteral("c%1").arg(kCtlOk));
    cancel_->setObjectName(QStringLiteral("c%1").arg(kCtlCancel));
    // A dialog's buttons are otherwise auto-default, and Enter could press one; in the grid Enter
    // moves down.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    foot->addWidget(ok_);
    foot->addWidget(cancel_);
    lay->addLayout(foot);
    connect(ok_, &QPushButton::clicked, this, &TeamTableDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &TeamTableDialog::reject);
    table.setStatusListener([this] { status_->setText(fromAnsi(presenter_.status())); });
    int w = table_->verticalHeader()->sizeHint().width() + table_->verticalScrollBar()->sizeHint().width() +
            2 * table_->frameWidth() + 2 * lay->contentsMargins().left() + 4;
    for (int c = 0; c < table.columnCount(); ++c) w += table_->columnWidth(c);
    resize(std::max(w, 640), 420);
    // Comes after the listener, so a status set on entering the cell is shown, and before the
    // focus, which would otherwise choose cell 1, 1 when none is current.
    table.goToCell(1, teamtable::kTeams);
    table_->setFocus();
}

// The listener holds this dialog's pointer and the table may live longer, so it is removed here.
TeamTableDialog::~TeamTableDialog() { presenter_.setStatusListener({}); }

void TeamTableDialog::accept() {
    // The open editor is written first, so that leaving the cell works on the text just typed.
    table_->commitEdit();
    presenter_.leaveCurrentCell();
    QDialog::accept();
}

}  // namespace tallux::qt
