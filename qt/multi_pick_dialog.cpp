/*
 * Shows a presenter's lines in a list where several can be marked, and runs the choosing dialogs
 * modally for the pick port. The presenter owns the marks and the list's selection is a copy of
 * them. A click goes through selectionChanged to the presenter, and refresh then writes marks,
 * count and button text back. The updating_ flag breaks the loop this would otherwise make.
 */
#include "multi_pick_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "copy_pick_dialog.h"
#include "filter_dialog.h"
#include "sort_dialog.h"

namespace tallux {

QString fromAnsi(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
Text toAnsi(const QString& s) { return utf8ToAnsi(s.toStdString()); }

MultiPickDialog::MultiPickDialog(MultiPick& pick, QWidget* parent) : QDialog(parent), pick_(pick) {
    setObjectName("DLG_EPICK");
    setWindowTitle(fromAnsi(pick.caption()));

    list_ = new QListWidget(this);
    list_->setObjectName("c101");
    // In this mode a click turns one line on or off and leaves the others alone.
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setFlow(QListView::TopToBottom);
    // Wrapping a top-to-bottom flow is what makes the columns; Adjust lays them out again when the
    // window is resized.
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    const QFontMetrics fm(list_->font());
    // With a line width of 20 and an average character of 7 pixels, a column is 20 * 7 + 12 = 152
    // pixels. The lower limit of 1 keeps the grid usable when the width is 0.
    const int columnWidth = std::max(1, pick.lineWidth()) * fm.averageCharWidth() + 12;
    for (int i = 0; i < pick.lineCount(); ++i) list_->addItem(fromAnsi(pick.line(i)));
    // The row height of the item delegate keeps the marks over capital Å, Ä and Ö.
    const int rowHeight = std::max(fm.height(), list_->count() > 0 ? list_->sizeHintForRow(0) : 0) + 4;
    list_->setGridSize(QSize(columnWidth, rowHeight));
    // Room for 12 rows and one to three columns: 10 lines give 10 / 12 + 1 = 1 column, 30 give 3,
    // and 100 would give 9 but are held to 3. The rest is reached by scrolling.
    list_->setMinimumSize(std::min(3, std::max(1, pick.lineCount() / 12 + 1)) * columnWidth + 24, 12 * rowHeight);

    auto* countLabel = new QLabel("Antal valda", this);
    count_ = new QLabel(this);
    count_->setObjectName("c102");
    count_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    toggle_ = new QPushButton(this);
    toggle_->setObjectName("c103");
    toggle_->setEnabled(pick.toggleAllowed());
    // Leaves Enter to the OK button, also while this one has the focus.
    toggle_->setAutoDefault(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("c1");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("c2");
    buttons->button(QDialogButtonBox::Cancel)->setText("Avbryt");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(countLabel);
    bottom->addWidget(count_);
    bottom->addStretch();
    bottom->addWidget(toggle_);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);

    connect(list_, &QListWidget::itemSelectionChanged, this, &MultiPickDialog::selectionChanged);
    connect(list_, &QListWidget::itemDoubleClicked, this, &MultiPickDialog::doubleClicked);
    connect(toggle_, &QPushButton::clicked, this, [this] {
        pick_.button(MultiPick::kToggle);
        refresh();
    });
    auto* all = new QShortcut(QKeySequence::SelectAll, this);
    // Goes through the button, so Ctrl+A does nothing when toggling isn't allowed: click() ignores
    // a disabled button.
    connect(all, &QShortcut::activated, toggle_, &QPushButton::click);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    refresh();
    // Gives the keyboard a starting row. Without NoUpdate this would also change that row's
    // selection, and so its mark in the presenter.
    if (list_->count() > 0) list_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    list_->setFocus();
}

void MultiPickDialog::refresh() {
    // setSelected emits the selection signal row by row. Without the flag, selectionChanged would
    // run in the middle of the loop and copy the half-updated list back over the presenter's
    // marks.
    updating_ = true;
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(pick_.marked(i));
    updating_ = false;
    count_->setText(fromAnsi(pick_.countText()));
    toggle_->setText(fromAnsi(pick_.toggleText()));
}

// Sends only the rows that differ from the presenter, then reads everything back, so where the
// presenter keeps another mark than the one asked for, the list shows the presenter's.
void MultiPickDialog::selectionChanged() {
    if (updating_) return;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected() != pick_.marked(i)) pick_.setMarked(i, list_->item(i)->isSelected());
    refresh();
}

void MultiPickDialog::doubleClicked(QListWidgetItem* item) {
    // The presses of a double click have already toggled the line, so it is marked outright
    // whatever state they left.
    pick_.setMarked(list_->row(item), true);
    refresh();
    accept();
}

// ------------------------------------------------------------ the port

bool QtPickPort::runValuePick(ValuePick& pick) {
    CopyPickDialog d(pick, parent_);
    return d.exec() == QDialog::Accepted;
}

bool QtPickPort::runMultiPick(MultiPick& pick) {
    // Marks reach pick as they are clicked, even if the dialog is then cancelled, so the caller
    // must go by the return value before using them.
    MultiPickDialog d(pick, parent_);
    return d.exec() == QDialog::Accepted;
}

bool QtPickPort::runFilter(FilterDialog& dialog) {
    FilterDialogView d(dialog, parent_);
    return d.exec() == QDialog::Accepted;
}

bool QtPickPort::runSort(SortDialog& dialog) {
    SortDialogView d(dialog, parent_);
    return d.exec() == QDialog::Accepted;
}

void QtPickPort::busyCursor(bool on) {
    // Qt stacks override cursors, and each one set needs its own restore. Ignoring a repeated
    // state keeps them paired: on, on, off sets one and restores one.
    if (on == busy_) return;
    busy_ = on;
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

}  // namespace tallux
