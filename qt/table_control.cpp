/*
 * Joins a TableModel, whose cells count from 1, to Qt's table view, whose indexes count from 0.
 * Typed text goes from the cell editor through the delegate to setData, which stores it in the
 * model or reports the refusal there. Cursor moves reach the model through goToCell, and the model
 * can call back through the TableView methods to redraw, show a cell or end an edit. Step cells
 * get no editor; keys and double clicks change them in the control. The control keeps a reference
 * to the model and detaches in its destructor, so the model must outlive it.
 */
#include "table_control.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include "entry_fields.h"

namespace tallux::qt {

// ---- TableItemModel

TableItemModel::TableItemModel(TableModel& model, QObject* parent) : QAbstractTableModel(parent), model_(model) {}

// A valid parent is a cell, and cells have no children in a flat table, so the count is 0 there.
int TableItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : model_.rowCount(); }
int TableItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : model_.columnCount();
}

QVariant TableItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    int r = index.row() + 1, c = index.column() + 1;
    const auto& col = model_.column(c);
    if (role == Qt::DisplayRole || role == Qt::EditRole) return fromAnsi(model_.cellText(r, c));
    if (role == Qt::TextAlignmentRole) {
        bool right = col.kind == CellKind::Integer || col.kind == CellKind::Amount;
        bool centre = col.kind == CellKind::Step && col.store == CellStore::Char;
        return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : centre ? Qt::AlignHCenter : Qt::AlignLeft) |
                                                 Qt::AlignVCenter));
    }
    if (role == Qt::ToolTipRole) return fromAnsi(model_.helpText(c));
    return {};
}

bool TableItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    int r = index.row() + 1, c = index.column() + 1;
    QString s = value.toString();
    // The whole text is tested before it is converted: one character outside the ANSI set refuses
    // all of it, and setCellText is not reached.
    for (QChar ch : s)
        if (!isAnsiChar(ch)) {
            model_.cellRefused(r, c, kErrInput);
            return false;
        }
    // Zero means the model took the text. Another code goes back to the model as a refusal, and no
    // change is signalled.
    if (int e = model_.setCellText(r, c, toAnsi(s))) {
        model_.cellRefused(r, c, e);
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant TableItemModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal) return fromAnsi(model_.headerText(section + 1));
    return fromAnsi(model_.rowHeaderText(section + 1));
}

Qt::ItemFlags TableItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const auto& col = model_.column(index.column() + 1);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the view's edit triggers open no editor. Step cells are left out because
    // stepCell and stepToChar change them.
    if (col.kind != CellKind::Step && !col.readOnly) f |= Qt::ItemIsEditable;
    return f;
}

// Takes the model's numbering from 1; the signal makes the view read the cell again through data.
void TableItemModel::cellChanged(int row, int col) {
    QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
}

void TableItemModel::rowChanged(int row) {
    emit dataChanged(index(row - 1, 0), index(row - 1, model_.columnCount() - 1));
}

// ---- cell editor

namespace {

// The error reported when a column of this kind does not accept a typed character.
int refusalFor(CellKind k) {
    switch (k) {
    case CellKind::Integer:
    case CellKind::Amount: return kErrNumber;
    case CellKind::Time: return kErrTime;
    default: return kErrInput;
    }
}

// A line editor that asks the model about each typed character before it enters the text. Pasted
// text does not pass this test; setData checks it when the edit is committed.
class CellEditor : public QLineEdit {
public:
    CellEditor(TableModel& model, TableControl* table, int row, int col, QWidget* parent)
        : QLineEdit(parent), model_(model), table_(table), row_(row), col_(col) {
        const auto& c = model.column(col);
        // The limits leave room for the sign: -32768 has 6 characters and -2147483648 has 11. A
        // string cell takes its column's width.
        if (c.store == CellStore::String) setMaxLength(c.width);
        else if (c.store == CellStore::Int16) setMaxLength(6);
        else if (c.store == CellStore::Int32) setMaxLength(11);
        else if (c.store == CellStore::Real) setMaxLength(14);
        setFrame(false);
        applyFieldColours(this, true);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        QString t = e->text();
        // Backspace, the arrows and Ctrl shortcuts carry no printable text or are exempt, so they
        // go straight to QLineEdit.
        if (!t.isEmpty() && t[0].isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
            for (QChar ch : t) {
                bool ok = isAnsiChar(ch);
                if (ok) {
                    Text a = toAnsi(QString(ch));
                    // The cast keeps codes above 127 positive: where char is signed, 229 would
                    // otherwise arrive as -27.
                    ok = model_.acceptsChar(col_, static_cast<unsigned char>(a[0]));
                }
                if (!ok) {
                    const auto& column = model_.column(col_);
                    // An exchanged text column reports kErrChar, the one code for which refuse
                    // also shows a tip at the cell. Returning afterwards drops the key, so the
                    // text typed so far stays as it was.
                    table_->refuse(row_, col_,
                                   column.kind == CellKind::Text && column.exchanged ? kErrChar : refusalFor(column.kind));
                    return;
                }
            }
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    TableModel& model_;
    TableControl* table_;
    int row_, col_;
};

}  // namespace

// ---- CellDelegate

CellDelegate::CellDelegate(TableModel& model, TableControl* table)
    : QStyledItemDelegate(table), model_(model), table_(table) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* e = new CellEditor(model_, table_, index.row() + 1, index.column() + 1, parent);
    // Remembered for commitEdit. The guarded pointer turns null by itself when Qt deletes the
    // editor.
    editor_ = e;
    return e;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(index.data(Qt::EditRole).toString());
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) model->setData(index, e->text(), Qt::EditRole);
}

