/*
 * Writes the members as a one-sheet workbook, a header row and then one row per member. The cells
 * are gathered first, since the column widths depend on them; the library then writes to a
 * temporary file, whose bytes go to the target only after the workbook closed without error. Guard
 * objects put the thread's locale back and remove the temporary file on every return.
 */
#include "exchange/members_xlsx.h"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "libs/loaded.h"

#include "exchange/ixport_file.h"
#include "exchange/member_columns.h"
#include "exchange/whole_file.h"
#include "members/member_source.h"
#include "workspace/session.h"
#include "store/text.h"

namespace tallux {

namespace {

// Characters as a spreadsheet shows them: UTF-8 code points.
std::size_t shownLength(const std::string& utf8) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: "Förnamn" is 8 bytes
    // but gives 7.
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The workbook library writes its decimals (page margins, widths) with the
// C library's printf, which follows the locale: under sv_SE it would write
// "0,7" and no spreadsheet program opens the file. The C locale is put on
// this thread while the workbook is made.
class CNumbers {
public:
    // If newlocale fails, c_ is null and both this and the destructor leave the thread's locale
    // alone. uselocale changes the calling thread only, so the object must be destroyed on the
    // thread that made it.
    CNumbers() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (c_) before_ = uselocale(c_);
    }
    ~CNumbers() {
        if (c_) {
            // The old locale goes back first, since freeing a locale still in use is undefined.
            uselocale(before_);
            freelocale(c_);
        }
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t c_;
    locale_t before_ = LC_GLOBAL_LOCALE;
};

// The workbook library writes to a file name: a private file in the
// temporary directory, read back and written to the target whole.
struct TempFile {
    std::string path;
    TempFile() {
        std::string t = (std::filesystem::temp_directory_path() / "tallux-xlsx-XXXXXX").string();
        // mkstemp fills in the X's in place and creates the file; the descriptor is closed because
        // the library opens the file by name. On failure path stays empty, which the caller must
        // test.
        const int fd = mkstemp(t.data());
        if (fd >= 0) {
            close(fd);
            path = t;
        }
    }
    ~TempFile() {
        if (!path.empty()) unlink(path.c_str());
    }
};

}  // namespace

bool WriteMembersXlsx(MemberSource& members, const std::string& path, Text& message, int32_t* count) {
    if (!libs::LoadLibxlsxwriter()) {
        message = utf8ToAnsi(libs::MissingLibxlsxwriter());
        return false;
    }
    const auto& columns = MemberColumns();
    std::vector<std::vector<std::string>> rows;
    members.VisitMembers([&](int32_t, const MedlRec& m) {
        std::vector<std::string> cells;
        for (const auto& c : columns) cells.push_back(MemberCell(m, c));
        rows.push_back(std::move(cells));
        return true;
    });

    TempFile temp;
    if (temp.path.empty()) {
        message = Text("Kan ej skapa filen \"") + utf8ToAnsi(path) + "\" " + IoResultText(errno);
        return false;
    }
    // Must stand before the workbook is made and outlive workbook_close, which writes out the XML.
    const CNumbers cNumbers;
    lxw_workbook_options options{};
    options.constant_memory = 0;
    lxw_workbook* book = libs::workbook_new_opt(temp.path.c_str(), &options);
    if (!book) {
        message = Text("Kan ej skapa filen \"") + utf8ToAnsi(path) + "\"";
        return false;
    }
    lxw_worksheet* sheet = libs::workbook_add_worksheet(book, "Medlemmar");
    lxw_format* head = libs::workbook_add_format(book);
    libs::format_set_bold(head);
    // The format "@" marks a cell as text, so digits with leading zeros stay as written.
    libs::format_set_num_format(head, "@");
    lxw_format* text = libs::workbook_add_format(book);
    libs::format_set_num_format(text, "@");
    lxw_format* number = libs::workbook_add_format(book);
    libs::format_set_num_format(number, "0");

    lxw_error err = LXW_NO_ERROR;
    auto keep = [&](lxw_error e) {
        if (err == LXW_NO_ERROR) err = e;
    };
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        keep(libs::worksheet_write_string(sheet, 0, col, std::string(columns[c].header).c_str(), head));
        std::size_t width = shownLength(std::string(columns[c].header));
        for (const auto& r : rows) width = std::max(width, shownLength(r[c]));
        // The longest cell or header sets the width, capped at 60, plus 2 to spare: 7 characters
        // give 9, 80 give 62.
        keep(libs::worksheet_set_column(sheet, col, col, static_cast<double>(std::min<std::size_t>(width, 60)) + 2,
                                  columns[c].kind == ColumnKind::Number ? number : text));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto row = static_cast<lxw_row_t>(i + 1);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string& v = rows[i][c];
            // An empty cell is left out of the sheet; in a number column this also keeps
            // std::stoll from throwing on an empty string.
            if (v.empty()) continue;
            const auto col = static_cast<lxw_col_t>(c);
            if (columns[c].kind == ColumnKind::Number)
                keep(libs::worksheet_write_number(sheet, row, col, static_cast<double>(std::stoll(v)), number));
            else
                keep(libs::worksheet_write_string(sheet, row, col, v.c_str(), text));
        }
    }
    libs::worksheet_freeze_panes(sheet, 1, 0);
    // Called even after an earlier error, because closing is also what frees the workbook and its
    // formats; the earlier error is still the one reported.
    const lxw_error closed = libs::workbook_close(book);
    if (err == LXW_NO_ERROR) err = closed;
    if (err != LXW_NO_ERROR) {
        message = Text("Kan ej skriva filen \"") + utf8ToAnsi(path) + "\": " + libs::lxw_strerror(err);
        return false;
    }
    std::string bytes;
    int ioErr = 0;
    // The target is not touched unless the temporary file was read back.
    if (!ReadWholeFile(temp.path, bytes, std::size_t{64} << 20, ioErr) || !WriteWholeFile(path, bytes, ioErr)) {
        message = Text("Kan ej skapa filen \"") + utf8ToAnsi(path) + "\" " + IoResultText(ioErr);
        return false;
    }
    if (count) *count = static_cast<int32_t>(rows.size());
    message = Text("Medlemmar skrivna till Excel-filen: ") + std::to_string(rows.size()) + ".";
    return true;
}

bool WriteMembersXlsxFile(Session& s, const std::string& path, Text& message, int32_t* count) {
    if (!s.membersOpen()) {
        message = "Ingen klubb vald."_ansi;
        return false;
    }
    StoreMemberSource members(s.store(), s.memberBlock());
    return WriteMembersXlsx(members, path, message, count);
}

}  // namespace tallux
