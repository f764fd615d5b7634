// The settings dialog window over the KonfigDialog presenter.
#pragma once

#include <QDialog>

#include "app/konfig.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tallux {

class Help;

class KonfigDialogWindow : public QDialog {
    Q_OBJECT
public:
    KonfigDialogWindow(KonfigDialog& presenter, Help* help, QWidget* parent = nullptr);

    QLineEdit* datorID() const { return datorID_; }
    QListWidget* printList() const { return printList_; }
    QListWidget* labelList() const { return labelList_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void printChosen(int row);
    void labelChosen(int row);
    void finish();

    KonfigDialog& presenter_;
    Help* help_;
    QLineEdit* datorID_;
    QListWidget* printList_;
    QListWidget* labelList_;
    QPushButton* editPrint_;
    QPushButton* editLabel_;
    QPushButton* klart_;
};

// Opens the dialog modally; afterwards the main window rewrites rows 2 and 3.
void RunKonfigDialog(Settings& settings, Help* help, QWidget* parent);

}  // namespace tallux
