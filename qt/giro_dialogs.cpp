/*
 * Builds the entry form for one giro and the register list, and passes what the user does in them
 * to a presenter. The form dialog lays out one set of fields in two arrangements according to the
 * form's kind, with the two long texts going straight between editor and presenter. The register
 * dialog attaches itself as the presenter's view, sends it selections, button presses and hover,
 * and redraws list and status when called back. Both dialogs hold references to their presenters,
 * which must outlive them.
 */
#include "giro_dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tallux::qt {

namespace {

// Position i here is position i in buttons_, so this array, that member and the loops that run to
// 4 must change together. The order is also the order from top to bottom on the screen.
constexpr int kButtons[] = {GiroRegister::kInsert, GiroRegister::kChange, GiroRegister::kDelete,
                            GiroRegister::kClose};

// An editor whose text lives in the form presenter (the transfer buffer
// holds no text this long).
class GiroEditor : public EditorField {
public:
    GiroEditor(int ctl, QWidget* parent) : EditorField(ctl, parent) {}
    // A screen that is not a GiroForm leaves the editor as it is. Every control number other than
    // kMessage is taken as the sender text, here and in store().
    void load(const EntryScreen& s) override {
        if (auto* g = dynamic_cast<const GiroForm*>(&s))
            setAnsiText(ctl() == GiroForm::kMessage ? g->messageText() : g->senderText());
    }
    void store(EntryScreen& s) const override {
        if (auto* g = dynamic_cast<GiroForm*>(&s)) {
            if (ctl() == GiroForm::kMessage) g->setMessageText(ansiText());
            else g->setSenderText(ansiText());
        }
    }
};

// The arrow keys up and down in the copies field step it as its spin
// buttons do; digits are typed and checked as in any number field.
class CopiesKeys : public QObject {
public:
    // The form is held by reference and must live as long as the filter.
    CopiesKeys(GiroForm& form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                form_.spin(GiroForm::kCopies, key == Qt::Key_Up ? 1 : -1);
                // Swallows the key so that the field does not also act on it. Holding the key down
                // repeats the step, since each repeat arrives as another KeyPress.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    GiroForm& form_;
};

// The style hint makes Qt fall back on another fixed-pitch font when this one is missing; the
// editors are sized by columns and need equal character widths.
QFont monoFont() {
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setStyleHint(QFont::Monospace);
    return mono;
}

// The "&" letter in the text becomes an Alt shortcut that moves the focus to the buddy. The text
// is decoded as UTF-8 because some labels hold Swedish letters.
QLabel* label(const char* utf8, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(utf8), parent);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

GiroFormDialog::GiroFormDialog(GiroForm& presenter, bool isNew, QWidget* parent)
    : EntryScreenDialog(presenter, parent), form_(presenter), isNew_(isNew) {
    setObjectName(QString::fromLatin1(GiroForm::resourceName(presenter.kind()).data()));
    setWindowTitle(fromAnsi(presenter.caption()));
    QWidget* b = body();
    // Qt's default Tab chain follows the order in which widgets are created, not where the layouts
    // put them, so moving these lines can change the Tab order.
    auto* reference = new TextField(GiroForm::kReference, 15, b);
    message_ = new GiroEditor(GiroForm::kMessage, b);
    auto* toAccount = new TextField(GiroForm::kToAccount, 18, b);
    auto* recipient = new TextField(GiroForm::kRecipient, 28, b);
    auto* littera = new TextField(GiroForm::kLittera, 2, b);
    sender_ = new GiroEditor(GiroForm::kSender, b);
    auto* ownAccount = new TextField(GiroForm::kOwnAccount, 30, b);
    auto* amount = new AmountField(GiroForm::kAmount, b);
    auto* copies = new NumberField(GiroForm::kCopies, 16, 0, GiroForm::kMaxCopies, b);
    // The copies field is parent to the filter and deletes it along with itself.
    copies->installEventFilter(new CopiesKeys(presenter, copies));
    // Tab goes from the copies field on to "utskrift"; the spin is for the mouse.
    auto* copiesSpin = new SpinControl(GiroForm::kCopiesSpin, b);
    copiesSpin->setFocusPolicy(Qt::ClickFocus);
    QPushButton* print = addButton(GiroForm::kPrint, QStringLiteral("&utskrift"));

    // The limits come from the presenter, so the editors' sizes below follow whatever it allows
    // for this form.
    const GiroForm::EditorLimits m = presenter.messageLimits(), s = presenter.senderLimits();
    // The line breaks (CR LF) count towards the editors' totals.
    message_->setLimits(m.columns, m.lines, m.total);
    sender_->setLimits(s.columns, s.lines, s.total);
    const QFont mono = monoFont();
    const QFontMetrics fm(mono);
    for (auto [editor, lim] : {std::pair{message_, m}, {sender_, s}}) {
        editor->setFont(mono);
        // Room for two columns and one line more than the limit, plus 12 pixels: a limit of 30
        // columns gives 32 widths of "M" + 12.
        editor->setMinimumSize(fm.horizontalAdvance(QLatin1Char('M')) * (lim.columns + 2) + 12,
                               fm.lineSpacing() * (lim.lines + 1) + 12);
    }
    const int ch = fm.horizontalAdvance(QLatin1Char('M'));
    // The minimum widths of the text fields are their character limit plus two: 15 gives 17 here,
    // 18 gives 20, 28 gives 30 and 30 gives 32.
    reference->setMinimumWidth(ch * 17);
    toAccount->setMinimumWidth(ch * 20);
    recipient->setMinimumWidth(ch * 30);
    littera->setMaximumWidth(ch * 5);
    ownAccount->setMinimumWidth(ch * 32);
    amount->setMinimumWidth(ch * 14);
    copies->setMaximumWidth(ch * 6);

    // Laid out as the form of the kind: on a postgiro form the message is
    // on the left and payee, account and sender on the right; on the
    // bankgiro forms the message spans the form above the rest.
    auto* grid = new QGridLayout(b);
    auto* refRow = new QHBoxLayout;
    refRow->addWidget(label("&fakturanr/referensnr", reference, b));
    refRow->addWidget(reference);
    refRow->addStretch(1);
    auto* payee = new QHBoxLayout;
    payee->addWidget(recipient, 1);
    payee->addWidget(littera);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(label("postgiro-/personkonto &nr", toAccount, b));
    accountRow->addWidget(toAccount);
    accountRow->addStretch(1);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(label("svenska &kronor", amount, b));
    amountRow->addWidget(amount);
    amountRow->addStretch(1);
    amountRow->addWidget(new QLabel(QStringLiteral("kopior"), b));
    amountRow->addWidget(copies);
    amountRow->addWidget(copiesSpin);
    amountRow->addWidget(print);
    auto* ownRow = new QHBoxLayout;
    ownRow->addWidget(label("&eget kontonr vid girering", ownAccount, b));
    ownRow->addWidget(ownAccount);
    ownRow->addStretch(1);

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Only kind 'P' gets the two-column postgiro layout; every other kind falls to the bankgiro
    // branch.
    if (presenter.kind() == 'P') {
        left->addLayout(refRow);
        left->addWidget(label("&meddelande till mottagaren", message_, b));
        left->addWidget(message_);
        left->addLayout(ownRow);
        left->addStretch(1);
        right->addLayout(accountRow);
        right->addWidget(label("&betalningsmottagare", recipient, b));
        right->addLayout(payee);
        right->addWidget(label("&avsändare (namn och postadress)", sender_, b));
        right->addWidget(sender_);
        right->addLayout(amountRow);
        right->addStretch(1);
        grid->addLayout(left, 0, 0);
        grid->addLayout(right, 0, 1);
    } else {
        grid->addLayout(refRow, 0, 0, 1, 2);
        grid->addWidget(label("&meddelande till mottagaren", message_, b), 1, 0, 1, 2);
        grid->addWidget(message_, 2, 0, 1, 2);
        left->addWidget(label("&avsändare (namn och postadress)", sender_, b));
        left->addWidget(sender_);
        left->addLayout(ownRow);
        right->addLayout(accountRow);
        right->addWidget(label("&betalningsmottagare", recipient, b));
        right->addLayout(payee);
        right->addLayout(amountRow);
        right->addStretch(1);
        // Rows 0 to 2 are taken by the parts that span both columns, so the two columns start at
        // row 3.
        grid->addLayout(left, 3, 0);
        grid->addLayout(right, 3, 1);
    }
}

void GiroFormDialog::showEvent(QShowEvent* e) {
    EntryScreenDialog::showEvent(e);
    // A new form starts at the payee.
    if (isNew_) QTimer::singleShot(0, this, [this] { focusField(GiroForm::kRecipient); });
}

// Blocks until the form is closed; anything but acceptance, such as Escape, gives false.
bool QtGiroDialogs::runGiroForm(GiroForm& form, bool isNew) {
    GiroFormDialog dialog(form, isNew, owner_);
    return dialog.exec() == QDialog::Accepted;
}

GiroRegisterDialog::GiroRegisterDialog(GiroRegister& presenter, QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
    setObjectName(QStringLiteral("DLG_REGLIST"));
    setWindowTitle(fromAnsi(GiroRegister::caption()));
    setProperty("helpKeyword", QByteArray("GIRO"));  // the page F1 opens
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    list_ = new QListWidget(this);
    // Widgets are named "c" plus their control number, so list 102 is found as "c102".
    list_->setObjectName(QStringLiteral("c%1").arg(GiroRegister::kList));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    const int charWidth = list_->fontMetrics().horizontalAdvance(QLatin1Char('n'));
    list_->setMinimumSize(charWidth * 36, list_->fontMetrics().height() * 16);
    top->addWidget(list_, 1);
    auto* side = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        const int ctl = kButtons[i];
        auto* b = new QPushButton(fromAnsi(GiroRegister::buttonText(ctl)), this);
        b->setObjectName(QStringLiteral("c%1").arg(ctl));
        // Push buttons in a QDialog are otherwise auto-default, and Enter could press one of them
        // instead of opening the current line.
        b->setAutoDefault(false);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, ctl] { press(ctl); });
        buttons_[i] = b;
        side->addWidget(b);
        // The stretch after the third button pushes the closing button down to the bottom edge.
        if (ctl == GiroRegister::kDelete) side->addStretch(1);
    }
    top->addLayout(side);
    lay->addLayout(top, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("c%1").arg(GiroRegister::kStatus));
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
    lay->addWidget(status_);

    list_->installEventFilter(this);
    // The viewport covers the inside of the list and gets the mouse events there, so it is watched
    // as well as the list itself.
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Rows changed by listChanged() are not the user's choice and must not reach the
        // presenter.
        if (!filling_) presenter_.select(row);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { presenter_.activate(list_->row(item)); });
    // Attached only when all widgets exist, since the callbacks write to list_ and status_. The
    // two calls below then show the presenter's present state.
    presenter_.attach(this);
    listChanged();
    statusChanged();
    list_->setFocus();
}

