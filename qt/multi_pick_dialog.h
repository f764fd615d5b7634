// DLG_EPICK on the desktop: the multiple pick over its presenter, and the
// pick port that shows the four choosing dialogs as modal windows.
#pragma once

#include <QDialog>

#include "competitions/picks.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tallux {

QString fromAnsi(std::string_view ansi);
Text toAnsi(const QString& s);

// Lines in several columns; a click or Space marks and unmarks a line,
// a double click marks it and closes with OK, Enter is OK, Escape cancels,
// Ctrl+A works as "&Alla"/"&Ingen".
class MultiPickDialog : public QDialog {
    Q_OBJECT
public:
    explicit MultiPickDialog(MultiPick& pick, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }

private:
    void refresh();  // marks, count text and toggle text from the presenter
    void selectionChanged();
    void doubleClicked(QListWidgetItem* item);

    MultiPick& pick_;
    QListWidget* list_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* toggle_ = nullptr;
    bool updating_ = false;
};

class QtPickPort : public PickPort {
public:
    explicit QtPickPort(QWidget* parent = nullptr) : parent_(parent) {}
    bool runValuePick(ValuePick& pick) override;
    bool runMultiPick(MultiPick& pick) override;
    bool runFilter(FilterDialog& dialog) override;
    bool runSort(SortDialog& dialog) override;
    void busyCursor(bool on) override;

private:
    QWidget* parent_;
    bool busy_ = false;
};

}  // namespace tallux
