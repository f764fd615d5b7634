/*
 * Input widgets for an entry window, each known by a control number and reporting changes,
 * refusals and focus through its notifier. In the line fields, typing and pasting end in
 * insertChecked(), which works out the text as it would become and then takes it or refuses it
 * with an error code. What cannot be judged halfway is left to leaving(), and a field that fails
 * there takes the focus back. EditorField works the other way round: the edit happens first and is
 * undone to the last accepted text if it breaks a limit. load() and store() move values between
 * the widgets and an EntryScreen, converting between Unicode and ANSI text.
 */
#include "entry_fields.h"

#include "store/text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/picture.h"

namespace tallux::qt {

QString fromAnsi(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
Text toAnsi(const QString& s) { return utf8ToAnsi(s.toStdString()); }

// A character outside the basic plane, such as an emoji, arrives as two surrogate halves, and
// neither half has an ANSI value.
bool isAnsiChar(QChar c) {
    if (c.isSurrogate()) return false;
    return tallux::detail::unicodeTo1252(c.unicode()) >= 0;
}

// Active and Inactive get the same text colour, so the field does not change its look when its
// window goes to the background.
void applyFieldColours(QWidget* w, bool focused) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(kFieldBrush));
    p.setColor(QPalette::Active, QPalette::Text, QColor(focused ? kFocusText : kOtherText));
    p.setColor(QPalette::Inactive, QPalette::Text, QColor(focused ? kFocusText : kOtherText));
    // A field that only shows its text (a code in use, the sort key) is
    // greyed, so it is plain that it takes no input.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(kShownText));
    w->setPalette(p);
}

// Tells whether a loss of focus is a real move to another field. Opening a popup or switching to
// another window is not, so a half-typed value may stand meanwhile.
bool EntryWidget::checksOnLeaving(Qt::FocusReason reason) {
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::MouseFocusReason &&
        reason != Qt::ShortcutFocusReason && reason != Qt::OtherFocusReason)
        return false;
    // Qt has already made the new widget the focus widget when the old one gets its focus-out
    // event, so this is where the user is heading. Null means no widget took over, and the check
    // is then made.
    QWidget* to = QApplication::focusWidget();
    return !(to && to->objectName() == QStringLiteral("c2"));  // Cancel needs no valid fields
}

// Reports only real changes of state. When a field refuses to be left, focusOutEvent() returns
// before reporting the loss, and the focus-in that follows is dropped here, so listeners see
// neither.
void EntryWidget::notifyFocus(bool in) {
    if (in == hasFocus_) return;
    hasFocus_ = in;
    if (in) emit notifier_.focusIn(ctl_);
    else emit notifier_.focusOut(ctl_);
}

// ---- LineField

LineField::LineField(int ctl, QWidget* parent) : QLineEdit(parent), EntryWidget(ctl) {
    setObjectName(QStringLiteral("c%1").arg(ctl));
    setAcceptDrops(false);
    setDragEnabled(false);
    applyFieldColours(this, false);
    // textEdited comes from typing and insert() but not from setText(), so loading a field does
    // not report a change.
    connect(this, &QLineEdit::textEdited, notifier(), [this] { emit notifier()->changed(this->ctl()); });
}

void LineField::refuse(int error) {
    emit notifier()->refused(ctl(), error);
}

// The plain field takes anything; the derived fields put their own rules here.
void LineField::insertChecked(const QString& s) { insert(s); }

// Sends pasted and typed text through the same check. Other keys, such as cursor movement and
// shortcuts, are left to QLineEdit.
void LineField::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste)) {
        QString s = QApplication::clipboard()->text();
        // The pair is replaced first so that it gives one space; replacing the line feed alone
        // would leave the carriage return in the text.
        s.replace(QLatin1String("\r\n"), QLatin1String(" "));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!s.isEmpty()) insertChecked(s);
        return;
    }
    const QString t = e->text();
    // The emptiness test is needed because all_of is true for an empty string, which is what keys
    // without text deliver.
    bool printable = !t.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                     std::all_of(t.begin(), t.end(), [](QChar c) { return c.isPrint(); });
    if (printable) {
        insertChecked(t);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void LineField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // typing into a field reached by keyboard or program replaces its text
    // (not when the field took the focus back after refusing its text)
    if (!refocusing_ && e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason &&
        e->reason() != Qt::ActiveWindowFocusReason)
        selectAll();
    applyFieldColours(this, true);
    notifyFocus(true);
}

