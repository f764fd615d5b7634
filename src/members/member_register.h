// members/: the member register and member form, filter, sort dialog, member
// pick, the club register with its address and giro text dialogs.
//
// The member register list DLG_REGLIST "medlemmar" (Register ▸ Medlemmar):
// every member of the club as a line "Efternamn Förnamn" + TAB + class in
// alphabetical order, and the buttons that add, change and delete a member
// through the member form.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "members/member_form.h"
#include "store/ansi.h"

namespace tallux {

class Session;
class MemberStore;
class Ui;

// Where the member form is shown: the desktop runs it as a modal window, the
// tests with a script. True when the form was closed with OK.
class MemberDialogs {
public:
    virtual ~MemberDialogs() = default;
    virtual bool runMemberForm(MemberForm& form) = 0;
};

// What the list asks of its window.
class MemberRegisterView {
public:
    virtual ~MemberRegisterView() = default;
    virtual void listChanged() = 0;    // lines or selection changed
    virtual void statusChanged() = 0;  // show status() in 1001
};

// A member's line in the list (ANSI).
Text MemberListLine(const MedlRec& m);

class MemberRegister {
public:
    enum Control : int {
        kClose = 1,
        kFrame = 101,
        kList = 102,
        kInsert = 103,
        kDelete = 104,
        kChange = 105,
        kStatus = 1001,
    };

    MemberRegister(Session& session, MemberStore& members, Ui& ui, MemberDialogs& dialogs,
                   MemberFormServices services = {});

    static std::string_view caption() { return "medlemmar"; }
    static std::string_view frameText() { return "registerlista"; }
    // Button texts with their & mnemonics (ANSI).
    static std::string_view buttonText(int ctl);

    // Reads every live member into the list, with the progress window.
    void Fill();

    int lineCount() const { return static_cast<int>(lines_.size()); }
    const Text& line(int i) const { return lines_.at(static_cast<std::size_t>(i)).text; }
    int32_t recordNumber(int i) const;  // 0 outside the list
    int selected() const { return selected_; }
    void select(int i);

    // The pointer is over a control: its status text.
    void hover(int ctl);
    // A button: 103 add, 105 change, 104 delete.
    void button(int ctl);
    // A double click on a line or Enter in the list: change it.
    void activate(int line);

    const Text& status() const { return status_; }
    void attach(MemberRegisterView* view) { view_ = view; }

private:
    struct Line {
        Text text;
        Text order;  // the text in Swedish alphabetical order
        int32_t recNo;
    };
    int insertLine(const MedlRec& m, int32_t recNo);  // returns its position
    void removeLine(int i);
    void setStatus(std::string_view ansi);
    void changed();
    void insertMember();
    void changeMember();
    void deleteMember();
    void editStep(bool isNew, int32_t recNo);

    Session& session_;
    MemberStore& members_;
    Ui& ui_;
    MemberDialogs& dialogs_;
    MemberFormServices services_;
    std::vector<Line> lines_;
    int selected_ = -1;
    Text status_;
    MemberRegisterView* view_ = nullptr;
};

}  // namespace tallux
