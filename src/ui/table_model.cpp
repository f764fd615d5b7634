/*
 * Keeps a table's cells as raw bytes in one buffer of equal rows, turns them into text and back,
 * and moves the cursor. The constructor checks the column layout once, and cell reads and writes
 * then find their bytes through cellAddress, which gives null outside the grid. setCellText parses
 * by the cell's kind and store, and either writes the value or returns an error number with the
 * bytes untouched. goToCell fixes the order in which the open editor, the hooks of derived classes
 * and the optional view hear of a move.
 */
#include "ui/table_model.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace tallux {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Must agree with the bytes the cell readers and writers touch, as the constructor's checks rest
// on it; a String of width 10 takes 11 bytes.
std::size_t storeSize(const TableColumn& c) {
    switch (c.store) {
    case CellStore::String: return static_cast<std::size_t>(c.width) + 1;
    case CellStore::Char: return 1;
    case CellStore::Int16: return 2;
    case CellStore::Int32: return 4;
    case CellStore::Real: return 6;
    }
    return 0;
}

unsigned char upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

// An amount cell takes amounts below 10^12 kronor.
constexpr int64_t kAmountLimit = 1'000'000'000'000;

}  // namespace

namespace {
// cycle, readOnly and exchanged keep their defaults; an owner sets them before the columns go into
// a TableModel, which hands them out as const only.
TableColumn makeColumn(std::string_view header, std::string_view help, CellKind kind, CellStore store,
                       std::size_t offset, int width) {
    TableColumn c;
    c.header = Text(header);
    c.help = Text(help);
    c.kind = kind;
    c.store = store;
    c.offset = offset;
    c.width = width;
    return c;
}
}  // namespace

TableColumn TextColumn(std::string_view header, std::string_view help, std::size_t offset, int width) {
    return makeColumn(header, help, CellKind::Text, CellStore::String, offset, width);
}

TableColumn TimeColumn(std::string_view header, std::string_view help, std::size_t offset, int width) {
    return makeColumn(header, help, CellKind::Time, CellStore::String, offset, width);
}

TableColumn NumberColumn(std::string_view header, std::string_view help, std::size_t offset, CellStore store) {
    return makeColumn(header, help, CellKind::Integer, store == CellStore::Int32 ? store : CellStore::Int16, offset, 0);
}

TableColumn AmountColumn(std::string_view header, std::string_view help, std::size_t offset) {
    return makeColumn(header, help, CellKind::Amount, CellStore::Real, offset, 0);
}

TableColumn StepColumn(std::string_view header, std::string_view help, std::size_t offset, int width,
                       std::vector<Text> cycle) {
    TableColumn c = makeColumn(header, help, CellKind::Step, width > 0 ? CellStore::String : CellStore::Char,
                               offset, width);
    // With width 0 each value should be one character: setCellText keeps only the first, and
    // stepCell would not find a longer value again.
    c.cycle = std::move(cycle);
    return c;
}

TableModel::TableModel(std::vector<TableColumn> columns, std::size_t rowSize, int rows, std::string_view rowHeader)
    : columns_(std::move(columns)), rowSize_(rowSize), rows_(std::max(rows, 0)), rowHeader_(rowHeader) {
    // A column outside its row is a fault of the table's owner: refuse to
    // build the table rather than touch bytes beyond a row.
    for (auto& c : columns_) {
        // The length is kept in one byte, hence 255. The test comes before storeSize turns the
        // width into an unsigned size.
        if (c.store == CellStore::String && (c.width < 0 || c.width > 255))
            throw std::invalid_argument("table column width");
        if (c.offset + storeSize(c) > rowSize_) throw std::invalid_argument("table column outside its row");
    }
    for (std::size_t i = 0; i < columns_.size(); ++i)
        for (std::size_t j = i + 1; j < columns_.size(); ++j) {
            const auto &a = columns_[i], &b = columns_[j];
            // A column ends before offset + size: a String of width 10 at 0 allows a neighbour at
            // 11 but not at 10.
            if (a.offset < b.offset + storeSize(b) && b.offset < a.offset + storeSize(a))
                throw std::invalid_argument("table columns overlap");
        }
    // Zero bytes are an empty String and the number 0; Char cells get a blank below. The buffer
    // keeps this size, so cell addresses hold for the model's lifetime.
    buffer_.assign(rowSize_ * static_cast<std::size_t>(rows_), 0);
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columnCount(); ++c)
            if (column(c).store == CellStore::Char) *cellAddress(r, c) = ' ';
}

