// The dialling dialog DLG_DIAL on the desktop: a view over the presenter
// DialDialog. Each control's object name carries its number (c101 ...).
#pragma once

#include <QDialog>

#include "comm/modem.h"

class QLineEdit;
class QRadioButton;
class QPushButton;
class QGroupBox;

namespace tallux {

class DialDialogView : public QDialog {
    Q_OBJECT
public:
    DialDialogView(DialDialog& presenter, QWidget* parent = nullptr);

    // Closing with Escape or the window's close box ends the dialog like
    // "Klart": an open line stays open.
    void reject() override;

private:
    void press(int ctl);
    void refresh();

    DialDialog& presenter_;
    QLineEdit* number_ = nullptr;
    QRadioButton* ports_[4] = {};
    QGroupBox* frame_ = nullptr;
};

// Runs the dialling dialog modally over a window of the program.
class QtDialOwner : public DialOwner {
public:
    explicit QtDialOwner(QWidget* owner) : owner_(owner) {}
    void runDial(DialDialog& dialog) override;

private:
    QWidget* owner_;
};

}  // namespace tallux
