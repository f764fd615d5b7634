/*
 * Builds the address dialog's widgets on top of EntryScreenDialog: four labelled text fields in a
 * form, with the dial button below them at the right.
 */
#include "address_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallux::qt {

AddressDialogView::AddressDialogView(AddressDialog& presenter, QWidget* parent)
    : EntryScreenDialog(presenter, parent) {
    setObjectName(QStringLiteral("DLG_ADRESS"));
    auto* lay = new QVBoxLayout(body());
    auto* form = new QFormLayout;
    const char* labels[4] = {"Namn:", "Adress:", "Ort:", "Telefon:"};
    for (int i = 0; i < 4; ++i) {
        // Field ids are counted up from kName, so the labels must stay in the same order as the
        // presenter's ids.
        lines_[i] = new TextField(AddressDialog::kName + i, AddressDialog::kLineWidth, body());
        lines_[i]->setMinimumWidth(lines_[i]->fontMetrics().averageCharWidth() * 26);
        form->addRow(QString::fromUtf8(labels[i]), lines_[i]);
    }
    lay->addLayout(form);
    dial_ = addButton(AddressDialog::kDial, QStringLiteral("Ring upp!"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(dial_);
    lay->addLayout(row);
}

}  // namespace tallux::qt
