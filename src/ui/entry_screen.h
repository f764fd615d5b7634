// The base of every register form (entry screen): the fields bound by control
// number to a transfer buffer, the help text shown in the status text 1001
// when a control gets the focus, the field validation messages, and the OK /
// help / Cancel buttons. A form's presenter derives from EntryScreen; the Qt
// dialog only copies widget contents to and from the transfer buffer and
// forwards the events by control number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/main_view.h"
#include "store/ansi.h"
#include "store/money.h"

namespace tallux {

// Controls every entry screen has.
inline constexpr int kCtlOk = 1;
inline constexpr int kCtlCancel = 2;
inline constexpr int kCtlHelp = 998;
inline constexpr int kCtlStatus = 1001;
inline constexpr std::size_t kStatusCapacity = 160;

// Field validation numbers a field reports when it refuses its input.
inline constexpr int kErrRange = 256;      // value outside its limits
inline constexpr int kErrNumber = 257;     // not a number
inline constexpr int kErrRequired = 258;   // the field must be filled in
inline constexpr int kErrDate = 259;       // not a date
inline constexpr int kErrTime = 260;       // not a time
inline constexpr int kErrBlank = 261;      // blanks are not allowed
inline constexpr int kErrInput = 262;      // the character is not taken here
inline constexpr int kErrChar = 263;       // a character the exchange files cannot carry
inline constexpr int kErrDuplicate = 306;  // already in the register
inline constexpr int kErrMissing = 307;    // not in the register

// The message for a validation number; a number without a text of its own
// shows the text the field reported with it.
Text ValidationText(int error, std::string_view reported = {});

enum class EntryFieldKind { Text, Int16, Int32, Picture, Amount, Flag, Control };

struct EntryField {
    int ctl = 0;
    EntryFieldKind kind = EntryFieldKind::Control;
    std::size_t offset = 0;    // in the transfer buffer
    std::size_t size = 0;      // bytes in the transfer buffer
    int capacity = 0;          // characters of a text or picture field
    Text picture;              // picture fields
    int32_t min = 0, max = 0;  // number fields
    bool required = false;     // must not be left empty
    bool noBlanks = false;     // refuses blanks
    bool enabled = true;       // a disabled field only shows its text
    Text help;                 // status text when it gets the focus (ANSI)
    // Characters the field refuses because the exchange files could not
    // carry them: anywhere, and as the first character of the text.
    Text refusedChars;
    Text refusedFirst;
};

// Marks a text field whose contents go into the exchange files: a comma would
// split it into two fields there, and a field that begins its line may not
// begin with "*" (a heading) or ";" (a comment).
EntryField& ExchangeText(EntryField& f, bool beginsLine = false);
// The message for a text the field does not take because of one of its
// characters (naming the character); empty when the field takes it.
Text RefusedCharText(const EntryField& f, std::string_view ansi);

// What closing with OK gave: close, or stay open with the message in the
// status text and the focus on the field ctl (0: wherever it is).
struct OkResult {
    bool close = true;
    int ctl = 0;
    int error = 0;
    Text message;
};

// What the form asks of its window.
class EntryScreenView {
public:
    virtual ~EntryScreenView() = default;
    virtual void redrawField(int ctl) = 0;  // the transfer buffer changed under it
    virtual void statusChanged() = 0;       // show status() in 1001
    virtual void beep() = 0;
    virtual void focusField(int ctl) = 0;
};

class EntryScreen {
public:
    explicit EntryScreen(std::string_view caption = {});
    virtual ~EntryScreen() = default;
    EntryScreen(const EntryScreen&) = delete;
    EntryScreen& operator=(const EntryScreen&) = delete;

    const Text& caption() const { return caption_; }

    // The controls in creation order; each field takes the next place in
    // the transfer buffer. Texts take a length byte and capacity bytes.
    EntryField& addText(int ctl, int capacity, std::string_view help = {});
    EntryField& addNumber16(int ctl, std::string_view help = {}, int32_t min = INT16_MIN, int32_t max = INT16_MAX);
    EntryField& addNumber32(int ctl, std::string_view help = {}, int32_t min = INT32_MIN, int32_t max = INT32_MAX);
    EntryField& addPicture(int ctl, std::string_view picture, int capacity, std::string_view help = {});
    // An amount takes the 6 bytes of the stored real, as in the record.
    EntryField& addAmount(int ctl, std::string_view help = {});
    EntryField& addFlag(int ctl, std::string_view help = {});
    // A control without transfer data (a button, a list): help text only.
    EntryField& addControl(int ctl, std::string_view help = {});

    const EntryField* field(int ctl) const;
    const std::vector<EntryField>& fields() const { return fields_; }
    void setHelp(int ctl, std::string_view help);
    Text helpText(int ctl) const;
    void setEnabled(int ctl, bool enabled);

    // The transfer buffer.
    std::span<uint8_t> transfer() { return transfer_; }
    std::span<const uint8_t> transfer() const { return transfer_; }
    Text text(int ctl) const;
    void setText(int ctl, std::string_view ansi);  // cut to the capacity
    int32_t number(int ctl) const;
    void setNumber(int ctl, int32_t v);  // kept to the field's width
    Money amount(int ctl) const;
    void setAmount(int ctl, Money v);
    bool flag(int ctl) const;
    void setFlag(int ctl, bool on);

    // Whether the field's transfer contents pass its own check: 0 or the
    // validation number.
    int checkField(int ctl) const;

    // Events from the window, by control number.
    virtual void focus(int ctl);    // a control received the focus
    virtual void leave(int ctl);    // a control lost the focus
    virtual void changed(int ctl);  // a field's contents were changed
    virtual void button(int ctl);   // a button was pressed (998: help)
    virtual void spin(int ctl, int step);
    // A field refused input: beep and show the validation message.
    virtual void refused(int ctl, int error, std::string_view reported = {});
    // Right click in a field; true when the field's text was replaced.
    virtual bool valuePick(int ctl);
    // Double click in a field; true when the field's text was replaced.
    virtual bool doubleClick(int ctl);

    // OK: every enabled field in creation order, then the form's own check.
    OkResult ok();

    const Text& status() const { return status_; }
    void showStatus(std::string_view ansi);

    // The help window for button 998.
    void setHelpWindow(Help* help, std::string_view helpFile, int context);
    bool hasHelpWindow() const { return help_ != nullptr; }
    // The key word of the form's own help page; when set, button 998 opens
    // the help file at it rather than at the context number.
    void setHelpTopic(std::string_view keyword) { helpTopic_ = Text(keyword); }
    const Text& helpTopic() const { return helpTopic_; }

    void attach(EntryScreenView* view) { view_ = view; }
    EntryScreenView* view() const { return view_; }
    void redraw(int ctl);

protected:
    // The form's own closing check after the fields passed theirs.
    virtual OkResult validate() { return {}; }

private:
    EntryField& add(EntryField f);
    EntryField* mutableField(int ctl);

    Text caption_;
    std::vector<EntryField> fields_;
    std::vector<uint8_t> transfer_;
    Text status_;
    int errorCtl_ = 0;  // an error shown for this control stays over its next focus
    EntryScreenView* view_ = nullptr;
    Help* help_ = nullptr;
    Text helpFile_;
    int helpContext_ = 0;
    Text helpTopic_;
};

}  // namespace tallux