// Enter and the up and down arrows end the edit and move one row. The text is committed before the
// move, so the model leaves a cell that already has its new value. Returning true keeps the base
// class from handling the key as well; Tab and Esc are left to it.
bool CellDelegate::eventFilter(QObject* o, QEvent* ev) {
    auto* editor = qobject_cast<QWidget*>(o);
    if (editor && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        int dr = 0;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Down) dr = 1;
        else if (k->key() == Qt::Key_Up) dr = -1;
        if (dr != 0 && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            table_->moveBy(dr, 0);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(o, ev);
}

// ---- TableControl

TableControl::TableControl(TableModel& model, QWidget* parent)
    : QTableView(parent), model_(model), items_(new TableItemModel(model, this)), delegate_(new CellDelegate(model, this)) {
    setModel(items_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 1; c <= model.columnCount(); ++c) {
        const auto& col = model.column(c);
        int chars = col.store == CellStore::String ? col.width
                    : col.store == CellStore::Char ? 1
                    : col.store == CellStore::Real ? 8
                                                   : 5;
        QString head = fromAnsi(model.headerText(c));
        // The wider of the estimated content and the heading, plus 12 pixels. With an M of 12
        // pixels, five characters give 60 * 3 / 4 = 45 and a column of 57; a heading of 60 pixels
        // makes it 72.
        int w = std::max(fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('M'))) * 3 / 4,
                         fontMetrics().horizontalAdvance(head)) + 12;
        setColumnWidth(c - 1, w);
    }
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(kFieldBrush));
    p.setColor(QPalette::Text, QColor(kOtherText));
    // the current cell: red text on a deeper yellow
    p.setColor(QPalette::Highlight, QColor(kFieldBrush).darker(112));
    p.setColor(QPalette::HighlightedText, QColor(kFocusText));
    setPalette(p);
    // Attached last, when the items, the delegate and the column widths are ready for the model's
    // calls.
    model_.attach(this);
}

TableControl::~TableControl() { model_.attach(nullptr); }

void TableControl::redrawCell(int row, int col) { items_->cellChanged(row, col); }
void TableControl::redrawRow(int row) { items_->rowChanged(row); }

void TableControl::commitEdit() {
    // Qt deletes a closed editor later, so the pointer may still name one that is already closed;
    // the state tells whether an edit is really open.
    if (QWidget* e = delegate_->openEditor(); e && state() == QAbstractItemView::EditingState) {
        QTableView::commitData(e);
        QTableView::closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

void TableControl::showCell(int row, int col) {
    QModelIndex i = items_->index(row - 1, col - 1);
    if (!i.isValid() || currentIndex() == i) return;
    // The model asked for this move. The flag stops currentChanged from sending it back as another
    // goToCell.
    syncing_ = true;
    setCurrentIndex(i);
    syncing_ = false;
    scrollTo(i);
}

// Moves that begin in Qt, by mouse, Tab or arrows, reach the model here.
void TableControl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);  // an open editor writes its text first
    if (!syncing_ && current.isValid()) model_.goToCell(current.row() + 1, current.column() + 1);
}

// Counts from the model's cursor, not Qt's, and stops at the edges: in a table of 10 rows, one
// down from row 10 stays at 10. The table must have at least one row and one column, since clamp
// needs its limits in order.
void TableControl::moveBy(int rows, int cols) {
    auto cur = model_.current();
    if (!model_.validCell(cur.row, cur.col)) cur = {1, 1};
    int r = std::clamp(cur.row + rows, 1, model_.rowCount());
    int c = std::clamp(cur.col + cols, 1, model_.columnCount());
    model_.goToCell(r, c);
}

void TableControl::refuse(int row, int col, int error) {
    QApplication::beep();
    model_.cellRefused(row, col, error);
    // A character the exchange files cannot carry is said at the cell, where
    // the user looks while typing.
    if (error == kErrChar) {
        const QRect cell = visualRect(items_->index(row - 1, col - 1));
        QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), fromAnsi(ValidationText(error)), viewport(),
                           QRect(), 5000);
    }
}

void TableControl::keyPressEvent(QKeyEvent* e) {
    auto cur = model_.current();
    // False during an edit, so the special keys below act only on a cell that is not being edited.
    bool onCell = model_.validCell(cur.row, cur.col) && state() != QAbstractItemView::EditingState;
    if (onCell && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        moveBy(1, 0);
        return;
    }
    if (onCell && model_.column(cur.col).kind == CellKind::Step) {
        const QString t = e->text();
        // Tested before the printable characters, since a space is one of them. Shift steps
        // backwards.
        if (e->key() == Qt::Key_Space) {
            model_.stepCell(cur.row, cur.col, (e->modifiers() & Qt::ShiftModifier) ? -1 : 1);
            return;
        }
        if (!t.isEmpty() && t[0].isPrint() && isAnsiChar(t[0])) {
            // The key ends here even when no value matches; passed on, it could start Qt's
            // keyboard search and move the cursor.
            if (!model_.stepToChar(cur.row, cur.col, static_cast<unsigned char>(toAnsi(t.left(1))[0])))
                QApplication::beep();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void TableControl::mouseDoubleClickEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid() && model_.column(i.column() + 1).kind == CellKind::Step) {
        // The cell is made current before it is stepped, so the model has left the previous cell
        // by then.
        model_.goToCell(i.row() + 1, i.column() + 1);
        model_.stepCell(i.row() + 1, i.column() + 1);
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

void TableControl::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    auto cur = model_.current();
    // The first focus puts the cursor in the top left cell. A cursor the model already has is
    // kept, and an empty table gets none.
    if (!model_.validCell(cur.row, cur.col) && model_.rowCount() > 0 && model_.columnCount() > 0)
        model_.goToCell(1, 1);
}

}  // namespace tallux::qt
