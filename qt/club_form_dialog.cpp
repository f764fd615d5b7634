/*
 * Lays out the club form as a grid of framed groups and supplies two field kinds of its own, a
 * read-only text and a stepped list. The constructor builds the widgets, gives the input controls
 * their numbers and hands the presenter to the base dialog. In the two local kinds, text comes
 * from the presenter through load(), while steps and focus changes of the list go out through
 * notifier() and notifyFocus(). Several runs of controls are made in loops that add an index to a
 * first number, so those numbers in ClubForm must stay consecutive and in the order of the labels
 * here.
 */
#include "club_form_dialog.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/text.h"

namespace tallux::qt {

namespace {

// A text beside a button that only shows the transfer text (181..184).
class StaticText : public QLabel, public EntryWidget {
public:
    StaticText(int ctl, QWidget* parent) : QLabel(parent), EntryWidget(ctl) {
        setObjectName(QStringLiteral("c%1").arg(ctl));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMinimumWidth(fontMetrics().averageCharWidth() * 24);
    }
    QWidget* widget() override { return this; }
    void load(const EntryScreen& s) override { setText(fromAnsi(s.text(ctl()))); }
};

// The badge table list: one item shown at a time, stepped with its spin
// (arrow buttons or the arrow keys).
class SpinList : public QWidget, public EntryWidget {
public:
    SpinList(int ctl, QWidget* parent) : QWidget(parent), EntryWidget(ctl) {
        setObjectName(QStringLiteral("c%1").arg(ctl));
        // A plain QWidget takes no keyboard focus by default; without this the arrow keys would
        // not reach keyPressEvent.
        setFocusPolicy(Qt::StrongFocus);
        auto* lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(2);
        shown_ = new QLabel(this);
        shown_->setObjectName(QStringLiteral("item"));
        // A label does not fill its own background by default, so a background colour in its
        // palette would not show.
        shown_->setAutoFillBackground(true);
        shown_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        shown_->setMinimumWidth(shown_->fontMetrics().averageCharWidth() * 36);
        lay->addWidget(shown_, 1);
        auto* arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        // Up is made first and so stands on top; it steps by 1, down by -1.
        for (int step : {1, -1}) {
            auto* b = new QToolButton(this);
            b->setObjectName(step > 0 ? QStringLiteral("up") : QStringLiteral("down"));
            b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
            // The arrows stay out of the Tab order and do not take the focus. The click handler
            // gives it to the list itself before it reports the step, so the list is the focused
            // field when the step is handled.
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(18, 11);
            connect(b, &QToolButton::clicked, notifier(), [this, step] {
                setFocus(Qt::OtherFocusReason);
                emit notifier()->stepped(this->ctl(), step);
            });
            arrows->addWidget(b);
        }
        lay->addLayout(arrows);
        // Starts in the colours of a field without focus, since no focus event has come yet.
        colour(false);
    }
    QWidget* widget() override { return this; }
    void load(const EntryScreen& s) override { shown_->setText(fromAnsi(s.text(ctl()))); }
    QString shownText() const { return shown_->text(); }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Plus and minus work like the arrows. Other keys go to the base class, which ignores them
        // so that they can reach the dialog, as Escape must.
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Plus) emit notifier()->stepped(ctl(), 1);
        else if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Minus) emit notifier()->stepped(ctl(), -1);
        else QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        colour(true);
        notifyFocus(true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        colour(false);
        notifyFocus(false);
    }

private:
    void colour(bool focused) { applyFieldColours(shown_, focused); }
    QLabel* shown_;
};

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

