/*
 * Keeps a list of pre-filled giro forms, one line per record key, and edits one record at a time
 * in an entry dialog. The list is built by walking the store when it opens, and is then changed
 * line by line as records are saved or deleted. Register and dialog share the store's current
 * record: the register loads it, the dialog fills its controls from it, and print or OK writes the
 * controls back. A copy taken before the dialog runs restores the record after a cancel or a
 * failed save.
 */
#include "giro/giro_register.h"

#include <algorithm>

#include "store/money.h"
#include "store/text.h"
#include "ui/messages.h"

namespace tallux {

// ------------------------------------------------------------ the form

GiroForm::GiroForm(char kind, std::function<int32_t(const Text& key)> exists, GiroPrint print)
    : EntryScreen(kind == 'P' ? "postgiro" : "bankgiro"), kind_(kind), exists_(std::move(exists)),
      print_(std::move(print)) {
    addText(kReference, 15, "ange ev. \"referens\"");
    // Message and sender are added as bare controls because their texts live in message_ and
    // sender_; fill(), storeInto() and validate() therefore handle them apart from the text
    // fields.
    addControl(kMessage, "\"meddelande\", ###= löpande nummer"_ansi);
    addText(kToAccount, 18, "\"\"till postgiro/personkonto nr\"");
    addText(kRecipient, 28, "\"betalningsmottagare\"");
    addText(kLittera, 2, "eventuell littera för att skilja på samma mottagare"_ansi);
    addControl(kSender, "\"avsändare\""_ansi);
    addText(kOwnAccount, 30, "\"eget kontonr\"");
    addAmount(kAmount, "ange ev. \"att betala\"");
    const std::string_view copiesHelp = "antal kopior för denna ifyllda blankett vid \"utskrift\""_ansi;
    addNumber16(kCopies, copiesHelp, 0, kMaxCopies);
    addControl(kPrint, "tryck för utskrift av denna blankett"_ansi);
    addControl(kCopiesSpin, copiesHelp);
    setNumber(kCopies, 1);
    setHelpTopic("GIRO");
}

std::string_view GiroForm::resourceName(char kind) {
    if (kind == 'B') return "DLG_GIROBG";
    if (kind == 'N') return "DLG_GIROBN";
    return "DLG_GIROPN";
}

// Only the columns and lines depend on the kind. The total is what the editor accepts, 1200
// characters, while storeInto() keeps just the first 1185.
GiroForm::EditorLimits GiroForm::messageLimits() const {
    if (kind_ == 'B') return {72, 10, kMessageMax};
    if (kind_ == 'N') return {72, 7, kMessageMax};
    return {35, 7, kMessageMax};
}

GiroForm::EditorLimits GiroForm::senderLimits() const {
    if (kind_ == 'P') return {30, 4, kSenderMax};
    return {36, 4, kSenderMax};
}

void GiroForm::fill(const GiroRec& g, int32_t self) {
    self_ = self;
    setText(kReference, g.Reference());
    message_ = g.Message();
    setText(kToAccount, g.ToAccount());
    setText(kRecipient, g.Recipient());
    setText(kLittera, g.Littera());
    sender_ = g.Sender();
    setText(kOwnAccount, g.OwnAccount());
    // An amount text that cannot be parsed is shown as zero, and storeInto() then writes zero back
    // as an empty text.
    const auto amount = ParseAmount(g.Amount());
    setAmount(kAmount, amount ? *amount : Money{});
    setNumber(kCopies, 1);
}

// Used both by the print button and after OK, so whatever is adjusted here applies equally to the
// printed and to the saved record.
void GiroForm::storeInto(GiroRec& g) const {
    g.setReference(text(kReference));
    g.setMessage(message_.substr(0, kStoredMessageMax));
    g.setToAccount(text(kToAccount));
    const Text recipient = text(kRecipient);
    g.setRecipient(recipient.empty() ? Text("XXX") : recipient);
    g.setLittera(text(kLittera));
    g.setSender(sender_.substr(0, kStoredSenderMax));
    g.setOwnAccount(text(kOwnAccount));
    const Money m = amount(kAmount);
    g.setAmount(m.isZero() ? Text() : AmountRight(m, 0));
}

Text GiroForm::key() const {
    // The payee as it will be stored, so that two empty payees collide here
    // rather than in the index.
    const Text recipient = text(kRecipient);
    // An empty payee with littera "A" gives "XXX_A". The substitute must be the same as in
    // storeInto(), or the key tested here would differ from the one saved.
    return GiroKey(recipient.empty() ? Text("XXX") : recipient, text(kLittera));
}

Text GiroForm::TrimLineBreak(std::string_view text) {
    Text t(text);
    // A CR LF pair goes as two characters and a lone LF as one, so "abc\r\n" and "abc\n" both
    // become "abc". Only one break is cut; a text ending in two keeps the first.
    if (t.size() >= 2 && t[t.size() - 2] == '\r') {
        t.resize(t.size() - 2);
    } else if (!t.empty() && t.back() == '\n') {
        t.pop_back();
    }
    return t;
}

OkResult GiroForm::validate() {
    // Trimmed before the key test, so the editors show the cut texts even when the dialog stays
    // open.
    message_ = TrimLineBreak(message_);
    sender_ = TrimLineBreak(sender_);
    redraw(kMessage);
    redraw(kSender);
    const Text k = key();
    const int32_t found = exists_ ? exists_(k) : 0;
    // A record edited under its own key finds itself and passes: record 7 finds 7. A new record
    // has self_ 0, so any hit stops it. Without an exists_ function nothing is tested.
    if (found > 0 && found != self_) {
        OkResult r;
        r.close = false;
        r.ctl = kRecipient;
        r.message = "Mottagare och littera finns redan registrerad. \"" + k + Text("\" Måste vara unik."_ansi);
        return r;
    }
    return {};
}

void GiroForm::button(int ctl) {
    if (ctl != kPrint) {
        EntryScreen::button(ctl);
        return;
    }
    // Prints what the controls hold now, without calling validate(). With a target set, the target
    // itself is overwritten, which GiroRegister::edit() undoes if the dialog is cancelled; the
    // local record serves a form that has none.
    GiroRec local{};
    GiroRec& g = target_ ? *target_ : local;
    storeInto(g);
    if (print_) print_(g, kind_, number(kCopies));
}

void GiroForm::spin(int ctl, int step) {
    if (ctl != kCopies && ctl != kCopiesSpin) return;
    // At 99 a step up is clamped back to 99, which equals the present number, so nothing is
    // redrawn.
    const int32_t n = std::clamp<int32_t>(number(kCopies) + step, 0, kMaxCopies);
    if (n == number(kCopies)) return;
    setNumber(kCopies, n);
    redraw(kCopies);
}

// ------------------------------------------------------------ the register

GiroRegister::GiroRegister(GiroStore& store, Ui& ui, GiroDialogs& dialogs, GiroPrint print)
    : store_(store), ui_(ui), dialogs_(dialogs), print_(std::move(print)) {}

std::string_view GiroRegister::buttonText(int ctl) {
    switch (ctl) {
    case kInsert: return "&Insert";
    case kChange: return "&Ändra"_ansi;
    case kDelete: return "&Radera";
    case kClose: return "OK";
    default: return {};
    }
}

bool GiroRegister::Open(char kind) {
    // On failure the list is left as it was, since fill() runs only with an open store.
    if (!store_.Open(kind)) {
        ShowAnsiMessage(ui_, style::kStatus, "fel med girofilerna");
        return false;
    }
    fill();
    return true;
}

void GiroRegister::Close() {
    store_.Close();
    lines_.clear();
    selected_ = -1;
}

void GiroRegister::fill() {
    lines_.clear();
    store_.Lookup(GiroStore::kReset, {});
    for (;;) {
        Text key;
        // The end is tested before the result: a false result short of the end means a record to
        // pass over, not the end of the walk.
        const bool live = store_.Lookup(GiroStore::kNext, {}, &key);
        if (store_.atEnd()) break;
        if (live) lines_.push_back(key);
    }
    selected_ = lines_.empty() ? -1 : 0;
    changed();
}

int GiroRegister::insertLine(const Text& key) {
    // The binary search needs lines_ sorted by Text's own order, so the store's walk has to
    // deliver the keys in that order too.
    const auto it = std::lower_bound(lines_.begin(), lines_.end(), key);
    const int at = static_cast<int>(it - lines_.begin());
    lines_.insert(it, key);
    return at;
}

void GiroRegister::select(int i) {
    // An index outside the list clears the selection, which activate() relies on before it edits.
    selected_ = i >= 0 && i < lineCount() ? i : -1;
}

void GiroRegister::setStatus(std::string_view ansi) {
    status_ = Text(ansi);
    if (view_) view_->statusChanged();
}

void GiroRegister::changed() {
    if (view_) view_->listChanged();
}

void GiroRegister::hover(int ctl) {
    switch (ctl) {
    case kClose: setStatus("Åter"_ansi); break;
    case kList: setStatus("Välj"_ansi); break;
    case kInsert: setStatus("Addera"); break;
    case kDelete: setStatus("Radera"); break;
    case kChange: setStatus("Ändra"_ansi); break;
    default: break;
    }
}

void GiroRegister::button(int ctl) {
    switch (ctl) {
    case kInsert: edit(true); break;
    case kChange: edit(false); break;
    case kDelete: remove(); break;
    default: break;
    }
}

void GiroRegister::activate(int line) {
    select(line);
    if (selected_ >= 0) edit(false);
}

void GiroRegister::edit(bool isNew) {
    if (!store_.isOpen()) return;
    Text oldKey;
    if (isNew) {
        if (store_.count() >= kMaxGiros) {
            setStatus("Maxantalet uppnått kan ej addera Giro!"_ansi);
            return;
        }
        // A new form starts from an empty record with number 0, so no stored record counts as its
        // own in the key test.
        store_.current = GiroRec{};
        store_.currentRecNo = 0;
    } else {
        if (selected_ < 0) {
            setStatus("Ingen vald");
            return;
        }
        // The list line is the key, at most 30 characters. It is kept because Save() needs to know
        // which key the record had before the edit.
        oldKey = line(selected_).substr(0, 34).substr(0, 30);
        if (!store_.Lookup(GiroStore::kFind, oldKey)) return;
    }
    // Taken before the dialog runs, because the print button may already have changed the current
    // record by the time the user cancels.
    const GiroRec backup = store_.current;
    GiroForm form(
        store_.kind(), [this](const Text& k) { return store_.Find(k); }, print_);
    form.fill(store_.current, isNew ? 0 : store_.currentRecNo);
    form.setTarget(&store_.current);
    // The record keeps its key while the dialog is open; its own key passes
    // the uniqueness test, and the key changes only when the record is
    // written.
    const bool ok = dialogs_.runGiroForm(form, isNew);
    if (!ok) {
        store_.current = backup;
        return;
    }
    form.storeInto(store_.current);
    // A failed save leaves the list alone; the lines are touched only once the store has accepted
    // the record.
    if (!store_.Save(isNew, oldKey)) {
        store_.current = backup;
        return;
    }
    // The key may have changed, so the old line is removed and the new one inserted at its sorted
    // place instead of being overwritten where it stood.
    if (!isNew) {
        const auto it = std::find(lines_.begin(), lines_.end(), oldKey);
        if (it != lines_.end()) lines_.erase(it);
    }
    selected_ = insertLine(GiroKey(store_.current));
    changed();
}

void GiroRegister::remove() {
    if (selected_ < 0) {
        setStatus("Ingen vald");
        return;
    }
    const Text key = line(selected_).substr(0, 30);
    // A form is gone for good once deleted: ask first, "Nej" the default.
    if (!AskBeforeDestroyingAnsi(ui_, Text("Girot \"") + key + Text("\" raderas. Är du säker"_ansi))) {
        setStatus("ej raderad");
        return;
    }
    if (store_.Delete(key, true)) {
        lines_.erase(lines_.begin() + selected_);
        // The selection stays on the same index and so moves to the following line. After the last
        // of three lines is deleted, index 2 becomes 1; after the only line, it becomes -1.
        if (selected_ >= lineCount()) selected_ = lineCount() - 1;
        setStatus("raderad");
    } else {
        setStatus("ej tom!");
    }
    changed();
}

}  // namespace tallux
