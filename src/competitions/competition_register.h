// competitions/: the competition register and form, entry and team tables,
// counters and club statistics of the year, the competition pick.
//
// The competition register window (command 320 "&Tävlingar"): the year's
// competitions in date order, and adding, changing and deleting them
// through the competition dialog. While the dialog runs, copies of the
// competition, its team record and the club's statistics of the year are
// kept, and Cancel puts them all back.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class Session;
class CompetitionStore;
class MemberStore;
class CompetitionForm;
class EntryDialogs;
class PickPort;
class AddressPort;

// How the platform shows the competition dialog: true when closed with OK.
class CompetitionDialogs {
public:
    virtual ~CompetitionDialogs() = default;
    virtual bool runCompetitionForm(CompetitionForm& form) = 0;
};

// What the register asks of its window.
class CompetitionRegisterView {
public:
    virtual ~CompetitionRegisterView() = default;
    virtual void listChanged() = 0;
    virtual void helpLineChanged() = 0;
};

class CompetitionRegister {
public:
    static constexpr int kList = 101;
    static constexpr int kInsert = 102;
    static constexpr int kChange = 103;
    static constexpr int kDelete = 104;
    static constexpr int kHelpLine = 1001;
    static constexpr int kLineWidth = 42;

    CompetitionRegister(Session& session, CompetitionStore& comps, MemberStore& members, CompetitionDialogs& dialogs,
                        EntryDialogs* entries = nullptr, PickPort* picks = nullptr, AddressPort* addresses = nullptr);

    // Fills the list from the competition file.
    void open();

    const std::vector<Text>& lines() const { return lines_; }
    int selected() const { return selected_; }
    void select(int index);
    // The key of a list line: its first 10 characters without trailing blanks.
    static Text lineKey(std::string_view line);
    // The list line of the current competition.
    Text currentLine() const;

    const Text& helpLine() const { return help_; }
    void focus(int ctl);

    void insert() { edit(true); }
    void change() { edit(false); }
    void remove();
    // Button or list event by control number (Enter and double-click are 103).
    void button(int ctl);

    void attach(CompetitionRegisterView* view) { view_ = view; }

private:
    void edit(bool add);
    void setHelp(std::string_view ansi);
    void addLine(const Text& line);
    void changedList();

    Session& s_;
    CompetitionStore& comps_;
    MemberStore& members_;
    CompetitionDialogs& dialogs_;
    EntryDialogs* entries_;
    PickPort* picks_;
    AddressPort* addresses_;
    std::vector<Text> lines_;
    int selected_ = -1;
    Text help_;
    CompetitionRegisterView* view_ = nullptr;
};

}  // namespace tallux