void LineField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // leaving() has already reported the error when it returns false, so nothing more is reported
    // here.
    if (checksOnLeaving(e->reason()) && !leaving()) {
        // the field keeps the focus; its error text stays in the status line
        int pos = cursorPosition();
        // The flag must cover the whole setFocus() call, since focusInEvent() runs inside it.
        // Without it the text would be selected and the next key would wipe out what the user is
        // to correct.
        refocusing_ = true;
        setFocus(Qt::OtherFocusReason);
        refocusing_ = false;
        setCursorPosition(pos);
        return;
    }
    applyFieldColours(this, false);
    notifyFocus(false);
}

// The right button asks for the field's pick list in place of the usual edit menu.
void LineField::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    emit notifier()->pickRequested(ctl());
}

void LineField::mouseDoubleClickEvent(QMouseEvent* e) {
    QLineEdit::mouseDoubleClickEvent(e);
    emit notifier()->doubleClicked(ctl());
}

// ---- TextField

TextField::TextField(int ctl, int capacity, QWidget* parent) : LineField(ctl, parent) {
    setMaxLength(std::clamp(capacity, 0, 255));
}

// One foreign character refuses the whole insertion, while text that is merely too long is cut to
// the room left. Only a full field with nothing selected refuses for length.
void TextField::insertChecked(const QString& s) {
    for (QChar c : s)
        if (!isAnsiChar(c)) {
            refuse(kErrInput);
            return;
        }
    // Selected characters count as free because they will be replaced: with a limit of 30, 28
    // characters present and 5 selected, the room is 7.
    int room = maxLength() - static_cast<int>(text().size()) + static_cast<int>(selectedText().size());
    if (room <= 0) {
        refuse(kErrInput);
        return;
    }
    // The text as it would be: a character the exchange files cannot carry
    // is refused as it is typed, with a message naming it.
    QString after = text();
    const int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    if (hasSelectedText()) after.remove(pos, static_cast<int>(selectedText().size()));
    after.insert(pos, s.left(room));
    const Text why = RefusedCharText(spec_, toAnsi(after));
    // Refused only if the present text passes the same test. A text that already held such a
    // character would otherwise block all typing, even at other places in it.
    if (!why.empty() && RefusedCharText(spec_, toAnsi(text())).empty()) {
        emit notifier()->refused(ctl(), kErrChar, fromAnsi(why));
        return;
    }
    insert(s.left(room));  // reports the change through textEdited
}

// The field's description is copied because insertChecked() needs it at each key. A control the
// screen does not have keeps its enabled state.
void TextField::load(const EntryScreen& s) {
    if (const EntryField* f = s.field(ctl())) spec_ = *f;
    setText(fromAnsi(s.text(ctl())));
    setEnabled(s.field(ctl()) ? s.field(ctl())->enabled : isEnabled());
}

void TextField::store(EntryScreen& s) const { s.setText(ctl(), toAnsi(text())); }

// ---- NumberField

NumberField::NumberField(int ctl, int bits, int32_t min, int32_t max, QWidget* parent)
    : LineField(ctl, parent), min_(min), max_(max) {
    // A 16-bit field narrows the caller's range to what int16_t holds. The lengths fit the longest
    // values with their sign: "-32768" has 6 characters and "-2147483648" has 11.
    if (bits == 16) {
        min_ = std::max<int32_t>(min_, INT16_MIN);
        max_ = std::min<int32_t>(max_, INT16_MAX);
    }
    setMaxLength(bits == 16 ? 6 : 11);
    setAlignment(Qt::AlignRight);
}

// Checks the form and length of the number but not its range, since a value is often out of range
// while being typed: with a minimum of 10, the "5" of "50" must pass. The range is left to
// leaving().
void NumberField::insertChecked(const QString& s) {
    QString after = text();
    int pos = cursorPosition();
    if (hasSelectedText()) {
        pos = selectionStart();
        after.remove(pos, static_cast<int>(selectedText().size()));
    }
    after.insert(pos, s);
    for (int i = 0; i < after.size(); ++i) {
        QChar c = after[i];
        // isDigit() also accepts the digits of other scripts, so the ASCII test is needed as well.
        bool ok = c.isDigit() && c.unicode() < 128;
        if (c == QLatin1Char('-') && i == 0 && min_ < 0) ok = true;
        if (!ok) {
            refuse(kErrNumber);
            return;
        }
    }
    if (after.size() > maxLength()) {
        refuse(kErrRange);
        return;
    }
    insert(s);  // reports the change through textEdited
}

