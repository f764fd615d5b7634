/*
 * Shows a competition's individual entries as an editable table and writes accepted edits back to
 * the record. Slots become cell texts, leaving a cell works out fees and badges from those texts,
 * and closing with OK turns the texts back into slots; row i stands for slot i throughout. Newly
 * picked members are the exception: they go straight into the record, so EditEntries keeps a copy
 * of the entries for Cancel. The optional recount takes the entries out of the totals before
 * editing and puts them back after either outcome.
 */
#include "competitions/entry_table.h"

#include <algorithm>
#include <cstring>

#include "ui/messages.h"
#include "ui/ui.h"
#include "competitions/picks.h"
#include "members/filter.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "rules/badges.h"
#include "store/text.h"

namespace tallux {

using namespace entrytable;

// ------------------------------------------------------------------ times

Text RunTimeText(int32_t seconds) {
    bool negative = seconds < 0;
    // Negating in 64 bits also works for the lowest 32-bit value. 3725 seconds give "062:05", 3600
    // give "060" without seconds, and -90 give "-001:30".
    int64_t s = negative ? -static_cast<int64_t>(seconds) : seconds;
    int64_t m = s / 60, sec = s % 60;
    Text t = IntZeroPad(static_cast<int32_t>(std::min<int64_t>(m, INT32_MAX)), 3);
    if (sec != 0) t += ":" + IntZeroPad(static_cast<int32_t>(sec), 2);
    return negative ? "-" + t : t;
}

namespace {

// The first two groups of digits of a time text and its sign.
int64_t readTime(std::string_view text, int64_t firstUnit, int64_t secondUnit) {
    // Any character that is not a digit ends a group, so "10:30" and "10.30" read alike. As a
    // start time they give 10 * 3600 + 30 * 60 = 37800. A text without digits gives 0, and a minus
    // counts just as the first character after leading blanks.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = i < text.size() && text[i] == '-';
    int64_t groups[2] = {0, 0};
    int n = 0;
    bool inGroup = false;
    // Reading stops after two groups: a run time typed as "1:02:03" is 1 minute 2 seconds, and the
    // last group is ignored.
    for (; i < text.size() && n < 2; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            // The cap keeps a long row of digits from overflowing here or in the multiplication by
            // the units below.
            groups[n] = std::min<int64_t>(groups[n] * 10 + (c - '0'), 100000000);
            inGroup = true;
        } else if (inGroup) {
            inGroup = false;
            ++n;
        }
    }
    int64_t v = groups[0] * firstUnit + groups[1] * secondUnit;
    v = std::min<int64_t>(v, INT32_MAX);
    return negative ? -v : v;
}

}  // namespace

// The cast fits, since readTime limits the value to INT32_MAX before it applies the sign.
int32_t ReadStartTime(std::string_view text) { return static_cast<int32_t>(readTime(text, 3600, 60)); }
int32_t ReadRunTime(std::string_view text) { return static_cast<int32_t>(readTime(text, 60, 1)); }

CompetitionFees FeesOf(const AnmRec& a) {
    CompetitionFees f;
    f.elite = a.FeeElite();
    f.youth = a.FeeYouth();
    f.other = a.FeeOther();
    f.lateFactor = a.LateFactor();
    return f;
}

std::string_view DeletedMemberName() {
    constexpr std::string_view text = "okänd medlem (raderad)"_ansi;
    // The text is static so that the returned view stays valid after the call.
    static const Text name(text);
    return name;
}

// ------------------------------------------------------------------ table

