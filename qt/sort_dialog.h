// DLG_SORTERA "utmatningssortering" on the desktop: one row per sort field;
// a double click (or Space) cycles the field, Enter is OK.
#pragma once

#include <QDialog>

#include "members/sort_dialog.h"

class QTreeWidget;

namespace tallux {

class SortDialogView : public QDialog {
    Q_OBJECT
public:
    explicit SortDialogView(SortDialog& dialog, QWidget* parent = nullptr);
    QTreeWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void cycle(int row);

    SortDialog& d_;
    QTreeWidget* list_ = nullptr;
};

}  // namespace tallux
