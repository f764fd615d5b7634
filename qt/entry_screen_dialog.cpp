/*
 * Moves values and events between the widgets of a modal form and its presenter, keyed by control
 * number. The constructor builds the frame and attaches the dialog as the presenter's view; the
 * fields of a derived dialog are picked up later by bind(), on the first show or on accept. From
 * then on a field is stored into the transfer buffer before the presenter hears that it changed or
 * lost the focus, and the presenter answers through redrawField, focusField and statusChanged. OK
 * runs the fields' own checks, then a full store, then the presenter's ok(), which decides whether
 * the window closes.
 */
#include "entry_screen_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace tallux::qt {
namespace {
// Takes the number out of an object name made of "c" and digits: "c201" gives 201. A name without
// the prefix, or with something else after it, gives 0, which the callers take as no control.
int controlNumber(const QObject* o) {
    QString n = o->objectName();
    if (!n.startsWith(QLatin1Char('c'))) return 0;
    bool ok = false;
    int v = n.mid(1).toInt(&ok);
    return ok ? v : 0;
}
}  // namespace

namespace {
// Not owned here. While it is null the constructor leaves the presenter without a help window.
Help* gFormHelp = nullptr;
}  // namespace

void EntryScreenDialog::SetFormHelp(Help* help) { gFormHelp = help; }

EntryScreenDialog::EntryScreenDialog(EntryScreen& presenter, QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
    setWindowTitle(fromAnsi(presenter.caption()));
    // The program's help window, for a form whose command gave it none.
    if (!presenter.hasHelpWindow() && gFormHelp) presenter.setHelpWindow(gFormHelp, "TALLUX.hlp", 0);
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("body"));
    lay->addWidget(body_, 1);
    auto* foot = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("c%1").arg(kCtlStatus));
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setWordWrap(true);
    status_->setMinimumWidth(320);
    status_->setMinimumHeight(status_->fontMetrics().height() * 2 + 6);
    foot->addWidget(status_, 1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    help_ = new QPushButton(QStringLiteral("Hjälp"), this);
    cancel_ = new QPushButton(QStringLiteral("Avbryt"), this);
    ok_->setObjectName(QStringLiteral("c%1").arg(kCtlOk));
    help_->setObjectName(QStringLiteral("c%1").arg(kCtlHelp));
    cancel_->setObjectName(QStringLiteral("c%1").arg(kCtlCancel));
    ok_->setDefault(true);
    for (auto* b : {ok_, help_, cancel_}) foot->addWidget(b);
    lay->addLayout(foot);
    connect(ok_, &QPushButton::clicked, this, &EntryScreenDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &EntryScreenDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] { presenter_.button(kCtlHelp); });
    // Attached last, so that the label and buttons exist before the presenter can call back into
    // this view.
    presenter_.attach(this);
}

EntryScreenDialog::~EntryScreenDialog() {
    // The fields go after this object; what they report on the way is not ours.
    for (auto* f : std::as_const(fields_)) QObject::disconnect(f->notifier(), nullptr, this, nullptr);
    // A button deleted earlier has turned its QPointer null, hence the test. The others lose the
    // filter so that their focus events no longer reach a half-destroyed dialog.
    for (const auto& b : std::as_const(buttons_))
        if (b) b->removeEventFilter(this);
    // Another view may have been attached since; just our own registration is cleared.
    if (presenter_.view() == this) presenter_.attach(nullptr);
}

QPushButton* EntryScreenDialog::addButton(int ctl, const QString& text) {
    auto* b = new QPushButton(text, body_);
    b->setObjectName(QStringLiteral("c%1").arg(ctl));
    // Push buttons in a QDialog are auto-default, so Enter would press the one with the focus.
    // With this off, Enter goes on to the default button, OK.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, ctl] {
        // The presenter may read any field when it handles the button, so the whole form is stored
        // first.
        storeAll();
        presenter_.button(ctl);
    });
    return b;
}

