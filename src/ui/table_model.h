// The entry table: a grid over a transfer buffer of fixed-size rows. Each
// column has a cell kind (how it is edited) and a place in the row (how its
// value is kept in bytes). Rows are numbered 1..rowCount(), columns
// 1..columnCount(); column 0 is the row header. The entry-table presenters
// derive from TableModel and answer cellEntered / cellLeft / stepCell; the
// window implements TableView.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/entry_screen.h"
#include "store/ansi.h"

namespace tallux {

enum class CellKind { Text, Integer, Amount, Time, Step };

// How a cell's value sits in the row.
enum class CellStore {
    String,  // length byte + width characters
    Char,    // one character, blank when empty
    Int16,   // little-endian
    Int32,
    Real,    // an amount in the 6-byte real of the records
};

struct TableColumn {
    Text header;              // ANSI
    Text help;                // status text while a cell of the column has the focus
    CellKind kind = CellKind::Text;
    CellStore store = CellStore::String;
    std::size_t offset = 0;   // in the row
    int width = 0;            // characters of a String cell
    std::vector<Text> cycle;  // values a Step cell runs through, in order
    bool readOnly = false;
    bool exchanged = false;   // a text written to the exchange files: no comma
};

struct CellAddress {
    int row = 0, col = 0;
    friend bool operator==(const CellAddress&, const CellAddress&) = default;
};

// What the model asks of its window.
class TableView {
public:
    virtual ~TableView() = default;
    virtual void redrawCell(int row, int col) = 0;
    virtual void redrawRow(int row) = 0;
    virtual void commitEdit() = 0;                // an open cell editor writes its text now
    virtual void showCell(int row, int col) = 0;  // move the cursor there (no notifications)
};

class TableModel {
public:
    TableModel(std::vector<TableColumn> columns, std::size_t rowSize, int rows, std::string_view rowHeader = {});
    virtual ~TableModel() = default;
    TableModel(const TableModel&) = delete;
    TableModel& operator=(const TableModel&) = delete;

    int rowCount() const { return rows_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    std::size_t rowSize() const { return rowSize_; }
    const TableColumn& column(int col) const { return columns_[static_cast<std::size_t>(col - 1)]; }

    // Column 0 is the row header.
    Text headerText(int col) const;
    virtual Text rowHeaderText(int row) const;
    virtual Text helpText(int col) const;

    // The transfer buffer: row r (1..rows) starts at (r - 1) * rowSize.
    std::span<uint8_t> buffer() { return buffer_; }
    std::span<const uint8_t> buffer() const { return buffer_; }
    uint8_t* rowAddress(int row);
    uint8_t* cellAddress(int row, int col);
    const uint8_t* cellAddress(int row, int col) const;
    bool validCell(int row, int col) const;

    // A cell's value as the table shows it (ANSI), and written back from the
    // text an editor gives: 0 when taken, otherwise the validation number
    // and the cell keeps its value.
    // Numbers and amounts of a row that holds nothing show as blanks.
    Text cellText(int row, int col) const;
    virtual bool rowInUse(int) const { return true; }
    int setCellText(int row, int col, std::string_view ansi);
    int32_t cellNumber(int row, int col) const;
    void setCellNumber(int row, int col, int32_t v);
    Money cellAmount(int row, int col) const;
    void setCellAmount(int row, int col, Money v);
    // Whether a character may be typed into a cell of the column.
    bool acceptsChar(int col, unsigned char ch) const;

    // Cursor. goToCell leaves the current cell (cellLeft) and enters the new
    // one (cellEntered), in that order, and moves the window's cursor.
    CellAddress current() const { return current_; }
    int currentRow() const { return current_.row; }
    bool goToCell(int row, int col);

    // The step request (spin or toggle) on a cell; true when it changed.
    virtual bool stepCell(int row, int col, int direction = 1);
    // Sets a Step cell to the first value of its cycle whose text (blanks
    // ignored) begins with ch; true when it changed.
    bool stepToChar(int row, int col, unsigned char ch);

    void redrawCell(int row, int col);
    void redrawRow(int row);
    void attach(TableView* view) { view_ = view; }

    // An editor's text was refused.
    virtual void cellRefused(int row, int col, int error);
    int lastError() const { return lastError_; }

protected:
    virtual void cellEntered(int, int) {}
    virtual void cellLeft(int, int) {}

private:
    std::vector<TableColumn> columns_;
    std::size_t rowSize_;
    int rows_;
    Text rowHeader_;
    std::vector<uint8_t> buffer_;
    CellAddress current_;
    TableView* view_ = nullptr;
    int lastError_ = 0;
};

// Columns of the usual shapes. A Step column with width 0 keeps its value in
// one character (a mark such as 'X' or '-').
TableColumn TextColumn(std::string_view header, std::string_view help, std::size_t offset, int width);
TableColumn TimeColumn(std::string_view header, std::string_view help, std::size_t offset, int width);
TableColumn NumberColumn(std::string_view header, std::string_view help, std::size_t offset,
                         CellStore store = CellStore::Int16);
TableColumn AmountColumn(std::string_view header, std::string_view help, std::size_t offset);
TableColumn StepColumn(std::string_view header, std::string_view help, std::size_t offset, int width,
                       std::vector<Text> cycle);


}  // namespace tallux
