/*
 * Asks for a whole number in a small modal dialog. The text field holds the state: value() parses
 * it anew on each call, and both the OK button and the final accept depend on whether that
 * succeeds.
 */
#include "ask_number.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tallux {

AskNumberDialog::AskNumberDialog(const QString& prompt, int value, QWidget* parent) : QDialog(parent) {
    setObjectName("DLG_GETLONG");
    setWindowTitle("TALLUX");
    auto* lay = new QVBoxLayout(this);
    label_ = new QLabel(prompt, this);
    label_->setObjectName("c101");
    label_->setTextFormat(Qt::PlainText);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("c102");
    edit_->setMaxLength(5);
    // The pattern also lets through an empty field and a lone "-", which a user passes through
    // while typing; toInt fails on both, so value() is empty and OK stays disabled.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,5}"), edit_));
    edit_->setText(QString::number(value).left(5));
    edit_->selectAll();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = box->button(QDialogButtonBox::Ok);
    ok_->setObjectName("c1");
    box->button(QDialogButtonBox::Cancel)->setObjectName("c2");
    box->button(QDialogButtonBox::Cancel)->setText("Avbryt");
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        // this-> is needed because the constructor's parameter value hides the method.
        if (this->value()) accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edit_, &QLineEdit::textChanged, this, [this] { update(); });
    lay->addWidget(label_);
    lay->addWidget(edit_);
    lay->addWidget(box);
    update();
}

std::optional<int> AskNumberDialog::value() const {
    bool ok = false;
    int v = edit_->text().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

void AskNumberDialog::update() { ok_->setEnabled(value().has_value()); }

}  // namespace tallux
