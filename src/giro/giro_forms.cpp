/*
 * Fills giro forms with payment texts and prints them on label sheets, one form per cell. The
 * series functions open a sheet, write message, amount and sender into a GiroRec for each form,
 * and hand it to PrintGiroForm, which draws the fields by the box table of the form kind. The
 * record is reused from form to form, so recipient and account must be set beforehand, as
 * SeriesPayee does, and stay the same through a series. EndSheet follows every StartSheet, also a
 * refused one, and an abort in the print engine ends a run between forms.
 */
#include "giro/giro_forms.h"

#include <algorithm>
#include <cstdio>

#include "competitions/competition_source.h"
#include "competitions/entry_table.h"
#include "competitions/picks.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "rules/classes.h"
#include "store/clock.h"
#include "store/text.h"
#include "ui/messages.h"
#include "ui/picks.h"
#include "ui/ui.h"

namespace tallux::giro {

namespace {

constexpr const char* kCrLf = "\r\n";
// The step from one character box to the next, and the extra step over the gap between kronor and
// öre.
constexpr int kCharPitch = 64, kPointGap = 36;
// FillMemberFeeForm, the two entry messages and MemberSender cut their texts to these lengths
// before they go into the record.
constexpr std::size_t kMessageMax = 1185, kSenderMax = 316;

using B = FieldDraw;
// Boxes are offsets from the cell's top left corner, as left, top, right, bottom. With CharBoxes
// and AmountBoxes the box is that of the last character; the earlier ones are placed leftwards
// from it.
constexpr FormBox kPostgiro[] = {
    {&giro::Reference, {1025, 130, 1075, 210}, B::CharBoxes},
    {&giro::Message, {200, 260, 1100, 580}, B::Text},
    {&giro::Sender, {1150, 380, 1930, 600}, B::Text},
    {&giro::ToAccount, {1785, 130, 1835, 210}, B::CharBoxes},
    {&giro::Recipient, {1150, 260, 1950, 340}, B::Text},
    {&giro::OwnAccount, {200, 700, 850, 755}, B::Text},
    {&giro::Amount, {1850, 670, 1900, 750}, B::AmountBoxes},
};
// Without a row for Reference, a reference in the record is not drawn on this form, nor on the 'N'
// form below.
constexpr FormBox kBankgiro[] = {
    {&giro::Message, {200, 80, 2050, 490}, B::Text},
    {&giro::Sender, {200, 540, 1100, 760}, B::Text},
    {&giro::ToAccount, {1140, 570, 1410, 650}, B::Text},
    {&giro::Recipient, {1420, 570, 2020, 650}, B::Text},
    {&giro::OwnAccount, {200, 800, 540, 850}, B::Text},
    {&giro::Amount, {1670, 430, 2030, 485}, B::RightText},
};
constexpr FormBox kNewBankgiro[] = {
    {&giro::Message, {110, 90, 2040, 370}, B::Text},
    {&giro::Sender, {110, 420, 1110, 600}, B::Text},
    {&giro::ToAccount, {1180, 670, 1620, 725}, B::Text},
    {&giro::Recipient, {1150, 420, 2000, 600}, B::Text},
    {&giro::OwnAccount, {110, 670, 550, 725}, B::Text},
    {&giro::Amount, {620, 670, 1100, 725}, B::RightText},
};

SheetRect moved(const SheetRect& r, int dx) { return {r.left + dx, r.top, r.right + dx, r.bottom}; }

void line(Text& out, std::string_view s) {
    out += s;
    out += kCrLf;
}

// The rate belongs to the competition, while charged tells from the entry whether it applies. i is
// 1 to 3; any other number reads as 3.
Money extraFee(const AnmRec& a, int i) {
    return i == 1 ? a.ExtraFee1() : i == 2 ? a.ExtraFee2() : a.ExtraFee3();
}

bool charged(const EntrySlot& e, int i) {
    return (i == 1 ? e.Extra1() : i == 2 ? e.Extra2() : e.Extra3()) != 0;
}

}  // namespace

// Any kind other than 'B' and 'N' gets the postgiro table. The span points at a constant table and
// so stays valid.
std::span<const FormBox> FormLayout(char kind) {
    if (kind == 'B') return kBankgiro;
    if (kind == 'N') return kNewBankgiro;
    return kPostgiro;
}

// Takes each field of the kind's table from the record as text and places it in its box. Boxed
// fields run backwards through the text because the right end is fixed: a shorter number leaves
// the leftmost boxes empty.
void DrawGiroForm(SheetPrinter& sp, const GiroRec& g, char kind, const SheetRect& cell) {
    for (const FormBox& f : FormLayout(kind)) {
        const SheetRect box{cell.left + f.box.left, cell.top + f.box.top, cell.left + f.box.right,
                            cell.top + f.box.bottom};
        Text value = GetText(g.data(), *f.field);
        switch (f.how) {
        case B::Text:
        case B::RightText:
            sp.FitText(value, box, f.how == B::RightText);
            break;
        // For the reference "123" the 3 goes at 1025 from the cell's left, the 2 at 961 and the 1
        // at 897.
        case B::CharBoxes: {
            SheetRect b = box;
            for (auto it = value.rbegin(); it != value.rend(); ++it) {
                sp.FitText(std::string_view(&*it, 1), b, false);
                b = moved(b, -kCharPitch);
            }
            break;
        }
        // An amount without a point is whole kronor and gets ".00"; otherwise its last two digits
        // would land in the öre boxes.
        case B::AmountBoxes: {
            // Kronor left of a gap, the two öre digits right of it.
            if (value.find('.') == Text::npos) value += ".00";
            SheetRect b = box;
            for (auto it = value.rbegin(); it != value.rend(); ++it) {
                // The point is not drawn, it only widens the step. For "125.50" the 0 and 5 stand
                // at 1850 and 1786, the next place moves from 1722 to 1686 for the 5, and the 2
                // and 1 follow at 1622 and 1558.
                if (*it == '.') {
                    b = moved(b, -kPointGap);
                    continue;
                }
                sp.FitText(std::string_view(&*it, 1), b, false);
                b = moved(b, -kCharPitch);
            }
            break;
        }
        }
    }
}

void PrintGiroForm(SheetPrinter& sp, const GiroRec& g, char kind) {
    sp.PrintItem([&](const SheetRect& cell) { DrawGiroForm(sp, g, kind, cell); });
}

// Puts n in place of each "###" with at least three digits: 7 gives "007", 1000 gives "1000" and a
// longer text. The scan goes on after what it replaced, so "####" becomes "007#".
Text NumberedMessage(std::string_view message, int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", n);
    Text out;
    for (std::size_t i = 0; i < message.size();) {
        if (message.compare(i, 3, "###") == 0) {
            out += digits;
            i += 3;
        } else {
            out.push_back(message[i++]);
        }
    }
    return out;
}

// True as soon as one copy was printed, even if the run was aborted after it.
bool PrintSingleGiro(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, const GiroRec& g,
                     char kind, int copies) {
    // Tested before StartSheet, so that a count of zero or less opens no sheet.
    if (copies < 1) return false;
    bool printed = false;
    if (sp.StartSheet("giroblanketter", setup, printSetting)) {
        PrintEngine& pr = sp.engine();
        pr.prstatus(1, "utskrift av giroblanketter");
        const bool numbered = g.Message().find("###") != Text::npos;
        GiroRec copy = g;
        for (int i = 1; i <= copies && !pr.praborted(); ++i) {
            pr.prprogress(i, copies);
            // Numbers from the untouched message in g; the copy's own message has lost its "###"
            // after the first round.
            if (numbered) copy.setMessage(NumberedMessage(g.Message(), i));
            PrintGiroForm(sp, copy, kind);
            printed = true;
        }
    }
    sp.EndSheet();
    return printed;
}

// Sets form kind and payee for a whole series. The question is whether to cancel, so Yes gives
// false and any other answer goes on with the empty field. g and kind are already changed when it
// returns false.
bool SeriesPayee(Ui& ui, const InfoRec& club, GiroRec& g, char& kind) {
    const int32_t typ = club.GiroTyp();
    kind = typ == 1 ? 'B' : typ == 2 ? 'N' : 'P';
    g.setToAccount(typ == 0 ? club.Postgiro() : club.Bankgiro());
    g.setRecipient(club.Klubbnamn());
    if (g.ToAccount().empty() || g.Recipient().empty()) {
        const BoxAnswer a = ui.messageBox(::tallux::BoxKind::YesNo, "", "Betalningsmottagare/GiroNr ej angivna. Avbryta ");
        if (a == BoxAnswer::Yes) return false;
    }
    return true;
}

// Name, address, and postcode with town. An empty part still takes its line, so the others do not
// move up.
Text MemberSender(const MedlRec& m) {
    Text s;
    line(s, m.Förnamn() + " " + m.Efternamn());
    line(s, m.Adress());
    line(s, m.Postnr() + " " + m.Adrort());
    return s.substr(0, kSenderMax);
}

// The first of the five rows whose code is the member's; a duplicate further down is not reached.
// 0 means no row and must be tested before the row's fee is asked for.
int MemberFeeRow(const InfoRec& club, const MedlRec& m) {
    for (int r = 1; r <= 5; ++r)
        if (club.KategoriKod(r) == m.Av()) return r;
    return 0;
}

// Builds the message as a list of lines: five fixed ones (club and date, accounts, blank, fee,
// blank), then the club's nine giro texts, placed by kind. Only message, amount and sender are
// set; recipient and account stay as they came in g.
void FillMemberFeeForm(const InfoRec& club, const MedlRec& m, char kind, std::string_view today, GiroRec& g) {
    std::vector<Text> lines;
    lines.push_back(PadSpaces(club.Klubbnamn() + " " + Text(today), 80));
    lines.push_back(PadSpaces("PG:" + club.Postgiro() + ", BG:" + club.Bankgiro(), 80));
    const int row = MemberFeeRow(club, m);
    const Money fee = row ? club.KategoriAvgift(row) : Money{};
    const Text feeText = row ? AmountRight(fee, 5) : Text("Okänd avgiftskategori"_ansi);
    lines.push_back(Text(80, ' '));
    lines.push_back(PadSpaces("Medlavg: " + feeText, 80));
    lines.push_back(Text(80, ' '));
    // The club's giro text: below, and by kind in the right half of the
    // first lines.
    const auto right = [&](std::size_t messageLine, int textLine) {
        Text& l = lines[messageLine - 1];
        // Overwrites the line from column 40, counted from 0. At most 39 characters end at column
        // 78, inside a line of 80. The line must be at least 40 long, or replace throws.
        const Text t = club.Girotext(textLine).substr(0, 39);
        l.replace(40, t.size(), t);
    };
    if (kind == 'P') {
        for (int k = 1; k <= 9; ++k) lines.push_back(club.Girotext(k));
    } else if (kind == 'B') {
        for (int k = 1; k <= 5; ++k) lines.push_back(PadSpaces(club.Girotext(k), 80));
        for (int k = 6; k <= 9; ++k) right(static_cast<std::size_t>(k - 5), k);
    } else {
        for (int k = 1; k <= 2; ++k) lines.push_back(PadSpaces(club.Girotext(k), 80));
        for (int k = 3; k <= 9; ++k) right(static_cast<std::size_t>(k - 2), k);
    }
    Text message;
    for (const Text& l : lines) line(message, l);
    g.setMessage(message.substr(0, kMessageMax));
    // The field is left empty for an unknown category and for a fee of zero; the message has its
    // fee line in both cases.
    g.setAmount(row && !fee.isZero() ? AmountRight(fee, 5) : Text());
    g.setSender(MemberSender(m));
}

// An extra that is not charged, or an entry made in time, leaves an empty line, so each line keeps
// its place whatever the entry holds.
Text EntryFormMessage(const InfoRec& club, const AnmRec& a, const EntrySlot& e, Money fee) {
    Text m;
    line(m, "\"" + a.Organiser() + "\"/ " + a.CompName() + " " + a.CompDate());
    line(m, "PG:" + club.Postgiro() + ", BG:" + club.Bankgiro());
    line(m, "");
    line(m, "Klass : \"" + e.EntryClass() + "\"");
    line(m, "Anmavg: " + AmountRight(fee, 7));
    for (int i = 1; i <= 3; ++i)
        line(m, charged(e, i) ? "Extra" + std::to_string(i) + " :" + AmountRight(extraFee(a, i), 7) : Text());
    line(m, "Extra4 :");
    line(m, e.Late() != 0 ? Text("Efteranmäld"_ansi) : Text());
    return m.substr(0, kMessageMax);
}

void MemberEntrySums::add(const MemberEntrySums& o) {
    for (auto [to, from] : {std::pair{&all, &o.all}, {&notStarted, &o.notStarted}, {&late, &o.late}}) {
        to->count += from->count;
        to->fees = to->fees + from->fees;
        to->extras = to->extras + from->extras;
    }
}

// The groups overlap: late entries and those not started are also in s.all, so the three counts
// must not be added together. The message box of the 'P' form is about half as wide as the others
// (900 against 1850 and 1930); there the figures stand below each other, elsewhere in a table.
Text EntrySummaryMessage(const InfoRec& club, char kind, const MemberEntrySums& s) {
    Text m;
    line(m, "\"" + club.Klubbnamn() + "\"");
    line(m, "PG:" + club.Postgiro() + ", BG:" + club.Bankgiro());
    if (kind == 'P') {
        const auto three = [&](std::string_view first, const EntrySums& e) {
            line(m, Text(first) + IntRight(e.count, 4));
            line(m, Text("Anmälningsavgift  : "_ansi) + AmountRight(e.fees, 7));
            line(m, "Logi mm           : " + AmountRight(e.extras, 7));
        };
        line(m, "");
        three("Antal anmälningar : "_ansi, s.all);
        line(m, "");
        three("Antal \"ej start\"  : ", s.notStarted);
        line(m, "");
        three("Antal efteranm... : ", s.late);
    } else {
        // Cuts or fills to exactly 17 characters, which keeps the columns in line: the heading
        // "antal" gets twelve dots after it.
        const auto cell = [](std::string_view t, char pad) {
            Text c(t.substr(0, 17));
            c.resize(17, pad);
            return c;
        };
        const auto row = [&](std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                             char pad) {
            // Four cells and three blanks make 71 characters, within the limit of 78. The first
            // cell is filled with blanks whatever pad is.
            line(m, (cell(a, ' ') + " " + cell(b, pad) + " " + cell(c, pad) + " " + cell(d, pad)).substr(0, 78));
        };
        row("", "antal", "avgift", "logi", '.');
        const auto sums = [&](std::string_view name, const EntrySums& e) {
            row(name, IntRight(e.count, 4), AmountRight(e.fees, 7), AmountRight(e.extras, 7), ' ');
        };
        sums("anmälningar"_ansi, s.all);
        sums("\"ej start\"", s.notStarted);
        sums("efteranmäln."_ansi, s.late);
    }
    return m.substr(0, kMessageMax);
}

// Returns -1 when the sheet did not start, otherwise the number of forms, which can be 0. A member
// that cannot be read is passed over and not counted. Afterwards g holds the texts of the last
// form.
int32_t PrintMemberFeeGiros(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, char kind,
                            const InfoRec& club, MemberSource& members, const std::vector<int32_t>& recNos,
                            GiroRec& g, std::string_view today) {
    Text date(today);
    // An empty today means the clock's date, taken once so that all forms of the run carry the
    // same one.
    if (date.empty()) {
        ReadClock();
        date = DateText(12);
    }
    int32_t printed = -1;
    if (sp.StartSheet("medlemsgiro", setup, printSetting)) {
        PrintEngine& pr = sp.engine();
        printed = 0;
        const auto n = static_cast<int32_t>(recNos.size());
        for (int32_t k = 0; k < n && !pr.praborted(); ++k) {
            pr.prprogress(k + 1, n);
            MedlRec m;
            if (!members.ReadMemberByNumber(recNos[static_cast<std::size_t>(k)], m)) continue;
            FillMemberFeeForm(club, m, kind, date, g);
            PrintGiroForm(sp, g, kind);
            ++printed;
        }
    }
    sp.EndSheet();
    return printed;
}

// One form per used entry slot, in the order of the competition list and then of the slots. The
// fee stands in the message; the amount field is left empty. Returns -1 when the sheet did not
// start.
int32_t PrintEntryGiros(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, char kind,
                        const InfoRec& club, CompetitionSource& competitions, MemberSource& members,
                        const std::vector<int32_t>& competitionNos, GiroRec& g) {
    int32_t printed = -1;
    if (sp.StartSheet("tävlingsgiro"_ansi, setup, printSetting)) {
        PrintEngine& pr = sp.engine();
        pr.prstatus(1, "Giro för tävlingsanmälan"_ansi);
        printed = 0;
        const auto n = static_cast<int32_t>(competitionNos.size());
        // One class for each fee category 0 to 3, through which ClassFee gives the category's fee.
        // Categories 0 and 3 share a class and so a fee.
        static constexpr const char* kClasses[4] = {"H60", "H21E", "H10", "H60"};
        for (int32_t k = 0; k < n && !pr.praborted(); ++k) {
            pr.prprogress(k + 1, n);
            AnmRec a;
            if (!competitions.ReadCompetitionByNumber(competitionNos[static_cast<std::size_t>(k)], a)) continue;
            Money fee[2][4];
            // Worked out once per competition instead of for each slot: fee[1][2] is the late fee
            // of category 2, by class H10.
            for (int late = 0; late < 2; ++late)
                for (int cat = 0; cat < 4; ++cat)
                    fee[late][cat] = ClassFee(late ? 'E' : ' ', kClasses[cat], kClasses[cat], FeesOf(a)).fee;
            for (int slot = 1; slot <= anm::kSlots && !pr.praborted(); ++slot) {
                const EntrySlot e = a.Entry(slot);
                if (!e.used()) continue;
                pr.prstatus(3, "Antal:" + IntRight(slot, 4) + "[" + IntRight(anm::kSlots, 4) + "]");
                MedlRec m;
                // An entry whose member cannot be read still gets its form, with a sender name
                // that says so.
                if (!members.ReadMemberByNumber(e.MemberRecNo(), m)) {
                    BlankMember(m);
                    m.setFörnamn("Okänd"_ansi);
                    m.setEfternamn("ev. raderad medlem");
                }
                const int late = e.Late() != 0 ? 1 : 0;
                // Keeps the index inside the fee table: a category of 7 becomes 3, and -1 becomes
                // 0.
                const int cat = std::clamp<int>(e.FeeCat(), 0, 3);
                g.setMessage(EntryFormMessage(club, a, e, fee[late][cat]));
                g.setAmount("");
                g.setSender(MemberSender(m));
                PrintGiroForm(sp, g, kind);
                ++printed;
            }
        }
    }
    sp.EndSheet();
    return printed;
}

// One form per member with the sums of the chosen competitions, none for a member without entries,
// then a form with the grand total. The total is not in the result: three members with entries
// give four forms and return 3.
int32_t PrintMemberEntryGiros(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, char kind,
                              const InfoRec& club, CompetitionSource& competitions, MemberSource& members,
                              const std::vector<int32_t>& memberNos, const std::vector<int32_t>& competitionNos,
                              GiroRec& g) {
    int32_t printed = -1;
    if (!sp.StartSheet("tävlingsgiro"_ansi, setup, printSetting)) {
        sp.EndSheet();
        return printed;
    }
    PrintEngine& pr = sp.engine();
    printed = 0;
    MemberEntrySums grand;
    const auto nm = static_cast<int32_t>(memberNos.size());
    const auto nc = static_cast<int32_t>(competitionNos.size());
    const auto chosen = [&](int32_t recNo) {
        return std::find(competitionNos.begin(), competitionNos.end(), recNo) != competitionNos.end();
    };
    for (int32_t k = 0; k < nm && !pr.praborted(); ++k) {
        pr.prprogress(k + 1, nm);
        const int32_t memberNo = memberNos[static_cast<std::size_t>(k)];
        MedlRec m;
        if (!members.ReadMemberByNumber(memberNo, m)) continue;
        pr.prstatus(1, "\"" + m.SortKey() + "\"");
        // The member's entries in the chosen competitions, in key order.
        MemberEntrySums sums;
        int c = 0;
        // Each member costs a pass over the competitions, where the entries are picked out by
        // member number.
        competitions.VisitCompetitions([&](int32_t recNo, const AnmRec& a) {
            if (!chosen(recNo)) return true;
            ++c;
            pr.prstatus(3, IntRight(c, 3) + " [" + IntRight(nc, 3) + "]");
            pr.prstatus(4, "\"" + a.Organiser() + "\"");
            for (int slot = 1; slot <= anm::kSlots; ++slot) {
                const EntrySlot e = a.Entry(slot);
                if (e.MemberRecNo() != memberNo) continue;
                const bool late = e.Late() != 0;
                // The fee follows the entry's class and the member's own class, not the stored fee
                // category that PrintEntryGiros uses.
                const Money fee = ClassFee(late ? 'E' : ' ', e.EntryClass(), m.Klass(), FeesOf(a)).fee;
                Money extras;
                for (int i = 1; i <= 3; ++i)
                    if (charged(e, i)) extras = extras + extraFee(a, i);
                const auto add = [&](EntrySums& s) {
                    ++s.count;
                    s.fees = s.fees + fee;
                    s.extras = s.extras + extras;
                };
                // An entry is added to each group it belongs to, so a late one that did not start
                // goes into all three. A placing of -3 counts as not started.
                add(sums.all);
                if (e.Placing() == -3) add(sums.notStarted);
                if (late) add(sums.late);
            }
            return true;
        });
        if (sums.all.count == 0) continue;
        g.setMessage(EntrySummaryMessage(club, kind, sums));
        g.setAmount("");
        g.setSender(MemberSender(m));
        PrintGiroForm(sp, g, kind);
        ++printed;
        grand.add(sums);
    }
    // After an abort the total would cover only part of the members, so it is left out. It is
    // printed even if no member had an entry.
    if (!pr.praborted()) {
        g.setMessage(EntrySummaryMessage(club, kind, grand));
        g.setAmount("");
        g.setSender("Sammanlagt \r\n\r\n\r\n");
        PrintGiroForm(sp, g, kind);
    }
    sp.EndSheet();
    return printed;
}

}  // namespace tallux::giro
