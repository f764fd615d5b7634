// The giro register on the desktop: the register list DLG_REGLIST
// "giroregister" (list 102, buttons 103 "&Insert", 105 "&Ändra", 104
// "&Radera" and OK, status text 1001) and the form dialogs DLG_GIROPN,
// DLG_GIROBG and DLG_GIROBN laid out after their pre-printed forms.
#pragma once

#include <QDialog>

#include "entry_screen_dialog.h"
#include "giro/giro_register.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tallux::qt {

class GiroFormDialog : public EntryScreenDialog {
public:
    GiroFormDialog(GiroForm& presenter, bool isNew, QWidget* parent = nullptr);
    EditorField* messageEditor() const { return message_; }
    EditorField* senderEditor() const { return sender_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    GiroForm& form_;
    bool isNew_;
    EditorField* message_ = nullptr;
    EditorField* sender_ = nullptr;
};

class QtGiroDialogs : public GiroDialogs {
public:
    explicit QtGiroDialogs(QWidget* owner) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    bool runGiroForm(GiroForm& form, bool isNew) override;

private:
    QWidget* owner_;
};

class GiroRegisterDialog : public QDialog, public GiroRegisterView {
public:
    explicit GiroRegisterDialog(GiroRegister& presenter, QWidget* parent = nullptr);
    ~GiroRegisterDialog() override;

    QListWidget* list() { return list_; }
    QLabel* statusText() { return status_; }
    QPushButton* button(int ctl);

    void listChanged() override;
    void statusChanged() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void press(int ctl);

    GiroRegister& presenter_;
    QListWidget* list_;
    QLabel* status_;
    QPushButton* buttons_[4] = {};
    bool filling_ = false;
};

}  // namespace tallux::qt
