// DLG_GETLONG: the number prompt. Label 101, edit 102 (at most 5 characters),
// OK (1) enabled only while the field holds a number, Cancel (2).
#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallux {

class AskNumberDialog : public QDialog {
    Q_OBJECT
public:
    AskNumberDialog(const QString& prompt, int value, QWidget* parent = nullptr);
    std::optional<int> value() const;
    QLineEdit* edit() const { return edit_; }
    QPushButton* okButton() const { return ok_; }

private:
    void update();
    QLabel* label_;
    QLineEdit* edit_;
    QPushButton* ok_;
};

}  // namespace tallux
