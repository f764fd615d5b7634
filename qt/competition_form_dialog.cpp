/*
 * Builds the competition form and keeps the enabled and visible states of certain buttons and the
 * badge table in line with the presenter. control() finds a widget by an object name made from its
 * number, and applyStates() uses it to set what form_.enabled() and form_.shown() report. That
 * runs at the end of construction, when the dialog is shown and when one of certain fields is
 * redrawn. The weekday fields are read-only and are stepped with the spin beside them or with keys
 * caught by an event filter.
 */
#include "competition_form_dialog.h"

#include <QKeyEvent>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/text.h"

namespace tallux::qt {

using namespace inputa;

namespace {

QLabel* label(const char* utf8, QWidget* parent) { return new QLabel(QString::fromUtf8(utf8), parent); }

// The arrow keys in a weekday field step it as its spin does, so Tab can go
// weekday, date, next row without stopping at the spins.
class WeekdayKeys : public QObject {
public:
    // One filter serves one weekday field and is owned by it. It keeps a reference to the form,
    // which must outlive the field.
    WeekdayKeys(CompetitionForm& form, int spinCtl, QObject* parent) : QObject(parent), form_(form), spin_(spinCtl) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Plus || key == Qt::Key_Down || key == Qt::Key_Minus) {
                // Up and plus step by 1, down and minus by -1. The step goes straight to the
                // presenter under the spin's number, and returning true keeps the key from the
                // text field.
                form_.spin(spin_, key == Qt::Key_Up || key == Qt::Key_Plus ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    CompetitionForm& form_;
    int spin_;
};

}  // namespace

CompetitionFormDialog::CompetitionFormDialog(CompetitionForm& form, QWidget* parent)
    : EntryScreenDialog(form, parent), form_(form) {
    auto* outer = new QVBoxLayout(body());
    QWidget* b = body();

    auto* names = new QGridLayout;
    names->addWidget(label("Tävling:", b), 0, 0);
    names->addWidget(new TextField(kName, 30, b), 0, 1);
    names->addWidget(label("Arrangör:", b), 1, 0);
    names->addWidget(new TextField(kOrganiser, 30, b), 1, 1);
    outer->addLayout(names);

    auto* middle = new QHBoxLayout;
    auto* dates = new ShadeControl(QString(), b);
    auto* dg = new QGridLayout(dates);
    // This array and the two below are read by the same index, so entry i must mean the same day
    // in all three.
    const char* dateLabels[4] = {"Tävlingsdatum:", "Anmälningsdatum:", "Lokalt anm.datum:", "Efteranmälningsdatum:"};
    const int weekdays[4] = {kCompWeekday, kEntryWeekday, kLocalWeekday, kLateWeekday};
    const int dateCtls[4] = {kCompDate, kEntryDate, kLocalDate, kLateDate};
    for (int i = 0; i < 4; ++i) {
        dg->addWidget(label(dateLabels[i], dates), i, 0);
        auto* day = new TextField(weekdays[i], 7, dates);
        day->setReadOnly(true);
        day->setMaximumWidth(day->fontMetrics().horizontalAdvance(QStringLiteral("Torsdag")) + 16);
        dg->addWidget(day, i, 1);
        day->installEventFilter(new WeekdayKeys(form, weekdays[i] + kSpinOffset, day));
        auto* spin = new SpinControl(weekdays[i] + kSpinOffset, dates);
        spin->setFocusPolicy(Qt::ClickFocus);
        dg->addWidget(spin, i, 2);
        // Row 0 takes the picture of the competition date; the other three rows share the deadline
        // picture.
        auto* date = new PictureField(dateCtls[i], i == 0 ? kDatePicture : kDeadlinePicture, false, dates);
        date->setMaximumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00WW")) + 12);
        dg->addWidget(date, i, 3);
    }
    auto* licence = new QCheckBox(QStringLiteral("&Licenserade deltagare"), dates);
    licence->setObjectName(QStringLiteral("c%1").arg(kLicence));
    auto* watchdog = new QCheckBox(QStringLiteral("&Vakthund"), dates);
    watchdog->setObjectName(QStringLiteral("c%1").arg(kWatchdog));
    dg->addWidget(licence, 4, 0, 1, 2);
    dg->addWidget(watchdog, 4, 2, 1, 2);
    middle->addWidget(dates);

    auto* right = new QVBoxLayout;
    auto* giro = new ShadeControl(QStringLiteral("arrangörens &giro"), b);
    auto* gg = new QGridLayout(giro);
    gg->addWidget(label("Postgiro:", giro), 0, 0);
    gg->addWidget(new TextField(kPostgiro, 14, giro), 0, 1);
    gg->addWidget(label("Bankgiro:", giro), 1, 0);
    gg->addWidget(new TextField(kBankgiro, 14, giro), 1, 1);
    auto* pg = new QRadioButton(QStringLiteral("&postgiro"), giro);
    pg->setObjectName(QStringLiteral("c%1").arg(kUsesPostgiro));
    auto* bg = new QRadioButton(QStringLiteral("&bankgiro"), giro);
    bg->setObjectName(QStringLiteral("c%1").arg(kUsesBankgiro));
    gg->addWidget(pg, 0, 2);
    gg->addWidget(bg, 1, 2);
    right->addWidget(giro);

    auto* badge = new ShadeControl(QStringLiteral("märkestabell"), b);
    auto* bl = new QHBoxLayout(badge);
    auto* table = new TextField(kBadgeTable, 35, badge);
    table->setReadOnly(true);
    bl->addWidget(table, 1);
    bl->addWidget(new SpinControl(kBadgeTable + kSpinOffset, badge));
    right->addWidget(badge);
    middle->addLayout(right);
    outer->addLayout(middle);

    auto* fees = new ShadeControl(QStringLiteral("anm.a&vgifter"), b);
    auto* fg = new QGridLayout(fees);
    struct FeeSpec {
        int ctl;
        const char* text;
    };
    const FeeSpec specs[9] = {{kFeeElite, "elit:"},      {kFeeYouth, "ungdom:"},         {kFeeOther, "övriga:"},
                              {kLateFactor, "efaktor:"}, {kStartListFee, "Startlista:"}, {kResultListFee, "Resultatl:"},
                              {kExtra1, "Xavg1:"},       {kExtra2, "Xavg2:"},            {kExtra3, "Xavg3:"}};
    for (int i = 0; i < 9; ++i) {
        // Three pairs of label and field to a row. For i = 5, "Resultatl:", that gives row 1 and
        // col 4, so the label is in column 4 and the field in column 5.
        int row = i / 3, col = (i % 3) * 2;
        fg->addWidget(label(specs[i].text, fees), row, col);
        // The late factor gets a plain field of four characters where the others are amounts. The
        // cast gives both branches the type QWidget*.
        QWidget* w = specs[i].ctl == kLateFactor ? static_cast<QWidget*>(new TextField(kLateFactor, 4, fees))
                                                 : new AmountField(specs[i].ctl, fees);
        fg->addWidget(w, row, col + 1);
    }
    outer->addWidget(fees);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton(kAddress, QStringLiteral("&adress")));
    buttons->addWidget(addButton(kEntries, QStringLiteral("an&mäl")));
    buttons->addWidget(addButton(kTeams, QStringLiteral("&laganmäl")));
    buttons->addWidget(addButton(kLetter, QStringLiteral("&brev")));
    auto* entered = new QToolButton(b);
    entered->setObjectName(QStringLiteral("c%1").arg(kEnteredPicture));
    entered->setText(QStringLiteral("anmälda"));
    entered->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    entered->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    entered->setAutoRaise(true);
    entered->setFocusPolicy(Qt::NoFocus);
    buttons->addStretch(1);
    buttons->addWidget(entered);
    outer->addLayout(buttons);
    bind();
    // Has to come after the controls are made: applyStates() looks them up by name and passes over
    // the ones it does not find, so an earlier call would leave them as they were.
    applyStates();
}

QWidget* CompetitionFormDialog::control(int ctl) const {
    // Searches all descendants, so the group a control sits in does not matter; null when no
    // widget has the number.
    return findChild<QWidget*>(QStringLiteral("c%1").arg(ctl));
}

void CompetitionFormDialog::applyStates() {
    for (int ctl : {kAddress, kEntries, kTeams})
        if (QWidget* w = control(ctl)) w->setEnabled(form_.enabled(ctl));
    // The badge field and its spin have two numbers but one state, asked for under the field's
    // number, so they are switched together.
    const bool badge = form_.enabled(kBadgeTable);
    if (QWidget* w = control(kBadgeTable)) w->setEnabled(badge);
    if (QWidget* w = control(kBadgeTable + kSpinOffset)) w->setEnabled(badge);
    for (int ctl : {kLetter, kEnteredPicture})
        if (QWidget* w = control(ctl)) w->setVisible(form_.shown(ctl));
}

void CompetitionFormDialog::redrawField(int ctl) {
    EntryScreenDialog::redrawField(ctl);
    // A redraw of one of these refreshes the whole set of states, not just that of ctl.
    if (ctl == kEntries || ctl == kTeams || ctl == kBadgeTable || ctl == kEnteredPicture || ctl == kAddress)
        applyStates();
}

void CompetitionFormDialog::showEvent(QShowEvent* e) {
    EntryScreenDialog::showEvent(e);
    // The form's answers may have changed between construction and showing, so the states are read
    // again.
    applyStates();
}

}  // namespace tallux::qt
