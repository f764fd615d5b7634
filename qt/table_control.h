// The entry table ("trqTableControl"): a grid over a TableModel. Typed cell
// editors write the model's transfer buffer; step cells advance with the space
// bar, a double click or the first letter of a value; every cursor move
// reaches the model as leave-then-enter of the cells.
// Keys: Tab / Shift+Tab and the arrows move between cells, Enter moves down,
// F2 or typing opens the cell editor, Esc drops an edit.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include "ui/table_model.h"

namespace tallux::qt {

class TableControl;

// The model's cells as Qt items (rows and columns counted from 0 here).
class TableItemModel : public QAbstractTableModel {
public:
    explicit TableItemModel(TableModel& model, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void cellChanged(int row, int col);
    void rowChanged(int row);

private:
    TableModel& model_;
};

class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(TableModel& model, TableControl* table);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QWidget* openEditor() const { return editor_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TableModel& model_;
    TableControl* table_;
    mutable QPointer<QWidget> editor_;
};

class TableControl : public QTableView, public TableView {
public:
    explicit TableControl(TableModel& model, QWidget* parent = nullptr);
    ~TableControl() override;

    TableModel& tableModel() { return model_; }
    TableItemModel* itemModel() { return items_; }

    // TableView
    void redrawCell(int row, int col) override;
    void redrawRow(int row) override;
    void commitEdit() override;
    void showCell(int row, int col) override;

    // Moves the cursor by rows and columns (Enter and the arrows in an editor).
    void moveBy(int rows, int cols);
    void refuse(int row, int col, int error);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    TableModel& model_;
    TableItemModel* items_;
    CellDelegate* delegate_;
    bool syncing_ = false;
};

}  // namespace tallux::qt