// Detaches first, so that the presenter keeps no pointer to a destroyed view.
GiroRegisterDialog::~GiroRegisterDialog() { presenter_.attach(nullptr); }

// Gives nullptr for a control number that is not in kButtons.
QPushButton* GiroRegisterDialog::button(int ctl) {
    for (int i = 0; i < 4; ++i)
        if (kButtons[i] == ctl) return buttons_[i];
    return nullptr;
}

// Closing is handled here without asking the presenter. After any other button the focus returns
// to the list, where Enter and Insert work.
void GiroRegisterDialog::press(int ctl) {
    if (ctl == GiroRegister::kClose) {
        accept();
        return;
    }
    presenter_.button(ctl);
    list_->setFocus();
}

void GiroRegisterDialog::listChanged() {
    // clear() and the refill move the current row, which would call select(), with -1 for
    // instance, before selected() is read below.
    filling_ = true;
    list_->clear();
    for (int i = 0; i < presenter_.lineCount(); ++i) list_->addItem(fromAnsi(presenter_.line(i)));
    // A negative selection sets no current row.
    if (presenter_.selected() >= 0) list_->setCurrentRow(presenter_.selected());
    filling_ = false;
}

void GiroRegisterDialog::statusChanged() { status_->setText(fromAnsi(presenter_.status())); }

bool GiroRegisterDialog::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Enter) {
        if (o == list_->viewport() || o == list_) presenter_.hover(GiroRegister::kList);
        // Hover is only reported; the event still goes on to the base class.
        for (int i = 0; i < 4; ++i)
            if (o == buttons_[i]) presenter_.hover(kButtons[i]);
    } else if (e->type() == QEvent::KeyPress && o == list_) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // currentRow() is -1 when no line is current, and is passed on as it is.
            presenter_.activate(list_->currentRow());
            return true;
        }
        // Masking out the keypad flag lets Insert on the numeric keypad count too, while
        // Shift+Insert and Ctrl+Insert pass through.
        if (k->key() == Qt::Key_Insert && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            press(GiroRegister::kInsert);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace tallux::qt