Text TableModel::headerText(int col) const {
    if (col == 0) return rowHeader_;
    if (col < 0 || col > columnCount()) return {};
    return column(col).header;
}

Text TableModel::rowHeaderText(int row) const {
    return rowHeader_.empty() ? std::to_string(row) : rowHeader_ + " " + std::to_string(row);
}

Text TableModel::helpText(int col) const {
    if (col < 1 || col > columnCount()) return {};
    return column(col).help;
}

bool TableModel::validCell(int row, int col) const {
    return row >= 1 && row <= rows_ && col >= 1 && col <= columnCount();
}

uint8_t* TableModel::rowAddress(int row) {
    if (row < 1 || row > rows_) return nullptr;
    return buffer_.data() + static_cast<std::size_t>(row - 1) * rowSize_;
}

uint8_t* TableModel::cellAddress(int row, int col) {
    if (!validCell(row, col)) return nullptr;
    return rowAddress(row) + column(col).offset;
}

const uint8_t* TableModel::cellAddress(int row, int col) const {
    return const_cast<TableModel*>(this)->cellAddress(row, col);
}

Text TableModel::cellText(int row, int col) const {
    const uint8_t* p = cellAddress(row, col);
    if (!p) return {};
    const auto& c = column(col);
    switch (c.store) {
    case CellStore::String:
        // The length byte may have been written through buffer() directly, so it is limited to the
        // width.
        return Text(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], static_cast<std::size_t>(c.width)));
    case CellStore::Char:
        return Text(1, p[0] ? static_cast<char>(p[0]) : ' ');
    case CellStore::Int16:
    case CellStore::Int32:
        return rowInUse(row) ? std::to_string(cellNumber(row, col)) : Text();
    case CellStore::Real:
        return rowInUse(row) ? cellAmount(row, col).text() : Text();
    }
    return {};
}

bool TableModel::acceptsChar(int col, unsigned char ch) const {
    if (col < 1 || col > columnCount()) return false;
    const auto& c = column(col);
    // Judges one character, not the whole: '-' is accepted anywhere in a number, and setCellText
    // refuses "1-2".
    bool digit = ch >= '0' && ch <= '9';
    switch (c.kind) {
    case CellKind::Text: return ch >= 0x20 && ch != 0x7F && !(c.exchanged && ch == ',');
    case CellKind::Integer: return digit || ch == '-';
    case CellKind::Amount: return digit || ch == '-' || ch == ',' || ch == '.';
    case CellKind::Time: return digit || ch == ':' || ch == '-' || ch == '.';
    case CellKind::Step: return false;
    }
    return false;
}

int TableModel::setCellText(int row, int col, std::string_view ansi) {
    uint8_t* p = cellAddress(row, col);
    if (!p) return kErrInput;
    const auto& c = column(col);
    if (c.kind == CellKind::Integer || c.store == CellStore::Int16 || c.store == CellStore::Int32) {
        auto t = trimmed(ansi);
        long long v = 0;
        // A blank text skips the parsing and stores 0.
        if (!t.empty()) {
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            if (ec == std::errc::result_out_of_range) return kErrRange;
            // The whole text must be read: "12a" stops before the a and is refused.
            if (ec != std::errc() || end != t.data() + t.size()) return kErrNumber;
        }
        // setCellNumber keeps only the low bytes, so 40000 in an Int16 cell would come back as
        // -25536 if it were not refused here.
        long long lo = c.store == CellStore::Int16 ? INT16_MIN : INT32_MIN;
        long long hi = c.store == CellStore::Int16 ? INT16_MAX : INT32_MAX;
        if (v < lo || v > hi) return kErrRange;
        setCellNumber(row, col, static_cast<int32_t>(v));
        return 0;
    }
    if (c.kind == CellKind::Amount || c.store == CellStore::Real) {
        // Below 10^12 kronor, as the cell is wide.
        const std::optional<Money> v = ParseAmount(ansi);
        // Unreadable and too large amounts give the same error; exactly 10^12 is refused, on
        // either side of zero.
        if (!v || *v >= Money::Kronor(kAmountLimit) || *v <= -Money::Kronor(kAmountLimit)) return kErrNumber;
        setCellAmount(row, col, *v);
        return 0;
    }
    if (c.kind == CellKind::Time) {
        for (unsigned char ch : ansi)
            if (ch != ' ' && !acceptsChar(col, ch)) return kErrTime;
    }
    if (c.store == CellStore::Char) {
        p[0] = ansi.empty() ? ' ' : static_cast<uint8_t>(ansi[0]);
        return 0;
    }
    std::size_t len = std::min<std::size_t>(ansi.size(), static_cast<std::size_t>(c.width));
    // Clearing the whole field leaves no remains of a longer old text in the row. ansi must not
    // point into this cell, as it would be cleared before it is copied.
    std::memset(p, 0, static_cast<std::size_t>(c.width) + 1);
    p[0] = static_cast<uint8_t>(len);
    std::memcpy(p + 1, ansi.data(), len);
    return 0;
}

