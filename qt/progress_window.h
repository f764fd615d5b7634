// DLG_COUNTW / DLG_COUNTW1: the modeless progress window "Information" with
// up to eight text lines (101..108) and, in DLG_COUNTW, a Cancel button (2).
//
// A line set here is kept at once; the labels take it when the window is
// flushed, which the Ui does about ten times a second and before closing.
// The labels have a fixed size, so a new text repaints the label only and
// never lays the window out again.
#pragma once

#include <QDialog>
#include <string_view>

#include "ui/progress_throttle.h"

class QLabel;
class QPushButton;

namespace tallux {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(int lines, const QString& title, bool cancel, QWidget* parent = nullptr);
    void setLine(int line, std::string_view ansi);  // line 1..8
    // The latest text of a line, shown or not yet.
    QString line(int n) const;
    // The text the label shows.
    QString shownLine(int n) const;
    // The labels take the lines that changed.
    void flush();
    // How many times a label took a new text.
    int labelUpdates() const { return updates_; }
    int lineCount() const { return lines_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelPressed();

protected:
    void reject() override;  // Escape counts as Cancel when there is one

private:
    QLabel* labels_[8] = {};
    QPushButton* cancel_ = nullptr;
    int lines_ = 8;
    ProgressLines texts_;
    int updates_ = 0;
};

}  // namespace tallux
