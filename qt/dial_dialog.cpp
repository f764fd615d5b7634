/*
 * Puts a number field, four port buttons and three action buttons over a presenter that holds the
 * state and makes the decisions. Typed text goes to the presenter at once, clicks go through
 * press(), and refresh() then reads the port back. The presenter's answer to a click decides
 * whether the dialog closes.
 */
#include "dial_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "store/ansi.h"

namespace tallux {

namespace {

QString qtext(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }

QString controlName(int ctl) { return QStringLiteral("c%1").arg(ctl); }

}  // namespace

DialDialogView::DialDialogView(DialDialog& presenter, QWidget* parent) : QDialog(parent), presenter_(presenter) {
    setObjectName(QStringLiteral("DLG_DIAL"));
    setWindowTitle(qtext(DialDialog::caption()));

    number_ = new QLineEdit(this);
    number_->setObjectName(controlName(DialDialog::kNumber));
    number_->setMaxLength(static_cast<int>(DialDialog::kNumberWidth));
    number_->setMinimumWidth(number_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 22);
    // textEdited reports the user's edits only, so the setText at the end of the constructor is
    // not echoed to the presenter.
    connect(number_, &QLineEdit::textEdited, this,
            [this](const QString& t) { presenter_.setNumber(utf8ToAnsi(t.toStdString())); });

    frame_ = new QGroupBox(qtext(DialDialog::text(DialDialog::kPortFrame)), this);
    frame_->setObjectName(controlName(DialDialog::kPortFrame));
    auto* portLayout = new QHBoxLayout(frame_);
    auto* group = new QButtonGroup(this);
    // The four port numbers must be consecutive from kCom1, since index i stands for control kCom1
    // + i here and in refresh().
    for (int i = 0; i < 4; ++i) {
        const int ctl = DialDialog::kCom1 + i;
        ports_[i] = new QRadioButton(qtext(DialDialog::text(ctl)), frame_);
        ports_[i]->setObjectName(controlName(ctl));
        group->addButton(ports_[i], ctl);
        portLayout->addWidget(ports_[i]);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int ctl) { press(ctl); });

    auto* buttons = new QHBoxLayout;
    for (int ctl : {int(DialDialog::kDial), int(DialDialog::kDone), int(DialDialog::kHangUp)}) {
        auto* b = new QPushButton(qtext(DialDialog::text(ctl)), this);
        b->setObjectName(controlName(ctl));
        // Without this a focused button would become the default one; Enter stays with kDial.
        b->setAutoDefault(false);
        if (ctl == DialDialog::kDial) b->setDefault(true);
        connect(b, &QPushButton::clicked, this, [this, ctl] { press(ctl); });
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(number_);
    layout->addWidget(frame_);
    layout->addLayout(buttons);
    setSizeGripEnabled(false);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    number_->setText(qtext(presenter_.number()));
    refresh();
}

void DialDialogView::press(int ctl) {
    // The field's text is the presenter's before any button acts on it.
    presenter_.setNumber(utf8ToAnsi(number_->text().toStdString()));
    const bool close = presenter_.button(ctl);
    refresh();
    if (close) accept();
}

// Also undoes a click on a port that the presenter did not take. setChecked does not emit
// idClicked, so this cannot lead back into press().
void DialDialogView::refresh() {
    for (int i = 0; i < 4; ++i) ports_[i]->setChecked(presenter_.checkedPort() == DialDialog::kCom1 + i);
}

// The presenter's answer is not asked for here: the dialog closes in either case.
void DialDialogView::reject() {
    presenter_.button(DialDialog::kDone);
    QDialog::reject();
}

void QtDialOwner::runDial(DialDialog& dialog) {
    DialDialogView view(dialog, owner_);
    view.exec();
}

}  // namespace tallux