// An empty field counts as 0 and succeeds even where the range excludes 0; check() is the one that
// reports that case. On failure v is left as it was.
bool NumberField::value(int32_t& v) const {
    QString t = text().trimmed();
    if (t.isEmpty()) {
        v = 0;
        return true;
    }
    bool ok = false;
    // Parsed in 64 bits so that eleven digits, such as 99999999999, can be compared with the
    // limits without overflowing.
    qlonglong n = t.toLongLong(&ok);
    if (!ok || n < min_ || n > max_) return false;
    v = static_cast<int32_t>(n);
    return true;
}

// Gives 0 when the content is acceptable. An empty field is judged as the number 0, so with a
// range of 1 to 12 it gives kErrRange. A lone minus sign gives kErrNumber.
int NumberField::check() const {
    QString t = text().trimmed();
    if (t.isEmpty()) return 0 < min_ || 0 > max_ ? kErrRange : 0;
    bool ok = false;
    qlonglong n = t.toLongLong(&ok);
    if (!ok) return kErrNumber;
    return n < min_ || n > max_ ? kErrRange : 0;
}

bool NumberField::leaving() {
    if (int e = check()) {
        refuse(e);
        return false;
    }
    return true;
}

void NumberField::load(const EntryScreen& s) { setText(QString::number(s.number(ctl()))); }

// A text that is not a valid number leaves the screen's earlier value in place; an empty one
// stores 0.
void NumberField::store(EntryScreen& s) const {
    int32_t v = 0;
    if (value(v)) s.setNumber(ctl(), v);
}

// ---- AmountField

AmountField::AmountField(int ctl, QWidget* parent) : LineField(ctl, parent) {
    // Room for the largest amount value() accepts: "999999999,99" has 12 characters.
    setMaxLength(12);
    setAlignment(Qt::AlignRight);
}

void AmountField::load(const EntryScreen& s) { setText(fromAnsi(s.amount(ctl()).text())); }

void AmountField::store(EntryScreen& s) const {
    if (std::optional<Money> v = value()) s.setAmount(ctl(), *v);
}

// An amount that is too large also gives kErrNumber, because value() does not tell the two
// failures apart.
int AmountField::check() const { return value() ? 0 : kErrNumber; }

