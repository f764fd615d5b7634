// giro/: the giro register (Register ▸ Giroblanketter): the pre-filled
// payment forms of the club's giro kind, listed by payee and littera in the
// register list DLG_REGLIST "giroregister", and edited in the form dialog of
// the kind: DLG_GIROPN (postgiro), DLG_GIROBG (bankgiro) or DLG_GIROBN (the
// new bankgiro form).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "store/girorec.h"
#include "ui/entry_screen.h"
#include "workspace/giro_store.h"

namespace tallux {

class Ui;

// Prints a giro record on forms of the kind, copies times.
using GiroPrint = std::function<void(const GiroRec& giro, char kind, int copies)>;

// The entry dialog of one giro form.
class GiroForm : public EntryScreen {
public:
    enum Control : int {
        kMessage = 101,
        kToAccount = 102,
        kRecipient = 103,
        kSender = 104,
        kOwnAccount = 105,
        kAmount = 106,
        kPrint = 107,
        kCopies = 108,
        kReference = 110,
        kLittera = 111,
        // The spin buttons beside the copies field.
        kCopiesSpin = 1108,
    };
    static constexpr int kMaxCopies = 99;
    struct EditorLimits {
        int columns, lines, total;
    };
    static constexpr int kMessageMax = 1200, kSenderMax = 320;
    static constexpr int kStoredMessageMax = 1185, kStoredSenderMax = 316;

    // exists: the record number of a key in the file, 0 when it is not there.
    GiroForm(char kind, std::function<int32_t(const Text& key)> exists, GiroPrint print = {});

    char kind() const { return kind_; }
    static std::string_view resourceName(char kind);  // "DLG_GIROPN", ...
    EditorLimits messageLimits() const;
    EditorLimits senderLimits() const;

    // Fills the controls from a record; copies 1. self: the record's number
    // (0 for a new record), which passes the uniqueness test.
    void fill(const GiroRec& g, int32_t self);
    // The controls into the record: texts cut to their fields, "XXX" for an
    // empty payee, the amount as text ('150.00', empty for 0).
    void storeInto(GiroRec& g) const;
    // The record the print button prints into (the register's current one).
    void setTarget(GiroRec* g) { target_ = g; }

    const Text& messageText() const { return message_; }
    void setMessageText(std::string_view ansi) { message_ = Text(ansi.substr(0, kMessageMax)); }
    const Text& senderText() const { return sender_; }
    void setSenderText(std::string_view ansi) { sender_ = Text(ansi.substr(0, kSenderMax)); }
    // The key the controls give: payee, "_" and littera when there is one,
    // cut to 30.
    Text key() const;

    void button(int ctl) override;
    // The copies field steps one up or down, within 0 to 99.
    void spin(int ctl, int step) override;

    // Cuts one trailing line break off an editor text.
    static Text TrimLineBreak(std::string_view text);

protected:
    OkResult validate() override;

private:
    char kind_;
    std::function<int32_t(const Text&)> exists_;
    GiroPrint print_;
    GiroRec* target_ = nullptr;
    Text message_, sender_;
    int32_t self_ = 0;
};

// Where the form dialog is shown.
class GiroDialogs {
public:
    virtual ~GiroDialogs() = default;
    // Runs the form modally; true when it was closed with OK.
    virtual bool runGiroForm(GiroForm& form, bool isNew) = 0;
};

class GiroRegisterView {
public:
    virtual ~GiroRegisterView() = default;
    virtual void listChanged() = 0;
    virtual void statusChanged() = 0;
};

class GiroRegister {
public:
    enum Control : int { kClose = 1, kList = 102, kInsert = 103, kDelete = 104, kChange = 105, kStatus = 1001 };

    GiroRegister(GiroStore& store, Ui& ui, GiroDialogs& dialogs, GiroPrint print = {});

    static std::string_view caption() { return "giroregister"; }
    static std::string_view buttonText(int ctl);

    // Opens the file of the kind and fills the list; "fel med girofilerna"
    // on the message line when the file can neither be opened nor created.
    bool Open(char kind);
    // The window closed: the file is closed.
    void Close();

    int lineCount() const { return static_cast<int>(lines_.size()); }
    const Text& line(int i) const { return lines_.at(static_cast<std::size_t>(i)); }
    int selected() const { return selected_; }
    void select(int i);

    void hover(int ctl);
    void button(int ctl);
    void activate(int line);

    const Text& status() const { return status_; }
    void attach(GiroRegisterView* view) { view_ = view; }
    GiroStore& store() { return store_; }

private:
    void fill();
    void edit(bool isNew);
    void remove();
    int insertLine(const Text& key);
    void setStatus(std::string_view ansi);
    void changed();

    GiroStore& store_;
    Ui& ui_;
    GiroDialogs& dialogs_;
    GiroPrint print_;
    std::vector<Text> lines_;
    int selected_ = -1;
    Text status_;
    GiroRegisterView* view_ = nullptr;
};

}  // namespace tallux
