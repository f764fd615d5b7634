/*
 * Builds the modal window around a TableControl and its EntryTable presenter, and runs the entry
 * and team tables for their caller. An edit still open in a cell is not yet with the presenter, so
 * OK and Anmäl both call commitEdit() before the presenter acts. The presenter is borrowed and can
 * outlive the window. QtEntryTables keeps each dialog on the stack and returns true when it was
 * accepted.
 */
#include "entry_table_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "entry_fields.h"
#include "table_control.h"
#include "team_table_dialog.h"

namespace tallux::qt {

EntryTableDialog::EntryTableDialog(EntryTable& table, QWidget* parent) : QDialog(parent), presenter_(table) {
    setWindowTitle(fromAnsi(table.caption()));
    setProperty("helpKeyword", QByteArray("ANMALAN"));  // the page F1 opens
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    table_ = new TableControl(table, this);
    table_->setObjectName(QStringLiteral("c101"));
    lay->addWidget(table_, 1);
    auto* foot = new QHBoxLayout;
    anmal_ = new QPushButton(fromAnsi(table.buttonText(entrytable::kCtlAnmal)), this);
    anmal_->setObjectName(QStringLiteral("c%1").arg(entrytable::kCtlAnmal));
    foot->addWidget(anmal_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("c%1").arg(kCtlStatus));
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setMinimumWidth(320);
    foot->addWidget(status_, 1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Avbryt"), this);
    ok_->setObjectName(QStringLiteral("c%1").arg(kCtlOk));
    cancel_->setObjectName(QStringLiteral("c%1").arg(kCtlCancel));
    // Enter belongs to the table (it moves down a row), never to a button.
    for (auto* b : {anmal_, ok_, cancel_}) b->setAutoDefault(false);
    foot->addWidget(ok_);
    foot->addWidget(cancel_);
    lay->addLayout(foot);
    connect(ok_, &QPushButton::clicked, this, &EntryTableDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &EntryTableDialog::reject);
    connect(anmal_, &QPushButton::clicked, this, [this] {
        // The open edit goes in first, so that the presenter works on what the user sees. The
        // focus then returns to the table, from which the click took it.
        table_->commitEdit();
        presenter_.button(entrytable::kCtlAnmal);
        table_->setFocus();
    });
    anmal_->installEventFilter(this);
    // Set before goToCell() below, so that a status from that first move reaches the label.
    table.setStatusListener([this] { status_->setText(fromAnsi(presenter_.status())); });
    // The width that shows every column without sideways scrolling: header, scroll bar, both frame
    // edges, both margins and 4 pixels to spare, then the columns. A sum of 560 still gives a
    // window 640 wide.
    int w = table_->verticalHeader()->sizeHint().width() + table_->verticalScrollBar()->sizeHint().width() +
            2 * table_->frameWidth() + 2 * lay->contentsMargins().left() + 4;
    for (int c = 0; c < table.columnCount(); ++c) w += table_->columnWidth(c);
    resize(std::max(w, 640), 600);
    table.goToCell(1, entrytable::kName);
    table_->setFocus();
}

EntryTableDialog::~EntryTableDialog() {
    anmal_->removeEventFilter(this);
    // The listener holds this dialog's address and must not stay behind in the presenter.
    presenter_.setStatusListener({});
}

bool EntryTableDialog::eventFilter(QObject* o, QEvent* e) {
    if (o == anmal_ && e->type() == QEvent::FocusIn) presenter_.focusButton(entrytable::kCtlAnmal);
    return QDialog::eventFilter(o, e);
}

// The edit is committed while its cell is still the current one, and then the cell is left.
// Neither call's outcome is looked at, so the window closes in any case.
void EntryTableDialog::accept() {
    table_->commitEdit();
    presenter_.leaveCurrentCell();
    QDialog::accept();
}

bool QtEntryTables::runEntryTable(EntryTable& table) {
    EntryTableDialog d(table, parent_);
    return d.exec() == QDialog::Accepted;
}

bool QtEntryTables::runTeamTable(TeamTable& table) {
    TeamTableDialog d(table, parent_);
    return d.exec() == QDialog::Accepted;
}

}  // namespace tallux::qt
