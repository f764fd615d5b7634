/*
 * Keeps a form's fields as a list of descriptors over one byte buffer: binding a control reserves
 * its bytes at the end of the buffer and records the offset, and the typed getters and setters
 * find the field by control number and read or write there. The window puts its contents into that
 * buffer before ok(), which checks the fields in binding order, then asks validate(). A failure
 * puts its message in the status text and remembers the control, so that the focus change that
 * follows doesn't replace the message with help text.
 */
#include "ui/entry_screen.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "ui/picture.h"

namespace tallux {

Text ValidationText(int error, std::string_view reported) {
    switch (error) {
    case kErrRange: return Text("Värdet utanför giltiga gränsvärden"_ansi);
    case kErrNumber: return Text("Ogiltigt nummer"_ansi);
    case kErrRequired: return Text("Fältet måste anges"_ansi);
    case kErrDate: return Text("Ogiltigt datum"_ansi);
    case kErrTime: return Text("Ogiltig tidsangivelse"_ansi);
    case kErrBlank: return Text("Mellanslag ej tillåtna i fältet"_ansi);
    case kErrInput: return Text("Fel vid inmatning"_ansi);
    // checkField returns only the number, so ok() passes the text naming the actual character; the
    // comma text serves callers that report none.
    case kErrChar:
        return reported.empty() ? Text("Tecknet \",\" kan inte användas i fältet: det skiljer fälten i exportfilen"_ansi)
                                : Text(reported);
    case kErrDuplicate: return Text("Finns redan i registret. Måste vara unikt."_ansi);
    case kErrMissing: return Text("Finns inte i registret."_ansi);
    default: return Text(reported);
    }
}

// Both lists are overwritten, so a second call without beginsLine lifts the ban on a leading "*"
// or ";".
EntryField& ExchangeText(EntryField& f, bool beginsLine) {
    f.refusedChars = ",";
    f.refusedFirst = beginsLine ? "*;" : "";
    return f;
}

// The leading character is tested first: with both lists set, "*a,b" gets the message about the
// heading, not the one about the comma. An empty text passes.
Text RefusedCharText(const EntryField& f, std::string_view t) {
    if (!t.empty() && f.refusedFirst.find(t[0]) != Text::npos)
        return Text("Tecknet \"") + t[0] + Text("\" kan inte stå först i fältet: exportfilen läser det som "_ansi) +
               (t[0] == '*' ? "rubrik" : "kommentar");
    for (char c : t)
        if (f.refusedChars.find(c) != Text::npos)
            return Text("Tecknet \"") + c + Text("\" kan inte användas i fältet: det skiljer fälten i exportfilen"_ansi);
    return {};
}

EntryScreen::EntryScreen(std::string_view caption) : caption_(caption) {}

// Appends the field, or replaces the one already bound to its control. The reference returned is
// good only until the next new control is bound, because fields_ may then move; spans taken from
// transfer() can go stale in the same way.
EntryField& EntryScreen::add(EntryField f) {
    if (auto* old = mutableField(f.ctl)) {
        // Binding a control again keeps its place in the transfer buffer.
        if (old->size != f.size) throw std::invalid_argument("control bound twice with another width");
        // Everything but the offset comes from the new field, so flags, limits and refused
        // characters set on the old one must be set again.
        f.offset = old->offset;
        *old = std::move(f);
        return *old;
    }
    // An offset rather than a pointer, since the buffer may move as it grows. New bytes are zero,
    // which reads as an empty text or the number 0.
    f.offset = transfer_.size();
    transfer_.resize(transfer_.size() + f.size, 0);
    fields_.push_back(std::move(f));
    return fields_.back();
}

namespace {
// Limits stay at 0 to 0 here, so the number fields must set their own or checkField would refuse
// everything but 0.
EntryField makeField(int ctl, EntryFieldKind kind, std::size_t size, int capacity, std::string_view help) {
    EntryField f;
    f.ctl = ctl;
    f.kind = kind;
    f.size = size;
    f.capacity = capacity;
    f.help = Text(help);
    return f;
}
}  // namespace

EntryField& EntryScreen::addText(int ctl, int capacity, std::string_view help) {
    // The length is stored in one byte, hence at most 255 characters. A capacity of 20 takes 21
    // bytes.
    capacity = std::clamp(capacity, 0, 255);
    return add(makeField(ctl, EntryFieldKind::Text, static_cast<std::size_t>(capacity) + 1, capacity, help));
}

EntryField& EntryScreen::addNumber16(int ctl, std::string_view help, int32_t min, int32_t max) {
    // Six characters hold the longest value, "-32768"; the 32-bit field needs 11 for
    // "-2147483648".
    EntryField f = makeField(ctl, EntryFieldKind::Int16, 2, 6, help);
    // Limits beyond 16 bits are pulled in to what the two bytes can hold: a max of 40000 becomes
    // 32767.
    f.min = std::max<int32_t>(min, INT16_MIN);
    f.max = std::min<int32_t>(max, INT16_MAX);
    return add(std::move(f));
}

EntryField& EntryScreen::addNumber32(int ctl, std::string_view help, int32_t min, int32_t max) {
    EntryField f = makeField(ctl, EntryFieldKind::Int32, 4, 11, help);
    f.min = min;
    f.max = max;
    return add(std::move(f));
}

EntryField& EntryScreen::addPicture(int ctl, std::string_view picture, int capacity, std::string_view help) {
    capacity = std::clamp(capacity, 0, 255);
    EntryField f = makeField(ctl, EntryFieldKind::Picture, static_cast<std::size_t>(capacity) + 1, capacity, help);
    f.picture = Text(picture.substr(0, static_cast<std::size_t>(capacity)));
    return add(std::move(f));
}

EntryField& EntryScreen::addAmount(int ctl, std::string_view help) {
    return add(makeField(ctl, EntryFieldKind::Amount, 6, 12, help));
}

EntryField& EntryScreen::addFlag(int ctl, std::string_view help) {
    return add(makeField(ctl, EntryFieldKind::Flag, 2, 0, help));
}

EntryField& EntryScreen::addControl(int ctl, std::string_view help) {
    return add(makeField(ctl, EntryFieldKind::Control, 0, 0, help));
}

EntryField* EntryScreen::mutableField(int ctl) {
    for (auto& f : fields_)
        if (f.ctl == ctl) return &f;
    return nullptr;
}

const EntryField* EntryScreen::field(int ctl) const {
    for (auto& f : fields_)
        if (f.ctl == ctl) return &f;
    return nullptr;
}

// Call this after the control is bound. For an unknown control it adds an entry of width 0, and
// binding a field with data to that number later throws.
void EntryScreen::setHelp(int ctl, std::string_view help) {
    if (auto* f = mutableField(ctl)) f->help = Text(help);
    else addControl(ctl, help);
}

Text EntryScreen::helpText(int ctl) const {
    const auto* f = field(ctl);
    return f ? f->help : Text();
}

void EntryScreen::setEnabled(int ctl, bool enabled) {
    if (auto* f = mutableField(ctl)) f->enabled = enabled;
}

Text EntryScreen::text(int ctl) const {
    const auto* f = field(ctl);
    if (!f || (f->kind != EntryFieldKind::Text && f->kind != EntryFieldKind::Picture)) return {};
    // The window can write the buffer directly, so the length byte is held to the capacity to keep
    // the read inside this field.
    std::size_t len = std::min<std::size_t>(transfer_[f->offset], static_cast<std::size_t>(f->capacity));
    return Text(reinterpret_cast<const char*>(&transfer_[f->offset + 1]), len);
}

void EntryScreen::setText(int ctl, std::string_view ansi) {
    const auto* f = field(ctl);
    if (!f || (f->kind != EntryFieldKind::Text && f->kind != EntryFieldKind::Picture)) return;
    std::size_t len = std::min<std::size_t>(ansi.size(), static_cast<std::size_t>(f->capacity));
    // Clears the whole field first, so no tail of a longer earlier text remains behind the new
    // one.
    std::fill_n(&transfer_[f->offset], f->size, 0);
    transfer_[f->offset] = static_cast<uint8_t>(len);
    std::memcpy(&transfer_[f->offset + 1], ansi.data(), len);
}

int32_t EntryScreen::number(int ctl) const {
    const auto* f = field(ctl);
    if (!f) return 0;
    const uint8_t* p = &transfer_[f->offset];
    switch (f->kind) {
    case EntryFieldKind::Int16:
    case EntryFieldKind::Flag:
        // Low byte first; the cast to 16 bits restores the sign, so FE FF reads as -2.
        return static_cast<int16_t>(p[0] | (p[1] << 8));
    case EntryFieldKind::Int32:
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    default:
        return 0;
    }
}

// Only the low bytes are kept, without a range check: 70000 in a 16-bit field is stored as 4464.
// Limits are tested later, in checkField.
void EntryScreen::setNumber(int ctl, int32_t v) {
    const auto* f = field(ctl);
    if (!f) return;
    uint8_t* p = &transfer_[f->offset];
    auto u = static_cast<uint32_t>(v);
    switch (f->kind) {
    case EntryFieldKind::Int16:
    case EntryFieldKind::Flag:
        p[0] = static_cast<uint8_t>(u);
        p[1] = static_cast<uint8_t>(u >> 8);
        break;
    case EntryFieldKind::Int32:
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
        break;
    default:
        break;
    }
}

Money EntryScreen::amount(int ctl) const {
    const auto* f = field(ctl);
    if (!f || f->kind != EntryFieldKind::Amount) return Money{};
    return Money::FromReal48(&transfer_[f->offset]);
}

// The conversion writes straight into the field's 6 bytes, so any other kind of field is left
// untouched.
void EntryScreen::setAmount(int ctl, Money v) {
    const auto* f = field(ctl);
    if (!f || f->kind != EntryFieldKind::Amount) return;
    v.toReal48(&transfer_[f->offset]);
}

bool EntryScreen::flag(int ctl) const { return number(ctl) != 0; }
void EntryScreen::setFlag(int ctl, bool on) { setNumber(ctl, on ? 1 : 0); }

// Unknown and disabled controls pass, as do amounts, flags and plain controls.
int EntryScreen::checkField(int ctl) const {
    const auto* f = field(ctl);
    if (!f || !f->enabled) return 0;
    switch (f->kind) {
    case EntryFieldKind::Text: {
        Text t = text(ctl);
        // Tested before required, so a field with both rules reports kErrBlank for "  " and
        // kErrRequired only when it is empty.
        if (f->noBlanks && t.find(' ') != Text::npos) return kErrBlank;
        if (f->required && t.find_first_not_of(' ') == Text::npos) return kErrRequired;
        if (!RefusedCharText(*f, t).empty()) return kErrChar;
        return 0;
    }
    case EntryFieldKind::Picture:
        if (!RefusedCharText(*f, text(ctl)).empty()) return kErrChar;
        // The picture check's result is passed on as the validation number, with 0 meaning
        // accepted.
        return PictureCheck(f->picture, text(ctl), f->required);
    case EntryFieldKind::Int16:
    case EntryFieldKind::Int32: {
        int32_t v = number(ctl);
        return v < f->min || v > f->max ? kErrRange : 0;
    }
    default:
        return 0;
    }
}

void EntryScreen::showStatus(std::string_view ansi) {
    status_ = Text(ansi.substr(0, kStatusCapacity));
    if (view_) view_->statusChanged();
}

// A control without help text clears the status text.
void EntryScreen::focus(int ctl) {
    if (errorCtl_ != 0) {
        // The error text stays while the focus goes back to the field that
        // reported it; the next focus change shows help texts again.
        bool keep = errorCtl_ == ctl;
        // Cleared whichever control got the focus, so an error text outlasts one focus event at
        // most.
        errorCtl_ = 0;
        if (keep) return;
    }
    showStatus(helpText(ctl));
}

void EntryScreen::leave(int) {}
void EntryScreen::changed(int) {}

// A form that overrides this must pass the help button on to it, or help no longer opens.
void EntryScreen::button(int ctl) {
    if (ctl != kCtlHelp || !help_) return;
    if (!helpTopic_.empty())
        help_->showKeyword(helpFile_, helpTopic_);
    else
        help_->showContext(helpFile_, helpContext_);
}

void EntryScreen::spin(int, int) {}

void EntryScreen::refused(int ctl, int error, std::string_view reported) {
    if (view_) view_->beep();
    showStatus(ValidationText(error, reported));
    // Must be set before the focus moves to ctl, or focus() would put the help text over the
    // message.
    errorCtl_ = ctl;
}

bool EntryScreen::valuePick(int) { return false; }
bool EntryScreen::doubleClick(int) { return false; }

// Stops at the first field that fails, so validate() can rely on every enabled field having passed
// its own check.
OkResult EntryScreen::ok() {
    for (const auto& f : fields_) {
        if (int e = checkField(f.ctl)) {
            const Text reported = e == kErrChar ? RefusedCharText(f, text(f.ctl)) : Text();
            OkResult r{.close = false, .ctl = f.ctl, .error = e, .message = ValidationText(e, reported)};
            refused(f.ctl, e, reported);
            if (view_) view_->focusField(f.ctl);
            return r;
        }
    }
    OkResult r = validate();
    if (!r.close) {
        if (view_) view_->beep();
        // The error number is not turned into a text here, so validate() has to fill in the
        // message itself.
        showStatus(r.message);
        if (r.ctl) {
            // Same order as in refused(): remember the control first, then move the focus. With
            // ctl 0 the focus stays, and the next focus change may replace the message.
            errorCtl_ = r.ctl;
            if (view_) view_->focusField(r.ctl);
        }
    }
    return r;
}

// The pointer is kept but not owned, so the help window must outlive its use here. With null the
// help button does nothing.
void EntryScreen::setHelpWindow(Help* help, std::string_view helpFile, int context) {
    help_ = help;
    helpFile_ = Text(helpFile);
    helpContext_ = context;
}

// The setters don't notify the window, so call this after changing a field that is on display.
void EntryScreen::redraw(int ctl) {
    if (view_) view_->redrawField(ctl);
}

}  // namespace tallux
