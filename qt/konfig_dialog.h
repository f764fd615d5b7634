// The settings dialog window over the KonfigDialog presenter.
#pragma once

#include <QDialog>

#include <functional>

#include "app/konfig.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tallux {

class Help;

class KonfigDialogWindow : public QDialog {
    Q_OBJECT
public:
    // edited: called after each "Ändra vald" (the main window rewrites rows 2 and 3).
    KonfigDialogWindow(KonfigDialog& presenter, Help* help, QWidget* parent = nullptr,
                       std::function<void()> edited = {});

    QLineEdit* datorID() const { return datorID_; }
    QListWidget* printList() const { return printList_; }
    QListWidget* labelList() const { return labelList_; }
    QPushButton* editPrintButton() const { return editPrint_; }
    QPushButton* editLabelButton() const { return editLabel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void printChosen(int row);
    void labelChosen(int row);
    void finish();
    void edit(bool print);

    KonfigDialog& presenter_;
    Help* help_;
    QLineEdit* datorID_;
    QListWidget* printList_;
    QListWidget* labelList_;
    QPushButton* editPrint_;
    QPushButton* editLabel_;
    QPushButton* klart_;
    std::function<void()> edited_;
};

// Opens the dialog modally; afterwards the main window rewrites rows 2 and 3.
// Without editors the buttons "Ändra vald" are disabled.
void RunKonfigDialog(Settings& settings, Help* help, QWidget* parent, SettingEditors* editors = nullptr,
                     std::function<void()> edited = {});

}  // namespace tallux