// Takes effect once; widgets added after that are not bound. EntryWidget is no QObject, so fields
// are found with dynamic_cast, and they are tried before the plain buttons.
void EntryScreenDialog::bind() {
    if (bound_) return;
    bound_ = true;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* f = dynamic_cast<EntryWidget*>(w)) {
            int ctl = f->ctl();
            // Control numbers must be unique in the dialog: a second field with the same number
            // would take the first one's place here and be the one stored and redrawn.
            fields_.insert(ctl, f);
            auto* n = f->notifier();
            connect(n, &FieldNotifier::focusIn, this, [this](int c) { presenter_.focus(c); });
            connect(n, &FieldNotifier::focusOut, this, [this](int c) {
                storeField(c);
                presenter_.leave(c);
            });
            connect(n, &FieldNotifier::changed, this, [this](int c) {
                storeField(c);
                presenter_.changed(c);
            });
            connect(n, &FieldNotifier::refused, this, [this, w](int c, int e, const QString& why) {
                presenter_.refused(c, e, toAnsi(why));
                // A character refused as it is typed is said where the user
                // looks, at the field, as well as on the help line.
                if (!why.isEmpty())
                    QToolTip::showText(w->mapToGlobal(QPoint(0, w->height())), why, w, QRect(), 5000);
            });
            // The typed text is stored before the pick, so the presenter starts from it, and the
            // field is reloaded from the buffer when the pick returns true. A double click works
            // the same way.
            connect(n, &FieldNotifier::pickRequested, this, [this](int c) {
                storeField(c);
                if (presenter_.valuePick(c)) redrawField(c);
            });
            connect(n, &FieldNotifier::doubleClicked, this, [this](int c) {
                storeField(c);
                if (presenter_.doubleClick(c)) redrawField(c);
            });
            connect(n, &FieldNotifier::stepped, this, [this](int c, int step) { presenter_.spin(c, step); });
            f->load(presenter_);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            int ctl = controlNumber(b);
            // Unnumbered buttons are left alone. OK, Hjälp and Avbryt carry numbers, so their
            // focus is reported too.
            if (ctl <= 0) continue;
            buttons_.insert(ctl, b);
            b->installEventFilter(this);
            if (b->isCheckable() && presenter_.field(ctl) && presenter_.field(ctl)->kind == EntryFieldKind::Flag) {
                // Set before toggled is connected, so that loading the flag is not reported back
                // as a change.
                b->setChecked(presenter_.flag(ctl));
                connect(b, &QAbstractButton::toggled, this, [this, ctl](bool on) {
                    presenter_.setFlag(ctl, on);
                    presenter_.changed(ctl);
                });
            }
        }
    }
}

EntryWidget* EntryScreenDialog::fieldWidget(int ctl) const { return fields_.value(ctl, nullptr); }

// Watches the numbered buttons, since fields report their focus through the notifier. The event is
// passed on, so the button still handles it.
bool EntryScreenDialog::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (int ctl = controlNumber(o)) presenter_.focus(ctl);
    } else if (e->type() == QEvent::FocusOut) {
        if (int ctl = controlNumber(o)) presenter_.leave(ctl);
    }
    return QDialog::eventFilter(o, e);
}

void EntryScreenDialog::showEvent(QShowEvent* e) {
    // Must come before the search for the first focus, which looks in fields_ and buttons_.
    bind();
    if (!arranged_) {
        arranged_ = true;
        // OK, Hjälp and Avbryt were made before the form's fields: Tab goes
        // through the fields first, and the form opens in its first field,
        // so a typed blank can never press OK on an empty form.
        QWidget* last = nullptr;
        // The focus chain is a ring, so the walk ends back at the dialog. If body_ has nothing
        // that Tab can reach, last stays null and the tab order is left alone.
        for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
            if (body_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) last = w;
        if (last) {
            setTabOrder(last, ok_);
            setTabOrder(ok_, help_);
            setTabOrder(help_, cancel_);
        }
        // A focus already set by the derived dialog is kept. Otherwise the first enabled control
        // that Tab can reach, in the presenter's order, gets it.
        if (!focusWidget()) {
            for (const auto& spec : presenter_.fields()) {
                QWidget* w = nullptr;
                if (auto* f = fields_.value(spec.ctl, nullptr)) w = f->widget();
                else if (auto b = buttons_.value(spec.ctl)) w = b;
                if (w && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
    }
    statusChanged();
    QDialog::showEvent(e);
}

void EntryScreenDialog::storeField(int ctl) {
    if (auto* f = fields_.value(ctl, nullptr)) f->store(presenter_);
}

// The hash gives no fixed order, so one field's store must not depend on another's.
void EntryScreenDialog::storeAll() {
    for (auto* f : std::as_const(fields_)) f->store(presenter_);
}

void EntryScreenDialog::redrawField(int ctl) {
    // setChecked emits toggled when the state differs, so for a flag the handler from bind()
    // writes the same value back and reports a change.
    if (auto* f = fields_.value(ctl, nullptr)) f->load(presenter_);
    else if (auto b = buttons_.value(ctl); b && b->isCheckable()) b->setChecked(presenter_.flag(ctl));
}

void EntryScreenDialog::statusChanged() { status_->setText(fromAnsi(presenter_.status())); }

void EntryScreenDialog::beep() { QApplication::beep(); }

void EntryScreenDialog::focusField(int ctl) {
    if (auto* f = fields_.value(ctl, nullptr)) f->widget()->setFocus(Qt::OtherFocusReason);
    else if (auto b = buttons_.value(ctl)) b->setFocus(Qt::OtherFocusReason);
}

void EntryScreenDialog::accept() {
    // If OK comes before the first show, fields_ would still be empty and nothing would be checked
    // or stored.
    bind();
    // What a field refuses in its own text comes first, in creation order.
    for (const auto& spec : presenter_.fields()) {
        auto* f = fields_.value(spec.ctl, nullptr);
        if (!f || !f->widget()->isEnabled()) continue;
        // The first refusal ends the attempt: its number goes to the presenter, the focus goes to
        // the field, and the window stays open without the full store.
        if (int err = f->check()) {
            presenter_.refused(spec.ctl, err);
            focusField(spec.ctl);
            return;
        }
    }
    storeAll();
    if (presenter_.ok().close) QDialog::accept();
}

}  // namespace tallux::qt
