// The member register list DLG_REGLIST "medlemmar" on the desktop: the list
// 102 with the class at a tab stop, the buttons 103 "&Insert", 105 "&Ändra",
// 104 "&Radera" and 1, and the status text 1001 that tells what the control
// under the pointer does and how the last operation went.
#pragma once

#include <QDialog>

#include "members/member_register.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tallux::qt {

class MemberRegisterDialog : public QDialog, public MemberRegisterView {
public:
    explicit MemberRegisterDialog(MemberRegister& presenter, QWidget* parent = nullptr);
    ~MemberRegisterDialog() override;

    QTreeWidget* list() { return list_; }
    QLabel* statusText() { return status_; }
    QPushButton* button(int ctl);
    QPushButton* helpButton() { return help_; }

    // MemberRegisterView
    void listChanged() override;
    void statusChanged() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void press(int ctl);
    void syncSelection();

    MemberRegister& presenter_;
    QTreeWidget* list_;
    QLabel* status_;
    QPushButton* buttons_[4] = {};
    QPushButton* help_ = nullptr;
    bool filling_ = false;
};

}  // namespace tallux::qt