std::optional<Money> AmountField::value() const {
    // Kronor below 10^9, never negative; öre after a comma or a point.
    std::optional<Money> v = ParseAmount(toAnsi(text().trimmed()), false);
    if (!v || *v >= Money::Kronor(1'000'000'000)) return std::nullopt;
    return v;
}

void AmountField::insertChecked(const QString& s) {
    QString after = text();
    int pos = cursorPosition();
    if (hasSelectedText()) {
        pos = selectionStart();
        after.remove(pos, static_cast<int>(selectedText().size()));
    }
    after.insert(pos, s);
    // One counter serves both rules: each separator adds 1 and any other non-digit sets it to 2,
    // so a result above 1 means refusal. "12,5" gives 1 and passes; "1,2.3" and "12a" both give 2.
    // How many decimals are allowed is not tested until value() parses the text.
    int points = 0;
    for (QChar c : after) {
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) ++points;
        else if (!(c.isDigit() && c.unicode() < 128)) points = 2;
    }
    if (points > 1) {
        refuse(kErrNumber);
        return;
    }
    if (after.size() > maxLength()) {
        refuse(kErrRange);
        return;
    }
    insert(s);
}

bool AmountField::leaving() {
    std::optional<Money> v = value();
    if (!v) {
        refuse(kErrNumber);
        return false;
    }
    // Rewrites the amount in the form Money gives it, whichever separator was typed. As this is
    // setText(), no change is reported.
    setText(fromAnsi(v->text()));
    return true;
}

// ---- PictureField

PictureField::PictureField(int ctl, std::string_view picture, bool required, QWidget* parent)
    : LineField(ctl, parent), picture_(picture), required_(required) {
    // The picture's length is the limit, so its separators count as well as the typed characters.
    setMaxLength(static_cast<int>(picture_.size()));
    // Date pictures show what to type; other pictures show nothing, their
    // mask letters mean nothing to the person typing.
    if (picture_ == "99-99-99!!")
        setPlaceholderText(QStringLiteral("ÅÅ-MM-DD"));
    else if (picture_ == "yyyy-mm-dd")
        setPlaceholderText(QStringLiteral("ÅÅÅÅ-MM-DD"));
}

// The typed characters without the picture's separators. Editing works on this string and show()
// puts the separators back: with "yyyy-mm-dd", the text "2024-05" gives "202405".
QString PictureField::payload() const {
    QString t = text(), out;
    for (int i = 0; i < t.size(); ++i)
        if (!PictureIsLiteral(picture_, static_cast<std::size_t>(i))) out += t[i];
    return out;
}

// Turns a cursor position in the shown text into an index in payload(): in "2024-05", position 5
// follows the separator and gives 4.
int PictureField::payloadIndex(int pos) const {
    int k = 0;
    for (int i = 0; i < pos && i < text().size(); ++i)
        if (!PictureIsLiteral(picture_, static_cast<std::size_t>(i))) ++k;
    return k;
}

// Lays the payload out over the picture and puts the cursor after its payCursor-th character, past
// any separators there. With "yyyy-mm-dd", the payload "2024" and payCursor 4, the text becomes
// "2024-" and the cursor moves from 4 to 5. An empty payload clears the field. Callers report the
// change themselves, because setText() does not trigger textEdited.
void PictureField::show(const QString& pay, int payCursor) {
    QString out;
    int k = 0, cursor = 0;
    for (std::size_t i = 0; i < picture_.size() && k < pay.size(); ++i) {
        if (PictureIsLiteral(picture_, i)) {
            out += QLatin1Char(picture_[i]);
            continue;
        }
        out += pay[k++];
        if (k == payCursor) cursor = static_cast<int>(out.size());
    }
    // the separator after the last typed character is written at once
    if (!pay.isEmpty())
        for (auto i = static_cast<std::size_t>(out.size()); i < picture_.size() && PictureIsLiteral(picture_, i); ++i)
            out += QLatin1Char(picture_[i]);
    while (cursor > 0 && cursor < out.size() && PictureIsLiteral(picture_, static_cast<std::size_t>(cursor))) ++cursor;
    setText(out);
    setCursorPosition(cursor);
}

// Works on a copy of the payload and shows it only when each character has passed, so a refusal
// leaves both text and selection as they were.
void PictureField::insertChecked(const QString& s) {
    QString pay = payload();
    int at = payloadIndex(cursorPosition());
    const bool replacing = hasSelectedText();
    if (replacing) {
        int a = payloadIndex(selectionStart());
        int b = payloadIndex(selectionStart() + static_cast<int>(selectedText().size()));
        pay.remove(a, b - a);
        at = a;
    }
    // Position of each payload character in the picture.
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < picture_.size(); ++i)
        if (!PictureIsLiteral(picture_, i)) places.push_back(i);
    QString add;
    for (QChar c : s) {
        // a separator typed before a digit position is the one the field writes
        auto k = static_cast<std::size_t>(at + add.size());
        // A '!' place can hold the separator as a character of its own, so there it is kept
        // instead of skipped.
        bool nextFree = k < places.size() && picture_[places[k]] == '!';
        if (!nextFree && !c.isLetterOrNumber() &&
            picture_.find(static_cast<char>(c.toLatin1())) != Text::npos && c.unicode() < 128 &&
            PictureIsLiteral(picture_, picture_.find(static_cast<char>(c.toLatin1()))))
            continue;
        if (!isAnsiChar(c)) {
            refuse(kErrInput);
            return;
        }
        add += c;
    }
    // Only separators were typed. The field stays as it is, even if a selection was to be
    // replaced.
    if (add.isEmpty()) return;
    // A picture is typed over, position by position, as on a form: the
    // characters under the cursor are replaced, not pushed to the right.
    if (!replacing) pay.remove(at, std::min(static_cast<int>(add.size()), static_cast<int>(pay.size()) - at));
    pay.insert(at, add);
    // Must come before the loop below, which uses k as an index into places.
    if (static_cast<std::size_t>(pay.size()) > places.size()) {
        refuse(kErrInput);
        return;
    }
    Text ansi = toAnsi(pay);
    // The whole payload is checked, not just the new part: replacing a selection with fewer or
    // more characters moves the rest to places with other rules. The character is converted to its
    // stored form only after it has passed.
    for (std::size_t k = 0; k < ansi.size(); ++k) {
        if (int e = PictureCharCheck(picture_, places[k], static_cast<unsigned char>(ansi[k]))) {
            refuse(e);
            return;
        }
        ansi[k] = static_cast<char>(PictureStoredChar(picture_, places[k], static_cast<unsigned char>(ansi[k])));
    }
    show(fromAnsi(ansi), at + static_cast<int>(add.size()));
    emit notifier()->changed(ctl());
}

