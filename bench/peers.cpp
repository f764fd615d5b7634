/*
 * Builds a synthetic club as an exchange text file, then runs the same import and member export
 * twice: through the program's own Workspace and through SQLite. The generated file is the common
 * input, so its section headers, field order and line counts must agree with what SqliteLoad
 * expects. A data directory has to be prepared before CliImport fills it, and SqliteLoad must have
 * built a database before SqliteExportMembers can read it. Timings are kept apart from this:
 * Record appends them to one shared map, and Median and PrintRatios read that map after the runs.
 */
#include "peers.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "exchange/export.h"
#include "exchange/import.h"
#include "store/text.h"
#include "ui/messages.h"
#include "workspace/workspace.h"

namespace tallux::bench {

namespace {

std::string surname(int i) { return "Efternamn" + std::to_string(i); }
// First names repeat after 97 members (1 and 98 both give Namn1), so only the surname makes a pair
// of names unique.
std::string first(int i) { return "Namn" + std::to_string(i % 97); }

// Where tallux-cli writes the log list: standard output, here thrown away.
class NullLog : public LogListSink {
public:
    NullLog() : out_(std::fopen("/dev/null", "w")) {}
    ~NullLog() override { std::fclose(out_); }
    void begin(std::string_view) override {}
    // The conversion and formatting are still carried out, so their cost stays in the measured
    // time even though the output is discarded.
    void line(std::string_view ansi) override { std::fprintf(out_, "%s\n", ansiToUtf8(ansi).c_str()); }
    void end() override { std::fflush(out_); }

private:
    std::FILE* out_;
};

// Splits at commas and drops trailing spaces but keeps leading ones. A trailing comma yields a
// last empty field: "a ,b," gives "a", "b" and "". An empty line gives one empty field.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const std::size_t c = line.find(',', start);
        std::string v = line.substr(start, c == std::string::npos ? std::string::npos : c - start);
        while (!v.empty() && v.back() == ' ') v.pop_back();
        f.push_back(std::move(v));
        if (c == std::string::npos) break;
        start = c + 1;
    }
    return f;
}

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        std::abort();
    }
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) std::abort();
    return s;
}

