// DLG_FILTER "utmatningsfilter" on the desktop: the widgets show the
// presenter's state and hand it back when the dialog is closed with OK.
#pragma once

#include <QDialog>

#include "members/filter.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace tallux {

class FilterDialogView : public QDialog {
    Q_OBJECT
public:
    explicit FilterDialogView(FilterDialog& dialog, QWidget* parent = nullptr);
    void accept() override;

private:
    void showStatus(QWidget* now);

    FilterDialog& d_;
    QList<QAbstractButton*> boxes_;
    QLineEdit* year_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace tallux
