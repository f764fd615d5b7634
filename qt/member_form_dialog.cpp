/*
 * Lays out the member form and the value list, and runs both as modal dialogs. The form's fields
 * are created with the presenter's field numbers; the constructor only places them and sets widths
 * and Tab order. The value list writes the chosen row back to its presenter on accept. The run
 * functions return true only when the dialog was accepted, and the result is then in the object
 * the caller passed in.
 */
#include "member_form_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tallux::qt {

namespace {

// The buddy is what gives the '&' letter its effect: Alt with that letter moves the focus to the
// field, not to the label.
QLabel* label(const char* utf8, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(utf8), parent);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

MemberFormDialog::MemberFormDialog(MemberForm& form, QWidget* parent) : EntryScreenDialog(form, parent), form_(form) {
    using F = MemberForm;
    auto* outer = new QHBoxLayout(body());
    auto* person = new ShadeControl(QStringLiteral("Medlem"), body());
    auto* active = new ShadeControl(QStringLiteral("Aktiv"), body());
    auto* left = new QGridLayout(person);
    auto* right = new QGridLayout(active);

    // Created in the order of the transfer buffer, which is also the order
    // the Tab key goes through them.
    auto* lnr = new NumberField(F::kLnr, 16, 0, 9999, person);
    auto* key = new TextField(F::kSortKey, 30, person);
    // A disabled field takes no focus and is skipped by Tab, which is why its label below has no
    // '&' letter.
    key->setEnabled(false);
    // The key's columns line up only in a fixed-pitch font.
    key->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* first = new TextField(F::kFörnamn, 14, person);
    auto* last = new TextField(F::kEfternamn, 18, person);
    auto* addr = new TextField(F::kAdress, 22, person);
    auto* postnr = new PictureField(F::kPostnr, F::kPostnrPicture, false, person);
    auto* ort = new TextField(F::kAdrort, 12, person);
    auto* tel = new TextField(F::kTelefon, 14, person);
    auto* persnr = new PictureField(F::kPersnr, F::kPersnrPicture, false, person);
    // The INT32 limits leave the whole signed 32-bit range open, negative numbers included, unlike
    // the 0 to 9999 of Anm.nr.
    auto* si = new NumberField(F::kBrickSI, 32, INT32_MIN, INT32_MAX, active);
    auto* emitNr = new NumberField(F::kBrickEM, 32, INT32_MIN, INT32_MAX, active);
    auto* klass = new TextField(F::kKlass, 8, active);
    auto* ranking = new NumberField(F::kRanking, 32, INT32_MIN, INT32_MAX, active);
    auto* funkt = new TextField(F::kFunkt, 8, active);
    auto* ut = new TextField(F::kUt, 2, active);
    auto* av = new TextField(F::kAv, 2, active);

    // Widths are counted in letters of the current font, so they grow with it.
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    key->setMinimumWidth(charWidth * 24);
    lnr->setMaximumWidth(charWidth * 6);
    postnr->setMaximumWidth(charWidth * 7);

    int row = 0;
    left->addWidget(label("&Anm.nr", lnr, person), row, 0);
    left->addWidget(lnr, row++, 1, 1, 3, Qt::AlignLeft);
    left->addWidget(label("Sortering", key, person), row, 0);
    left->addWidget(key, row++, 1, 1, 3);
    left->addWidget(label("&Förnamn", first, person), row, 0);
    left->addWidget(first, row++, 1, 1, 3);
    left->addWidget(label("&Efternamn", last, person), row, 0);
    left->addWidget(last, row++, 1, 1, 3);
    left->addWidget(label("A&dress", addr, person), row, 0);
    left->addWidget(addr, row++, 1, 1, 3);
    left->addWidget(label("&Postnr", postnr, person), row, 0);
    left->addWidget(postnr, row, 1);
    left->addWidget(label("&Ort", ort, person), row, 2);
    left->addWidget(ort, row++, 3);
    left->addWidget(label("&Telefon", tel, person), row, 0);
    left->addWidget(tel, row, 1, 1, 2);
    // Created after the fields of both frames, so by creation order Tab would reach it last; the
    // setTabOrder calls below move it.
    auto* dial = addButton(F::kDial, QStringLiteral("Ring upp!"));
    left->addWidget(dial, row++, 3);
    left->addWidget(label("Pe&rsonnr", persnr, person), row, 0);
    left->addWidget(persnr, row++, 1, 1, 3);
    // Extra width goes to the last column, where Ort is; the fields that span to it grow too.
    left->setColumnStretch(3, 1);
    // "Ring upp!" is reached from the telephone number it dials.
    setTabOrder(tel, dial);
    setTabOrder(dial, persnr);

    row = 0;
    right->addWidget(label("&SI-bricka", si, active), row, 0);
    right->addWidget(si, row++, 1);
    right->addWidget(label("E&mit-bricka", emitNr, active), row, 0);
    right->addWidget(emitNr, row++, 1);
    right->addWidget(label("&Klass", klass, active), row, 0);
    right->addWidget(klass, row++, 1);
    right->addWidget(label("Ran&king", ranking, active), row, 0);
    right->addWidget(ranking, row++, 1);
    right->addWidget(label("F&unktionär", funkt, active), row, 0);
    right->addWidget(funkt, row++, 1);
    right->addWidget(label("Utde&lning", ut, active), row, 0);
    right->addWidget(ut, row++, 1);
    right->addWidget(label("Av&gift", av, active), row, 0);
    right->addWidget(av, row++, 1);
    // row is now 7, the empty line after the last field. Giving it the stretch keeps the fields
    // together at the top.
    right->setRowStretch(row, 1);

    outer->addWidget(person, 3);
    outer->addWidget(active, 2);
}

// Rows are added in the order of pick.items(), so a row number in the list is also the index that
// accept hands to select.
ValuePickDialog::ValuePickDialog(ValuePick& pick, QWidget* parent) : QDialog(parent), pick_(pick) {
    setWindowTitle(fromAnsi(pick.caption()));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("c%1").arg(ValuePick::kList));
    for (const Text& t : pick.items()) list_->addItem(fromAnsi(t));
    // A negative selected() means no earlier choice, and the first row is taken. An empty list
    // gets no current row.
    if (list_->count() > 0) list_->setCurrentRow(pick.selected() >= 0 ? pick.selected() : 0);
    lay->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("c1"));
    buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("c2"));
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ValuePickDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ValuePickDialog::reject);
    // Goes through the overridden accept, so a double click stores the row just as OK does.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

// Stores the choice before the dialog ends, so it is there when exec returns. Avbryt doesn't come
// here and leaves the pick as it was. With an empty list the row passed on is -1.
void ValuePickDialog::accept() {
    pick_.select(list_->currentRow());
    QDialog::accept();
}

bool MemberFormPicks::runValuePick(ValuePick& pick) {
    // Over the form that asked, when it is the window in front.
    QWidget* parent = QApplication::activeModalWidget();
    ValuePickDialog d(pick, parent ? parent : owner_);
    return d.exec() == QDialog::Accepted;
}

bool QtMemberDialogs::runMemberForm(MemberForm& form) {
    MemberFormDialog d(form, owner_);
    // The zero timer fires once exec has started its event loop, when the dialog is already shown.
    // With d as its context object the call is dropped if d is destroyed first, so the captured
    // reference stays valid.
    if (onShown) QTimer::singleShot(0, &d, [this, &d] { onShown(d); });
    return d.exec() == QDialog::Accepted;
}

}  // namespace tallux::qt