// Deletes in the payload, so a separator is never removed by itself. In "2024-" with the cursor at
// the end, Backspace turns to index 4, removes the last 4 and leaves "202".
void PictureField::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        QString pay = payload();
        int a, b;
        if (hasSelectedText()) {
            a = payloadIndex(selectionStart());
            b = payloadIndex(selectionStart() + static_cast<int>(selectedText().size()));
        } else if (e->key() == Qt::Key_Backspace) {
            b = payloadIndex(cursorPosition());
            a = std::max(0, b - 1);
        } else {
            a = payloadIndex(cursorPosition());
            b = std::min(static_cast<int>(pay.size()), a + 1);
        }
        // Nothing lies on that side of the cursor. The key is still used up and does not reach
        // QLineEdit, which knows nothing of the picture.
        if (a == b) return;
        pay.remove(a, b - a);
        // the characters that move keep their positions' rules
        Text ansi = toAnsi(pay);
        std::size_t k = 0;
        for (std::size_t i = 0; i < picture_.size() && k < ansi.size(); ++i) {
            if (PictureIsLiteral(picture_, i)) continue;
            if (PictureCharCheck(picture_, i, static_cast<unsigned char>(ansi[k++]))) {
                refuse(kErrInput);
                return;
            }
        }
        show(pay, a);
        emit notifier()->changed(ctl());
        return;
    }
    LineField::keyPressEvent(e);
}

int PictureField::check() const { return PictureCheck(picture_, toAnsi(text()), required_); }

bool PictureField::leaving() {
    if (int e = check()) {
        refuse(e);
        return false;
    }
    return true;
}

void PictureField::setAnsiText(std::string_view ansi) {
    setText(fromAnsi(PictureFormat(picture_, ansi)));
}

// A picture given by the screen replaces the constructor's. It has to be in place, with its
// length, before the text is set, because the text is formatted by it and QLineEdit cuts text at
// its maximum length.
void PictureField::load(const EntryScreen& s) {
    if (const auto* f = s.field(ctl()); f && !f->picture.empty()) {
        picture_ = f->picture;
        required_ = f->required;
        setMaxLength(static_cast<int>(picture_.size()));
    }
    setAnsiText(s.text(ctl()));
}

void PictureField::store(EntryScreen& s) const { s.setText(ctl(), toAnsi(text())); }

// ---- SpinControl

SpinControl::SpinControl(int ctl, QWidget* parent) : QWidget(parent), EntryWidget(ctl) {
    setObjectName(QStringLiteral("c%1").arg(ctl));
    setFocusPolicy(Qt::StrongFocus);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setObjectName(QStringLiteral("up"));
    down->setObjectName(QStringLiteral("down"));
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (auto* b : {up, down}) {
        // The arrows take no focus, so the keyboard stays with the control or field that has it.
        // Holding one down repeats the step.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedSize(18, 11);
        lay->addWidget(b);
    }
    connect(up, &QToolButton::clicked, notifier(), [this] { emit notifier()->stepped(this->ctl(), 1); });
    connect(down, &QToolButton::clicked, notifier(), [this] { emit notifier()->stepped(this->ctl(), -1); });
}

void SpinControl::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Plus) emit notifier()->stepped(ctl(), 1);
    else if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Minus) emit notifier()->stepped(ctl(), -1);
    else QWidget::keyPressEvent(e);
}

void SpinControl::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    notifyFocus(true);
}

void SpinControl::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    notifyFocus(false);
}

// ---- ShadeControl

ShadeControl::ShadeControl(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    setFlat(false);
}

// ---- EditorField

EditorField::EditorField(int ctl, QWidget* parent) : QPlainTextEdit(parent), EntryWidget(ctl) {
    setObjectName(QStringLiteral("c%1").arg(ctl));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAcceptDrops(false);
    applyFieldColours(this, false);
    // Unlike textEdited, textChanged also fires when the program changes the text. The class
    // therefore raises reverting_ around its own changes, and edited() returns at once while it is
    // set.
    connect(this, &QPlainTextEdit::textChanged, notifier(), [this] { edited(); });
}

