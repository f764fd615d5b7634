// The window of every register form: a modal dialog bound to an entry-screen
// presenter. It owns the status text 1001 and the buttons OK (1), help (998)
// and Cancel (2); the derived dialog puts its fields into body(). The dialog
// copies field contents to and from the presenter's transfer buffer and
// forwards every event by control number.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

#include "ui/entry_screen.h"
#include "entry_fields.h"

class QLabel;
class QPushButton;
class QAbstractButton;

namespace tallux::qt {

class EntryScreenDialog : public QDialog, public EntryScreenView {
public:
    // The help window every form's Hjälp button opens (the desktop's one
    // help window, set once at start).
    static void SetFormHelp(Help* help);

    explicit EntryScreenDialog(EntryScreen& presenter, QWidget* parent = nullptr);
    ~EntryScreenDialog() override;

    EntryScreen& presenter() { return presenter_; }
    QWidget* body() { return body_; }
    QLabel* statusText() { return status_; }
    QPushButton* okButton() { return ok_; }
    QPushButton* helpButton() { return help_; }
    QPushButton* cancelButton() { return cancel_; }

    // A push button of the form (201 "Ring upp!"); it reports to button(ctl).
    QPushButton* addButton(int ctl, const QString& text);
    // Binds every field and button in the dialog and loads the transfer
    // buffer into the fields; done by itself when the dialog is shown.
    void bind();
    EntryWidget* fieldWidget(int ctl) const;

    // EntryScreenView
    void redrawField(int ctl) override;
    void statusChanged() override;
    void beep() override;
    void focusField(int ctl) override;

    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void storeField(int ctl);
    void storeAll();

    EntryScreen& presenter_;
    QWidget* body_;
    QLabel* status_;
    QPushButton* ok_;
    QPushButton* help_;
    QPushButton* cancel_;
    QHash<int, EntryWidget*> fields_;
    QHash<int, QPointer<QAbstractButton>> buttons_;
    bool bound_ = false;
    bool arranged_ = false;  // tab order and first focus set on the first show
};

}  // namespace tallux::qt
