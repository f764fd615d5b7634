// DLG_COPYPICK "Välj": the earlier values of a field; a double click or
// Enter takes the selected one.
#pragma once

#include <QDialog>

#include "competitions/picks.h"

class QListWidget;

namespace tallux {

class CopyPickDialog : public QDialog {
    Q_OBJECT
public:
    explicit CopyPickDialog(ValuePick& pick, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }

private:
    ValuePick& pick_;
    QListWidget* list_ = nullptr;
};

}  // namespace tallux
