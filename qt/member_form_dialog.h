// The member form DLG_INPUTM "medlem" on the desktop, the value pick "Välj"
// it opens on a right click, and the window that runs the member form for
// the member register list.
#pragma once

#include <QDialog>

#include <functional>

#include "competitions/picks.h"
#include "entry_screen_dialog.h"
#include "members/member_form.h"
#include "members/member_register.h"

class QListWidget;

namespace tallux::qt {

class MemberFormDialog : public EntryScreenDialog {
public:
    explicit MemberFormDialog(MemberForm& form, QWidget* parent = nullptr);
    MemberForm& form() { return form_; }

private:
    MemberForm& form_;
};

// DLG_COPYPICK "Välj": the candidate values in list 101; OK or a double click
// takes the selected one.
class ValuePickDialog : public QDialog {
public:
    ValuePickDialog(ValuePick& pick, QWidget* parent = nullptr);
    QListWidget* list() { return list_; }
    void accept() override;

private:
    ValuePick& pick_;
    QListWidget* list_;
};

// The member form's pick port: the value pick. The form asks for no other
// pick dialog.
class MemberFormPicks : public PickPort {
public:
    explicit MemberFormPicks(QWidget* owner) : owner_(owner) {}
    bool runValuePick(ValuePick& pick) override;
    bool runMultiPick(MultiPick&) override { return false; }
    bool runFilter(FilterDialog&) override { return false; }
    bool runSort(SortDialog&) override { return false; }

private:
    QWidget* owner_;
};

// Runs the member form modally over the register list.
class QtMemberDialogs : public MemberDialogs {
public:
    explicit QtMemberDialogs(QWidget* owner) : owner_(owner) {}
    bool runMemberForm(MemberForm& form) override;
    // Called with the dialog once it is shown (tests and screenshots).
    std::function<void(MemberFormDialog&)> onShown;

private:
    QWidget* owner_;
};

}  // namespace tallux::qt