// The lower bounds keep at least one line of one character. Text already in the field is not
// checked again.
void EditorField::setLimits(int charsPerLine, int lines, int total) {
    perLine_ = std::max(charsPerLine, 1);
    lines_ = std::max(lines, 1);
    total_ = std::max(total, 0);
}

// Gives 0 when the text fits. Splitting yields one row even for an empty text, so that counts as 0
// characters; "ab\ncd" has 5 characters and counts as 6.
int EditorField::limitCheck(const QString& t) const {
    for (QChar c : t)
        if (c != QLatin1Char('\n') && !isAnsiChar(c)) return kErrInput;
    const auto rows = t.split(QLatin1Char('\n'));
    if (rows.size() > lines_) return kErrInput;
    for (const auto& r : rows)
        if (r.size() > perLine_) return kErrInput;
    // lines are kept with CR LF, so each line break takes two characters
    if (t.size() + rows.size() - 1 > total_) return kErrInput;
    return 0;
}

void EditorField::edited() {
    if (reverting_) return;
    QString now = toPlainText();
    // A line break that leaves too many lines pushes the empty lines at the
    // end down and off: with all lines shown, Return goes to the next line.
    if (now.count(QLatin1Char('\n')) >= lines_ && now.size() > last_.size()) {
        int drop = 0;
        while (now.count(QLatin1Char('\n')) - drop >= lines_ && now.endsWith(QLatin1Char('\n')) &&
               textCursor().position() < now.size() - drop)
            ++drop;
        if (drop > 0) {
            reverting_ = true;
            QTextCursor c(document());
            c.movePosition(QTextCursor::End);
            c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, drop);
            c.removeSelectedText();
            reverting_ = false;
            now = toPlainText();
        }
    }
    // A text that already held such a character (old data) stays editable;
    // OK names it.
    const QString why = refusal(last_).isEmpty() ? refusal(now) : QString();
    // A refused character takes precedence over the limits, because its message names the
    // character.
    if (int e = why.isEmpty() ? limitCheck(now) : kErrChar) {
        reverting_ = true;
        // The cursor goes back to where it was before the refused input, not
        // on to the next line (a character refused at a full line's end
        // would otherwise seem to wrap there).
        const int inserted = std::max(0, static_cast<int>(now.size() - last_.size()));
        // Worked out before setPlainText(), which sends the cursor to the start. With 10
        // characters before, 11 now and the cursor at 5, it returns to 4. After a deletion
        // inserted is 0 and the cursor stays.
        int pos = std::clamp(textCursor().position() - inserted, 0, static_cast<int>(last_.size()));
        setPlainText(last_);
        QTextCursor c = textCursor();
        c.setPosition(std::min(pos, static_cast<int>(last_.size())));
        setTextCursor(c);
        reverting_ = false;
        emit notifier()->refused(ctl(), e, why);
        return;
    }
    // Moves on only with accepted text, so last_ is the state the next refusal returns to.
    last_ = now;
    emit notifier()->changed(ctl());
}

Text EditorField::ansiText() const {
    QString t = toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return toAnsi(t);
}

// Loads without checking or reporting a change. last_ is read back from the widget, not taken from
// t, so that edited() later compares texts in the same form.
void EditorField::setAnsiText(std::string_view ansi) {
    QString t = fromAnsi(ansi);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    reverting_ = true;
    setPlainText(t);
    reverting_ = false;
    last_ = toPlainText();
}

// Acts only on a field of kind Text, and store() has the same condition, so a control of another
// kind is neither filled nor overwritten.
void EditorField::load(const EntryScreen& s) {
    if (s.field(ctl()) && s.field(ctl())->kind == EntryFieldKind::Text) setAnsiText(s.text(ctl()));
}

void EditorField::store(EntryScreen& s) const {
    if (s.field(ctl()) && s.field(ctl())->kind == EntryFieldKind::Text) s.setText(ctl(), ansiText());
}

void EditorField::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    applyFieldColours(this, true);
    notifyFocus(true);
}

// There is no check on leaving here: edited() has already judged each change, and the focus is let
// go.
void EditorField::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    applyFieldColours(this, false);
    notifyFocus(false);
}

void EditorField::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    emit notifier()->pickRequested(ctl());
}

}  // namespace tallux::qt
