/*
 * Shows the items of a ValuePick as a single-choice list and writes the row back into that same
 * object, which must outlive the dialog. The row is written as soon as it moves, so the dialog's
 * result, not the pick's selection, tells whether the user confirmed.
 */
#include "copy_pick_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "multi_pick_dialog.h"

namespace tallux {

CopyPickDialog::CopyPickDialog(ValuePick& pick, QWidget* parent) : QDialog(parent), pick_(pick) {
    setObjectName("DLG_COPYPICK");
    setWindowTitle(fromAnsi(pick.caption()));
    list_ = new QListWidget(this);
    list_->setObjectName("c101");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const Text& t : pick.items()) list_->addItem(fromAnsi(t));
    // Done before currentRowChanged is connected, so the opening row is not written back to pick_.
    // A negative selection presets no row.
    if (pick.selected() >= 0) list_->setCurrentRow(pick.selected());
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 40);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("c1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("c2");
    buttons->button(QDialogButtonBox::Cancel)->setText("Avbryt");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { pick_.select(row); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        pick_.select(list_->row(item));
        accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    list_->setFocus();
}

}  // namespace tallux