ClubFormDialog::ClubFormDialog(ClubForm& f, QWidget* parent) : EntryScreenDialog(f, parent) {
    setObjectName(QStringLiteral("DLG_INPUTI"));
    QWidget* b = body();
    auto* grid = new QGridLayout(b);

    // Name and the club's own giro.
    auto* name = new TextField(ClubForm::kName, 30, b);
    name->setMinimumWidth(name->fontMetrics().averageCharWidth() * 34);
    auto* top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("Klubbnamn:"), name, b));
    top->addWidget(name, 1);
    grid->addLayout(top, 0, 0, 1, 2);

    auto* giro = new ShadeControl(QString(), b);
    auto* gl = new QGridLayout(giro);
    auto* pg = new TextField(ClubForm::kPostgiro, 14, giro);
    auto* bg = new TextField(ClubForm::kBankgiro, 14, giro);
    gl->addWidget(label(QStringLiteral("Postgiro:"), pg, giro), 0, 0);
    gl->addWidget(pg, 0, 1);
    gl->addWidget(label(QStringLiteral("Bankgiro:"), bg, giro), 1, 0);
    gl->addWidget(bg, 1, 1);
    auto* kinds = new QHBoxLayout;
    const char* kindTexts[3] = {"&postgiro", "&bankgiro", "bankgiro&ny"};
    // The three buttons share the parent giro, so Qt makes them exclusive on its own. k = 2 gives
    // control kPostgiroKind + 2 with the text "bankgiro&ny", where & marks the n as the shortcut
    // letter.
    for (int k = 0; k < 3; ++k) {
        auto* r = new QRadioButton(QString::fromUtf8(kindTexts[k]), giro);
        r->setObjectName(QStringLiteral("c%1").arg(ClubForm::kPostgiroKind + k));
        kinds->addWidget(r);
    }
    gl->addLayout(kinds, 2, 0, 1, 2);
    auto* giroText = addButton(ClubForm::kGiroText, QStringLiteral("giro&text"));
    // addButton is not told the group; adding the button to this layout makes giro its parent.
    gl->addWidget(giroText, 3, 1, Qt::AlignRight);
    grid->addWidget(giro, 1, 0);

    // Membership fees by category.
    auto* fees = new ShadeControl(QStringLiteral("&medlavgifter"), b);
    auto* fl = new QGridLayout(fees);
    // Row i pairs a category code of at most two characters with its fee: kCode1 + i beside kFee1
    // + i.
    for (int i = 0; i < ClubForm::kCategories; ++i) {
        auto* code = new TextField(ClubForm::kCode1 + i, 2, fees);
        code->setMaximumWidth(code->fontMetrics().averageCharWidth() * 5 + 10);
        auto* fee = new AmountField(ClubForm::kFee1 + i, fees);
        fl->addWidget(code, i, 0);
        fl->addWidget(fee, i, 1);
    }
    // The fees span two rows: beside the giro group in row 1 and the entry fees in row 2.
    grid->addWidget(fees, 1, 1, 2, 1);

    // Default entry fees and the licensed-members default.
    auto* entry = new ShadeControl(QStringLiteral("anm.a&vgifter"), b);
    auto* el = new QGridLayout(entry);
    const char* entryTexts[3] = {"elit:", "ungdom:", "övriga:"};
    // Label and control go by position: i = 1 puts "ungdom:" beside control kFeeElite + 1, so
    // neither can be reordered alone.
    for (int i = 0; i < 3; ++i) {
        auto* a = new AmountField(ClubForm::kFeeElite + i, entry);
        el->addWidget(label(QString::fromUtf8(entryTexts[i]), a, entry), i, 0);
        el->addWidget(a, i, 1);
    }
    auto* licensed = new QCheckBox(QStringLiteral("&Licenserade medlemmar"), entry);
    licensed->setObjectName(QStringLiteral("c%1").arg(ClubForm::kLicensed));
    el->addWidget(licensed, 3, 0, 1, 2);
    grid->addWidget(entry, 2, 0);

    // List fees.
    auto* lists = new QHBoxLayout;
    auto* startFrame = new ShadeControl(QStringLiteral("startlisteavgift"), b);
    (new QVBoxLayout(startFrame))->addWidget(new AmountField(ClubForm::kListFee, startFrame));
    auto* resultFrame = new ShadeControl(QStringLiteral("resultatlisteavgift"), b);
    (new QVBoxLayout(resultFrame))->addWidget(new AmountField(ClubForm::kResultFee, resultFrame));
    lists->addWidget(startFrame);
    lists->addWidget(resultFrame);
    grid->addLayout(lists, 3, 0);

    auto* badge = new ShadeControl(QStringLiteral("default märkestabell"), b);
    (new QVBoxLayout(badge))->addWidget(new SpinList(ClubForm::kBadgeTable, badge));
    grid->addWidget(badge, 3, 1);

    // The four address blocks.
    auto* addr = new ShadeControl(QString(), b);
    auto* al = new QGridLayout(addr);
    const char* buttonTexts[4] = {"&Klubbadress", "&Startlistemott.", "&Resultatlistemott.", "Klubbka&ssör"};
    // Button kAddress1 + i and text kAddressText1 + i share row i, so the transfer text stands
    // beside the button it belongs to.
    for (int i = 0; i < ClubForm::kAddressBlocks; ++i) {
        auto* btn = addButton(ClubForm::kAddress1 + i, QString::fromUtf8(buttonTexts[i]));
        btn->setParent(addr);
        al->addWidget(btn, i, 0);
        al->addWidget(new StaticText(ClubForm::kAddressText1 + i, addr), i, 1);
    }
    grid->addWidget(addr, 4, 0, 1, 2);
}

}  // namespace tallux::qt