// Binds the fields 1..n of a line (missing ones empty) and runs the statement.
void insertFields(sqlite3_stmt* s, const std::vector<std::string>& f, int n, int from = 1) {
    // A statement that has been stepped must be reset before it is bound again. The reset keeps
    // existing bindings, so values the caller has bound below from survive it.
    sqlite3_reset(s);
    for (int i = 0; i < n; ++i) {
        const std::string& v = i < static_cast<int>(f.size()) ? f[static_cast<std::size_t>(i)] : std::string();
        // v may be a temporary that ends with this iteration, so SQLite is told to take its own
        // copy.
        sqlite3_bind_text(s, from + i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(s);
}

}  // namespace

fs::path WorkDir() {
    static fs::path d = [] {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char t[] = "/tmp/tallux-bench-XXXXXX";
        return fs::path(mkdtemp(t));
    }();
    return d;
}

const std::string& FullClubFile() {
    // ClubFile writes its file anew on each call; the static keeps the one-year file to a single
    // writing.
    static const std::string path = ClubFile(1);
    return path;
}

std::string ClubFile(int years) {
    {
        const std::string p = (WorkDir() / ("full-" + std::to_string(years) + ".txt")).string();
        std::ofstream o(p, std::ios::binary);
        // The literals are UTF-8 but the file holds OEM bytes. The stream is binary, so the CRLF
        // is written out exactly as given here.
        auto line = [&](const std::string& l) { o << AnsiToOemText(utf8ToAnsi(l)) << "\r\n"; };
        line("; Full klubb");
        line("*Bas");
        line("IK Bench,5050-1234,,BG,A,150.00,U,75.00,S,50.00,,,,,100.00,30.00,65.00,1");
        // With the line above, these make 14 lines under *Bas, of which SqliteLoad stores only the
        // first.
        for (int i = 0; i < 4; ++i) line("Rad 1,Rad 2,Rad 3,Rad 4,");
        for (int i = 0; i < 9; ++i) line("Girotext");
        line("*Personer");
        for (int i = 1; i <= 1399; ++i)
            line(IntZeroPad(i, 4) + "," + surname(i) + "," + first(i) + ",Gatan " + std::to_string(i) +
                 ",123 45,Orten,700101-1234,A,A,08-123456,,12345,,H21,," + std::to_string(i % 50) + ",,");
        for (int y = 1; y <= years; ++y) {
            line("*AnmVal");
            line(std::to_string(y));
            for (int c = 1; c <= 199; ++c) {
                line("*Tävling");
                char date[16];
                // Days stay within 1..28, so the date exists in whichever month is chosen, and
                // within a year no two competitions share one. For c = 199 the month is 1 + 7 and
                // the day 1 + 3, giving 24-08-04.
                std::snprintf(date, sizeof date, "%02d-%02d-%02d", 24 + c / 300, 1 + c / 28 % 12, 1 + c % 28);
                line("Tavling " + std::to_string(c) + ",OK Arr");
                line(std::string("Lördag,") + date + "-" + std::to_string(c) + ",Måndag  20240101,,");
                line("100.00,50.00,80.00,*1.5,1,0");
                line("1234-5,,BG,10.00,20.00,0.00,0.00");
                line("Väg 1,Ort,,,");
                if (c % 10 == 0) {
                    for (int t = 1; t <= 10; ++t) {
                        line("*Laganm");
                        line(std::to_string(t) + ",Lag " + std::to_string(t) + ",300.00,1,12,5000,5100");
                    }
                } else {
                    for (int e = 0; e < 125; ++e) {
                        // The result lies in 1..1399, so the names match a line under *Personer.
                        // Within a competition the offsets reach at most 124 * 11 = 1364, less
                        // than 1399, so no member is entered twice. For c = 199, e = 0 gives 1394
                        // and e = 1 wraps round to 6.
                        const int m = 1 + (c * 7 + e * 11) % 1399;
                        line("*MedlAnm");
                        line(first(m) + "," + surname(m) + ",H21,1,0,1,0,0,3,40,3600,3700,36000, S");
                    }
                }
            }
        }
        // The stream is closed on leaving this block, so its buffered lines are flushed before the
        // caller can open the path.
        return p;
    }
}

void FreshDataDirectory(const std::string& dir) {
    // Whatever the directory held is deleted, so dir must be one the benchmarks own.
    fs::remove_all(dir);
    fs::create_directories(dir);
    QuietUi ui;
    Workspace ws(ui);
    ws.open(dir);
    ws.store.CreateFileBlock(ws.session.blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
    ws.close();
}

bool CliImport(const std::string& dir, const std::string& file) {
    QuietUi ui;
    Workspace ws(ui);
    ws.open(dir);
    ws.session.OpenClubDb();
    if (!ws.session.clubDbReady()) return false;
    NullLog log;
    bool ok;
    {
        // The inner block ends the importer's life before the workspace it works on is closed.
        Importer importer(ws.session, ws.members, ws.competitions, ui, log);
        ok = importer.ImportPaths({utf8ToAnsi(file)});
    }
    ws.close();
    return ok;
}

int32_t CliExportMembers(const std::string& dir, const std::string& out) {
    QuietUi ui;
    Workspace ws(ui);
    ws.open(dir);
    Session& s = ws.session;
    s.OpenClubDb();
    // Without a ready database no club is selected; the membersOpen() test below then decides
    // whether anything is exported, and the result is 0 if not.
    if (s.clubDbReady()) s.SelectClub(1);
    int32_t lines = 0;
    if (s.membersOpen()) {
        FixedFileDialog dialog(utf8ToAnsi(out));
        Text path = utf8ToAnsi(out);
        ExportTarget t{s, ws.members, ws.competitions, ui, dialog, path};
        lines = ExportMembers(t);
        s.CloseYearFiles();
    }
    ws.close();
    return lines;
}

bool SqliteLoad(const std::string& dbPath, const std::string& file) {
    fs::remove(dbPath);
    // A rollback journal left by an interrupted run could otherwise be applied to the new database
    // of the same name.
    fs::remove(dbPath + "-journal");
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) return false;
    // The columns have no declared type, so the bound text is stored as text and not converted to
    // numbers. The member_name index serves both the lookup by names below and the name order of
    // SqliteExportMembers.
    exec(db,
         "CREATE TABLE club(name,bankgiro,postgiro,kind);"
         "CREATE TABLE member(lnr,surname,first,address,postnr,town,persnr,ut,av,phone,funkt,si,em,class,"
         "ranking,x1,x2);"
         "CREATE INDEX member_name ON member(surname,first);"
         "CREATE TABLE competition(name,organiser,weekday,date UNIQUE,deadline,local,late,fee_elite,fee_youth,"
         "fee_other,factor,licence,watchdog,pg,bg,kind,startfee,x1,x2,x3,a1,a2,a3,a4);"
         "CREATE TABLE entry(competition,slot,member,class,feecat,late,x1,x2,x3,placing,starters,winner,run,"
         "start,badge,PRIMARY KEY(competition,slot));"
         "CREATE INDEX entry_member ON entry(member);"
         "CREATE TABLE team(competition,slot,teams,class,fee,placing,starters,winner,run,"
         "PRIMARY KEY(competition,slot));");
    // One transaction spans the whole load; otherwise SQLite would commit after each insert.
    exec(db, "BEGIN");
    sqlite3_stmt* club = prepare(db, "INSERT INTO club VALUES(?,?,?,?)");
    sqlite3_stmt* member = prepare(db, "INSERT INTO member VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* find = prepare(db, "SELECT rowid FROM member WHERE surname=? AND first=?");
    sqlite3_stmt* comp = prepare(db,
                                 "INSERT INTO competition VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* entry = prepare(db, "INSERT INTO entry VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* team = prepare(db, "INSERT INTO team VALUES(?,?,?,?,?,?,?,?,?)");
    std::ifstream in(file, std::ios::binary);
    std::string line, section;
    std::vector<std::string> record;
    sqlite3_int64 compId = 0;
    int entrySlot = 0, teamSlot = 0, basLines = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '*') {
            section = line;
            // A header also discards a competition record that has not reached its five lines.
            record.clear();
            basLines = 0;
            continue;
        }
        const auto f = fields(line);
        if (section == "*Bas") {
            if (++basLines == 1) insertFields(club, f, 4);
        } else if (section == "*Personer") {
            // A generated line splits into 18 fields because of its trailing comma; the empty last
            // one is dropped to fit the 17 columns.
            insertFields(member, f, 17);
        } else if (section.rfind("*T", 0) == 0) {  // the competition's five lines
            // The section was matched by its first two characters because the next letter is an
            // OEM byte in the file, which would not equal a UTF-8 literal.
            record.push_back(line);
            if (record.size() == 5) {
                std::vector<std::string> all;
                for (const auto& r : record) {
                    auto rf = fields(r);
                    all.insert(all.end(), rf.begin(), rf.end());
                }
                // The five generated lines give 2 + 5 + 6 + 7 + 5 = 25 fields, and the last, empty
                // one is left out.
                insertFields(comp, all, 24);
                // Kept in a variable because the inserts that follow change the last rowid.
                compId = sqlite3_last_insert_rowid(db);
                // Slots count from 1 within a competition, as the primary key is the pair of
                // competition and slot.
                entrySlot = teamSlot = 0;
                record.clear();
            }
        } else if (section == "*Laganm") {
            // Needed before the two binds here, since SQLite refuses to bind to a statement that
            // has been stepped and not reset. insertFields then fills parameters 3 to 9.
            sqlite3_reset(team);
            sqlite3_bind_int64(team, 1, compId);
            sqlite3_bind_int(team, 2, ++teamSlot);
            insertFields(team, f, 7, 3);
        } else if (section == "*MedlAnm") {
            sqlite3_reset(find);
            // Entry lines carry the first name before the surname, the reverse of the member
            // table, hence f[1] and then f[0].
            sqlite3_bind_text(find, 1, f[1].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(find, 2, f[0].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_int64 memberId = 0;
            if (sqlite3_step(find) == SQLITE_ROW) {
                memberId = sqlite3_column_int64(find, 0);
            } else {
                // An unknown member gets a row with the two names and empty text in the other 15
                // columns.
                insertFields(member, {"", f[1], f[0]}, 17);
                memberId = sqlite3_last_insert_rowid(db);
            }
            sqlite3_reset(entry);
            sqlite3_bind_int64(entry, 1, compId);
            sqlite3_bind_int(entry, 2, ++entrySlot);
            sqlite3_bind_int64(entry, 3, memberId);
            // The names are replaced by the member's rowid, so only the fields after them are
            // stored. The min keeps the start within a line of fewer than two fields.
            std::vector<std::string> rest(f.begin() + std::min<std::size_t>(2, f.size()), f.end());
            insertFields(entry, rest, 12, 4);
        }
    }
    // sqlite3_close reports busy while statements remain, which would turn the result into false.
    for (auto* s : {club, member, find, comp, entry, team}) sqlite3_finalize(s);
    exec(db, "COMMIT");
    return sqlite3_close(db) == SQLITE_OK;
}

int32_t SqliteExportMembers(const std::string& dbPath, const std::string& out) {
    sqlite3* db = nullptr;
    // Read-only mode does not create a missing database; the open fails and 0 is returned.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 0;
    sqlite3_stmt* q = prepare(db, "SELECT * FROM member ORDER BY surname, first");
    std::FILE* f = std::fopen(out.c_str(), "wb");
    int32_t lines = 0;
    std::fputs("*Personer\r\n", f);
    while (sqlite3_step(q) == SQLITE_ROW) {
        std::string l;
        for (int c = 0; c < 17; ++c) {
            if (c) l += ',';
            // A NULL column gives a null pointer and adds nothing, but its comma is already
            // written, so later fields keep their positions.
            if (const unsigned char* t = sqlite3_column_text(q, c)) l += reinterpret_cast<const char*>(t);
        }
        l += "\r\n";
        std::fwrite(l.data(), 1, l.size(), f);
        // The *Personer header is not counted.
        ++lines;
    }
    std::fclose(f);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return lines;
}

std::map<std::string, std::vector<double>>& Samples() {
    static std::map<std::string, std::vector<double>> m;
    return m;
}

void Record(const std::string& name, double seconds) { Samples()[name].push_back(seconds); }

double Median(const std::string& name) {
    // Sorting works on a copy, because PrintRatios relies on the stored samples staying in the
    // order of the rounds.
    auto v = Samples()[name];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // An even count averages the middle two: 1, 2, 3, 4 gives 2.5. The 0 returned for no samples
    // is what PrintRatios tests for.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void PrintRatios(const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& rows) {
    std::printf("\n%-44s %10s %10s %7s %15s\n", "ratio (median of rounds)", "ours ms", "peer ms", "ratio",
                "pairs min..max");
    for (const auto& [label, pair] : rows) {
        const double a = Median(pair.first), b = Median(pair.second);
        // Leaves out rows where a benchmark did not run. Past this point both lists hold samples,
        // so the loop below sets lo and hi at least once.
        if (a <= 0 || b <= 0) continue;
        // The spread over the rounds taken as pairs (ours and its peer one
        // after the other), where both were measured alike.
        const auto& x = Samples()[pair.first];
        // This lookup cannot invalidate x, as references into a std::map survive insertions.
        const auto& y = Samples()[pair.second];
        double lo = 0, hi = 0;
        for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
            const double r = x[i] / y[i];
            lo = i == 0 ? r : std::min(lo, r);
            hi = i == 0 ? r : std::max(hi, r);
        }
        // The ratio is that of the two medians, not the median of the pair ratios. Ours 2, 4, 9
        // against 1, 4, 3 gives 4 / 3 = 1.33x, with pairs from 1.00 to 3.00.
        std::printf("%-44s %10.2f %10.2f %6.2fx %7.2f..%.2fx\n", label.c_str(), a * 1e3, b * 1e3, a / b, lo, hi);
    }
}

}  // namespace tallux::bench
