// The entry fields of the register forms: text, number and picture fields, the
// spin and shade controls and the multi-line editor. Every field carries its
// control number (object name "c" + number), draws on the yellow field brush
// with red text while it has the focus and blue text otherwise, and reports
// focus in, focus out, changes and refused input with its control number.
// Texts cross into the system as Windows-1252 ("ANSI") bytes.
#pragma once

#include <optional>

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "ui/entry_screen.h"

namespace tallux::qt {

QString fromAnsi(std::string_view ansi);
Text toAnsi(const QString& s);
// Whether Windows-1252 has the character.
bool isAnsiChar(QChar c);

// The colours of every entry field.
inline constexpr QRgb kFieldBrush = qRgb(255, 255, 0);
inline constexpr QRgb kFocusText = qRgb(255, 0, 0);
inline constexpr QRgb kOtherText = qRgb(0, 0, 255);
inline constexpr QRgb kShownText = qRgb(112, 112, 112);
void applyFieldColours(QWidget* w, bool focused);

// What every field reports to its dialog.
class FieldNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void focusIn(int ctl);
    void focusOut(int ctl);
    void changed(int ctl);
    void refused(int ctl, int error, const QString& reported = QString());
    void pickRequested(int ctl);
    void doubleClicked(int ctl);
    void stepped(int ctl, int step);
};

// A field bound by its control number to the transfer buffer.
class EntryWidget {
public:
    explicit EntryWidget(int ctl) : ctl_(ctl) {}
    virtual ~EntryWidget() = default;
    int ctl() const { return ctl_; }
    FieldNotifier* notifier() { return &notifier_; }
    virtual QWidget* widget() = 0;
    // transfer buffer -> widget and back
    virtual void load(const EntryScreen&) {}
    virtual void store(EntryScreen&) const {}
    // What the widget itself refuses in its present text (0: nothing).
    virtual int check() const { return 0; }

protected:
    // Whether a focus change should check the field: not for a window change
    // nor when the user is going to Cancel.
    static bool checksOnLeaving(Qt::FocusReason reason);
    // Sends focus in / focus out exactly once each, in turn.
    void notifyFocus(bool in);

private:
    int ctl_;
    bool hasFocus_ = false;
    FieldNotifier notifier_;
};

// A single-line field; the derived fields say which text they take.
class LineField : public QLineEdit, public EntryWidget {
public:
    LineField(int ctl, QWidget* parent);
    QWidget* widget() override { return this; }

protected:
    // Puts typed or pasted text in at the cursor, or refuses it.
    virtual void insertChecked(const QString& s);
    void refuse(int error);
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // Called when the focus leaves; false keeps the focus in the field.
    virtual bool leaving() { return true; }

private:
    bool refocusing_ = false;
};

// Text of fixed capacity ("sEntryField").
class TextField : public LineField {
public:
    TextField(int ctl, int capacity, QWidget* parent = nullptr);
    void load(const EntryScreen& s) override;
    void store(EntryScreen& s) const override;

protected:
    void insertChecked(const QString& s) override;

private:
    EntryField spec_;  // the characters it refuses, as the form bound it
};

// A 16-bit or 32-bit integer ("nEntryField").
class NumberField : public LineField {
public:
    NumberField(int ctl, int bits, int32_t min, int32_t max, QWidget* parent = nullptr);
    void load(const EntryScreen& s) override;
    void store(EntryScreen& s) const override;
    int check() const override;
    bool value(int32_t& v) const;

protected:
    void insertChecked(const QString& s) override;
    bool leaving() override;

private:
    int32_t min_, max_;
};

// An amount of money in kronor and öre, shown "150.00"; a comma is taken as
// the decimal point. Leaving the field shows the amount in that form.
class AmountField : public LineField {
public:
    explicit AmountField(int ctl, QWidget* parent = nullptr);
    void load(const EntryScreen& s) override;
    void store(EntryScreen& s) const override;
    int check() const override;
    // The amount typed; none when the text is not one.
    std::optional<Money> value() const;

protected:
    void insertChecked(const QString& s) override;
    bool leaving() override;
};

// A text against a picture ("pEntryField"): the separators are written by
// the field, each position takes only its own characters.
class PictureField : public LineField {
public:
    PictureField(int ctl, std::string_view picture, bool required = false, QWidget* parent = nullptr);
    void load(const EntryScreen& s) override;
    void store(EntryScreen& s) const override;
    int check() const override;
    void setAnsiText(std::string_view ansi);

protected:
    void insertChecked(const QString& s) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool leaving() override;

private:
    QString payload() const;  // the typed characters without separators
    void show(const QString& payload, int payloadCursor);
    int payloadIndex(int pos) const;
    Text picture_;
    bool required_;
};

// Steps a value up or down ("trqSpinControl"): arrow buttons or the arrow keys.
class SpinControl : public QWidget, public EntryWidget {
public:
    explicit SpinControl(int ctl, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// A shaded frame around a group of fields ("trqShadeControl").
class ShadeControl : public QGroupBox {
public:
    explicit ShadeControl(const QString& title = {}, QWidget* parent = nullptr);
};

// The multi-line editor ("trqEditor"): characters per line, number of lines
// and total length are set when the dialog opens; lines are kept with CR LF.
class EditorField : public QPlainTextEdit, public EntryWidget {
public:
    explicit EditorField(int ctl, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void setLimits(int charsPerLine, int lines, int total);
    Text ansiText() const;
    void setAnsiText(std::string_view ansi);
    void load(const EntryScreen& s) override;
    void store(EntryScreen& s) const override;
    // 0 when the text keeps the limits, otherwise the validation number.
    int limitCheck(const QString& text) const;

protected:
    // The message for a text the field refuses for a character, empty when
    // the text is taken.
    virtual QString refusal(const QString&) const { return {}; }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void edited();
    int perLine_ = 255, lines_ = 255, total_ = 4096;
    QString last_;
    bool reverting_ = false;
};

}  // namespace tallux::qt