int32_t TableModel::cellNumber(int row, int col) const {
    const uint8_t* p = cellAddress(row, col);
    if (!p) return 0;
    switch (column(col).store) {
    // The cast restores the sign: bytes FF FF make 65535, which becomes -1.
    case CellStore::Int16: return static_cast<int16_t>(p[0] | (p[1] << 8));
    case CellStore::Int32:
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    default: return 0;
    }
}

void TableModel::setCellNumber(int row, int col, int32_t v) {
    uint8_t* p = cellAddress(row, col);
    if (!p) return;
    auto u = static_cast<uint32_t>(v);
    // 0 bytes for other stores, so nothing is written to a text or amount cell. 300 (0x012C) goes
    // in as 2C 01.
    int n = column(col).store == CellStore::Int16 ? 2 : column(col).store == CellStore::Int32 ? 4 : 0;
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

Money TableModel::cellAmount(int row, int col) const {
    const uint8_t* p = cellAddress(row, col);
    if (!p || column(col).store != CellStore::Real) return Money{};
    return Money::FromReal48(p);
}

void TableModel::setCellAmount(int row, int col, Money v) {
    uint8_t* p = cellAddress(row, col);
    if (p && column(col).store == CellStore::Real) v.toReal48(p);
}

bool TableModel::goToCell(int row, int col) {
    if (!validCell(row, col)) return false;
    CellAddress to{row, col};
    if (to == current_) {
        if (view_) view_->showCell(row, col);
        return true;
    }
    // Done while current_ still names the old cell, so the editor's text can land there.
    if (view_) view_->commitEdit();
    CellAddress from = current_;
    current_ = to;
    // current_ is already the new cell, so cellLeft can redirect by calling goToCell itself. The
    // first move starts from (0, 0), which is no cell and is not left.
    if (validCell(from.row, from.col)) cellLeft(from.row, from.col);
    // cellLeft may itself have moved the cursor; enter where it now is.
    if (current_ == to) cellEntered(row, col);
    // After a redirect to (3, 1) the inner call has entered that cell, and it is shown here
    // instead of the one asked for.
    if (view_) view_->showCell(current_.row, current_.col);
    return true;
}

bool TableModel::stepCell(int row, int col, int direction) {
    if (!validCell(row, col)) return false;
    const auto& c = column(col);
    if (c.kind != CellKind::Step || c.cycle.empty() || c.readOnly) return false;
    Text now = cellText(row, col);
    auto it = std::find(c.cycle.begin(), c.cycle.end(), now);
    if (it == c.cycle.end()) return false;  // a text outside the cycle is left alone
    auto n = static_cast<long>(c.cycle.size());
    // Adding n keeps the index from going negative: back from 0 in a cycle of 3 is (0 - 1 + 3) % 3
    // = 2. Direction 0 counts as forward.
    long i = (it - c.cycle.begin() + (direction >= 0 ? 1 : -1) + n) % n;
    setCellText(row, col, c.cycle[static_cast<std::size_t>(i)]);
    redrawCell(row, col);
    return true;
}

bool TableModel::stepToChar(int row, int col, unsigned char ch) {
    if (!validCell(row, col)) return false;
    const auto& c = column(col);
    if (c.kind != CellKind::Step || c.readOnly) return false;
    for (const auto& v : c.cycle) {
        auto t = trimmed(v);
        if (!t.empty() && upper(static_cast<unsigned char>(t[0])) == upper(ch)) {
            // The first match decides: a later value with the same first letter is not reached
            // this way, and a blank value never matches.
            if (cellText(row, col) == v) return false;
            setCellText(row, col, v);
            redrawCell(row, col);
            return true;
        }
    }
    return false;
}

void TableModel::redrawCell(int row, int col) {
    if (view_ && validCell(row, col)) view_->redrawCell(row, col);
}

void TableModel::redrawRow(int row) {
    if (view_ && row >= 1 && row <= rows_) view_->redrawRow(row);
}

// The default only remembers the error; a later accepted text does not clear it.
void TableModel::cellRefused(int, int, int error) { lastError_ = error; }

}  // namespace tallux