namespace {

std::vector<TableColumn> entryColumns() {
    std::vector<Text> badges;
    for (int b = 0; b <= 9; ++b) badges.emplace_back(BadgeText(b));
    // The order must match the column indexes used with setCellText, from kName to kDelete. The
    // positions also depend on the widths: klass starts at 26 with width 8 and is followed by 35,
    // that is 26 + 8 + 1, so widening one column means moving the ones after it.
    return {
        TextColumn("namn", "namn anmäld medlem"_ansi, 0, kNameWidth),
        TextColumn("klass", "klassbeteckning", 26, 8),
        StepColumn("avg.", "avgiftskategori", 35, 4, {"", "elit", "ungd", Text("övr."_ansi)}),
        StepColumn("e", "markera för efteranmäld"_ansi, 40, 0, {" ", "X"}),
        StepColumn("1", "markera för extra avgift"_ansi, 41, 0, {" ", "X"}),
        StepColumn("2", "markera för extra avgift"_ansi, 42, 0, {" ", "X"}),
        StepColumn("3", "markera för extra avgift"_ansi, 43, 0, {" ", "X"}),
        TimeColumn("Stid", "starttid", 44, 5),
        NumberColumn("plac", "0=inga, -1=fels, -2=utg, -3=ejs, -4=inställt, -5=fullföljt"_ansi, 50),
        NumberColumn("nstart", "antal startande", 52),
        TimeColumn("ltid", "löptid (mmm:ss)"_ansi, 54, 6),
        TimeColumn("stid", "segrartid (mmm:ss)", 61, 6),
        StepColumn("m", "märke (G,S,B)"_ansi, 68, 2, badges),
        StepColumn("-", "Ange minus <-> för att radera anmälan"_ansi, 71, 0, {" ", "-"}),
    };
}

Text cut(Text s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

char mark(int flag) { return flag == 1 ? 'X' : ' '; }

}  // namespace

EntryTable::EntryTable(AnmRec& rec, MemberSource& members, InfoRec& club, Ui& ui, PickPort& picks)
    : TableModel(entryColumns(), kRowSize, kRows, "Rad"), rec_(rec), members_(members), club_(club), ui_(ui),
      picks_(picks) {}

Text EntryTable::buttonText(int ctl) const { return ctl == kCtlAnmal ? Text("&Anmäl"_ansi) : Text(); }

Text EntryTable::buttonHelp(int ctl) const {
    return ctl == kCtlAnmal ? Text("välj medlemmar för anmälan"_ansi) : Text();
}

const Text& EntryTable::alternativeClass(int row) const {
    // A static empty text lets the function return a reference for a row outside the table.
    static const Text none;
    return row >= 1 && row <= kRows ? alt_[static_cast<std::size_t>(row)] : none;
}

bool EntryTable::rowInUse(int row) const { return row >= 1 && row <= kRows && rec_.Entry(row).used(); }

void EntryTable::showStatus(std::string_view ansi) {
    status_ = cut(Text(ansi), kStatusCapacity);
    if (statusListener_) statusListener_();
}

Text EntryTable::memberName(int32_t recNo) {
    MedlRec m;
    // A member number that cannot be read changes just the name shown; the entry itself stays in
    // the record.
    if (recNo > 0 && members_.ReadMemberByNumber(recNo, m)) return cut(m.Förnamn() + " " + m.Efternamn(), kNameWidth);
    return Text(DeletedMemberName());
}

void EntryTable::FillRow(int i) {
    uint8_t* row = rowAddress(i);
    if (!row) return;
    // Everything of the row is wiped first, so an unused slot gives an empty row with nothing left
    // from an earlier entry.
    std::memset(row, 0, kRowSize);
    auto k = static_cast<std::size_t>(i);
    alt_[k].clear();
    runShown_[k].clear();
    winShown_[k].clear();
    startShown_[k].clear();
    const EntrySlot s = rec_.Entry(i);
    if (!s.used()) return;
    setCellText(i, kName, memberName(s.MemberRecNo()));
    setCellText(i, kClass, s.EntryClass());
    // Keeps the class the row was filled with. It stays the same when the user types another
    // class, and setFeeFromClass hands both to ClassFee.
    alt_[k] = cellText(i, kClass);
    setCellText(i, kFeeCat, FeeCategoryText(s.FeeCat()));
    setCellText(i, kLate, Text(1, mark(s.Late())));
    setCellText(i, kExtra1, Text(1, mark(s.Extra1())));
    setCellText(i, kExtra2, Text(1, mark(s.Extra2())));
    setCellText(i, kExtra3, Text(1, mark(s.Extra3())));
    setCellText(i, kStart, StartTimeText(s.StartTime()));
    setCellNumber(i, kPlacing, s.Placing());
    setCellNumber(i, kStarters, s.Starters());
    setCellText(i, kRunTime, RunTimeText(s.RunTime()));
    setCellText(i, kWinnerTime, RunTimeText(s.WinnerTime()));
    setCellText(i, kBadge, BadgeText(s.Badge()));
    setCellText(i, kDelete, " ");
    // A time whose text is longer than its cell is kept as it was unless the
    // user types a new one.
    startShown_[k] = cellText(i, kStart);
    runShown_[k] = cellText(i, kRunTime);
    winShown_[k] = cellText(i, kWinnerTime);
}

void EntryTable::FillEntryRows() {
    for (int i = 1; i <= kRows; ++i) FillRow(i);
}

void EntryTable::StoreEntryRows() {
    for (int i = 1; i <= kRows; ++i) {
        // Starting from the stored slot keeps the member number, which has no column of its own.
        // The rows must have been filled before, since the times are compared with the texts
        // remembered then.
        EntrySlot s = rec_.Entry(i);
        if (cellText(i, kDelete) == "-" || !s.used()) {
            // The slot is emptied where it stands; later entries are not moved up here.
            rec_.clearEntry(i);
            continue;
        }
        auto k = static_cast<std::size_t>(i);
        s.setEntryClass(cellText(i, kClass));
        s.setFeeCat(FeeCategoryFromText(cellText(i, kFeeCat)));
        s.setLate(cellText(i, kLate) == "X" ? 1 : 0);
        s.setExtra1(cellText(i, kExtra1) == "X" ? 1 : 0);
        s.setExtra2(cellText(i, kExtra2) == "X" ? 1 : 0);
        s.setExtra3(cellText(i, kExtra3) == "X" ? 1 : 0);
        // Writing back an untouched time could lose part of it: a start at 36030 seconds shows as
        // "10:00" and would be read as 36000.
        if (cellText(i, kStart) != startShown_[k]) s.setStartTime(ReadStartTime(cellText(i, kStart)));
        if (cellText(i, kRunTime) != runShown_[k]) s.setRunTime(ReadRunTime(cellText(i, kRunTime)));
        if (cellText(i, kWinnerTime) != winShown_[k]) s.setWinnerTime(ReadRunTime(cellText(i, kWinnerTime)));
        s.setPlacing(cellNumber(i, kPlacing));
        s.setStarters(cellNumber(i, kStarters));
        s.setBadge(BadgeCode(cellText(i, kBadge)));
        rec_.setEntry(i, s);
    }
}

// ------------------------------------------------------------------ "&Anmäl"

int EntryTable::AddEntrants() {
    leftOut_.clear();
    // Finds the highest slot in use. New entries go after it and gaps are not filled: with slots
    // 1, 2 and 5 in use the next one is 6.
    int last = 0;
    for (int i = kRows; i >= 1; --i)
        if (rec_.Entry(i).used()) {
            last = i;
            break;
        }

    MultiPick pick;
    bool picked = false;
    {
        // The club's own filter is put back whatever happens in the pick.
        FilterPreset keep(club_, false);
        // The preset starts from the club's filter and replaces four settings; the others carry
        // over into the pick.
        FilterSettings preset = FilterSettings::Of(club_);
        preset.categoryFlags = {};
        preset.aktiva = 1;
        preset.funktionarer = 0;
        preset.fodelsear.clear();
        preset.ApplyTo(club_, false);
        MemberPickOptions o;
        o.sortWanted = false;
        o.askSort = false;
        o.filterOn = true;
        o.askFilter = true;
        o.showNumbers = true;
        // Members entered already are not offered again.
        o.leaveOut = [this, last](int32_t recNo) {
            for (int i = 1; i <= last; ++i)
                if (rec_.Entry(i).MemberRecNo() == recNo) return true;
            return false;
        };
        picked = PickMembers(ui_, picks_, members_, club_, pick, "Välj medlem(mar)"_ansi, o);
    }
    // Without a completed pick the record and the table are unchanged.
    if (!picked) return 0;

    int next = last + 1;
    const int first = next;
    int entered = 0;
    for (int m = 0; m < pick.MarkedCount(); ++m) {
        int32_t recNo = pick.MarkedRecord(m);
        if (recNo <= 0) continue;
        bool already = false;
        for (int i = 1; i <= last && !already; ++i) already = rec_.Entry(i).MemberRecNo() == recNo;
        if (already) continue;
        // The loop goes on when the table is full, so that the message can name everyone who was
        // left out.
        if (next > kRows) {
            leftOut_.push_back(recNo);
            continue;
        }
        MedlRec member;
        Text cls;
        // A member that cannot be read is still entered, with an empty class.
        if (members_.ReadMemberByNumber(recNo, member)) cls = member.Klass();
        EntrySlot s{};
        s.setMemberRecNo(recNo);
        s.setLate(0);
        s.setEntryClass(cls);
        // The class is taken from the slot, so the fee category follows the text as stored there.
        // The blank means not late, and both class arguments are the same because a new entry has
        // no other class yet.
        s.setFeeCat(ClassFee(' ', s.EntryClass(), s.EntryClass(), FeesOf(rec_)).category);
        // The slot must be written before FillRow, which builds the row from the record.
        rec_.setEntry(next, s);
        FillRow(next);
        redrawRow(next);
        ++next;
        ++entered;
    }

    if (!leftOut_.empty()) {
        constexpr std::string_view head = "Tävlingen rymmer högst "_ansi;
        Text msg(head);
        msg += std::to_string(kRows);
        msg += " anmälningar. "_ansi;
        msg += std::to_string(entered);
        msg += entered == 1 ? " medlem anmäldes, "_ansi : " medlemmar anmäldes, "_ansi;
        msg += std::to_string(leftOut_.size());
        msg += leftOut_.size() == 1 ? " fick inte plats och är inte anmäld:"_ansi
                                    : " fick inte plats och är inte anmälda:"_ansi;
        for (int32_t recNo : leftOut_) {
            MedlRec member;
            msg += "\r\n";
            if (members_.ReadMemberByNumber(recNo, member))
                msg += member.Lnr() + " " + member.Förnamn() + " " + member.Efternamn();
            else
                msg += DeletedMemberName();
        }
        ui_.messageBox(BoxKind::Info, "info", msg);
    }
    // With nothing entered, first may be kRows + 1, which is not a row of the table.
    if (entered > 0) goToCell(first, kClass);
    return entered;
}

void EntryTable::button(int ctl) {
    if (ctl == kCtlAnmal) AddEntrants();
}

// ------------------------------------------------------------------ cells

void EntryTable::cellEntered(int, int col) { showStatus(helpText(col)); }

void EntryTable::setFeeFromClass(int row) {
    // The flag comes from the cell, because the record does not get the user's changes until
    // StoreEntryRows.
    char late = cellText(row, kLate) == "X" ? 'E' : ' ';
    ClassFeeResult r = ClassFee(late, cellText(row, kClass), alternativeClass(row), FeesOf(rec_));
    setCellText(row, kFeeCat, FeeCategoryText(r.category));
    redrawCell(row, kFeeCat);
}

void EntryTable::copyToSameClass(int row, int col) {
    // Class and value are read before the loop, which also writes the row itself. Rows in use with
    // an empty class count as the same class.
    const Text cls = cellText(row, kClass);
    const Text value = cellText(row, col);
    for (int i = 1; i <= kRows; ++i) {
        if (!rowInUse(i) || cellText(i, kClass) != cls) continue;
        setCellText(i, col, value);
        redrawCell(i, col);
    }
}

void EntryTable::computeBadge(int row) {
    // The times are parsed from the cells, so the badge follows what is typed now. The badge
    // already shown is passed along, and BadgeFor decides what replaces it.
    Text badge = BadgeFor(cellText(row, kBadge), ReadRunTime(cellText(row, kRunTime)),
                          ReadRunTime(cellText(row, kWinnerTime)), cellText(row, kClass),
                          static_cast<int16_t>(rec_.BadgeTable()));
    setCellText(row, kBadge, badge);
    redrawCell(row, kBadge);
}

void EntryTable::cellLeft(int row, int col) {
    // Rows without an entry are not stored; they take none of the rules.
    if (!rowInUse(row)) return;
    // No rule tests whether the text has changed, so a fee category chosen by hand is replaced
    // whenever the class rule runs.
    switch (col) {
    case kClass: setFeeFromClass(row); break;
    case kStarters: copyToSameClass(row, kStarters); break;
    case kWinnerTime:
        copyToSameClass(row, kWinnerTime);
        computeBadge(row);
        break;
    case kRunTime: computeBadge(row); break;
    default: break;
    }
}

// ------------------------------------------------------------------ EditEntries

bool EditEntries(EntryEditing& e) {
    // Must come before the recount: returning after a -1 pass would leave the entries missing from
    // the totals.
    if (!EnoughMemory(static_cast<int32_t>(kRowSize * kRows))) {
        ShowMessage(e.ui, style::kInfo + style::kAsFilled,
                    AnsiToOemText("Minnet slut, vid inititering av datatabell"_ansi));
        return false;
    }
    // The entries have to be taken out while the record still holds them as they were counted in.
    if (e.recount) e.recount(-1);
    // The copy covers the entry slots alone. The totals need none, since the +1 recount builds
    // them up again from whichever entries remain.
    std::vector<uint8_t> copy(e.rec.data() + anm::kEntriesOffset,
                              e.rec.data() + anm::kEntriesOffset + anm::kEntriesSize);
    EntryTable table(e.rec, e.members, e.club, e.ui, e.picks);
    table.FillEntryRows();
    if (e.port.runEntryTable(table))
        table.StoreEntryRows();
    else
        std::memcpy(e.rec.data() + anm::kEntriesOffset, copy.data(), copy.size());
    // Runs after OK and Cancel alike, to balance the -1 pass above, and after the slots have their
    // final contents.
    if (e.recount) e.recount(+1);
    return true;
}

}  // namespace tallux
