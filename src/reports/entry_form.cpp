/*
 * Prints a two-column form of picked members and gives picked members new entry numbers in the
 * store. Both commands go through pickMembers, which lends the caller's club record to the pick
 * with preset filter and sort fields and then puts it back. EntryForm hands the resulting record
 * numbers to PrintEntryForm, so the pick's order becomes the order on paper. NumberMembers takes
 * each member out of the club record, changes its number and saves it again inside a store batch,
 * and judges the outcome after the batch has ended.
 */
#include "reports/entry_form.h"

#include <string>

#include "members/member_pick.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "reports/report_lines.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/messages.h"
#include "ui/picks.h"
#include "workspace/workspace.h"

namespace tallux::reports {

namespace {

constexpr std::string_view kTitle = "anmälningslista"_ansi;

void PrintEntryFormHeading(PrintEngine& pr, const InfoRec& club) {
    pr.prfont('N');
    pr.prlines("", 5);
    PrintClubAddresses(pr, club);
    pr.prfontpop();
    pr.prfont('S');
    pr.prlines("", 1);
    at(pr, 1, "Nr..");
    at(pr, 6, ".");
    at(pr, 10, " S.I.  Emit  ..Namn........");
    at(pr, 43, "Rnr..");
    at(pr, 50, "Klass");
    pr.prline("");
    pr.prrule();
    pr.prfontpop();
}

void PrintEntryFormMember(PrintEngine& pr, const MedlRec& m, int side) {
    pr.prfont('S');
    // The right half starts at the middle of the print column: with 120 characters c is 60, so the
    // class of a right-hand member stands at 110 instead of 50.
    const int c = side == 1 ? 0 : pr.prcolchars() / 2;
    const std::string lnr(TrimRight(m.Lnr()));
    // The limit of four digits and the digit test keep std::stoi from throwing on blank, mixed or
    // very long text. "0012" gives 12, while "12A" gives 0 and leaves the number column blank.
    bool digits = !lnr.empty() && lnr.size() <= 4;
    for (char ch : lnr) digits = digits && ch >= '0' && ch <= '9';
    const int number = digits ? std::stoi(lnr) : 0;
    if (number >= 1 && number <= 998) at(pr, c + 1, IntRight(number, 4));
    at(pr, c + 6, "O  ");
    Text name;
    if (m.BrickSI() != 0) name += IntRight(m.BrickSI(), 6) + ",";
    if (m.BrickEM() != 0) name += IntRight(m.BrickEM(), 6) + ",";
    name += m.Förnamn() + " " + m.Efternamn();
    // The cut counts the brick numbers too: two bricks of six digits and a comma take 14
    // characters and leave 22 for the name.
    pr.prtext(name.substr(0, 36));
    if (m.Ranking() != 0) at(pr, c + 43, IntRight(m.Ranking(), 5));
    at(pr, c + 50, m.Klass());
    pr.prfontpop();
}

bool pickMembers(Ui& ui, PickPort& picks, MemberSource& members, InfoRec& club, bool numbering,
                 std::vector<int32_t>& recNos) {
    // The whole record is kept and put back before the result is looked at, so a cancelled pick
    // and a finished one both leave the caller's settings unchanged.
    const InfoRec kept = club;
    PresetEntryFormPick(club, numbering);
    MemberPickOptions options;
    options.sortWanted = true;
    options.filterOn = true;
    MultiPick pick;
    const bool picked = PickMembers(ui, picks, members, club, pick, "Välj medlem(mar)"_ansi, options);
    club = kept;
    if (!picked) return false;
    for (int i = 0; i < pick.MarkedCount(); ++i) recNos.push_back(pick.MarkedRecord(i));
    return true;
}

}  // namespace

void PresetEntryFormPick(InfoRec& club, bool numbering) {
    for (int row = 1; row <= 5; ++row) club.setKategoriFilter(row, 0);
    club.setFilterFunktionärer(0);
    club.setFilterFödelseår("");
    club.setFilterAktiva(1);
    // The value is the key's place in the sort and 0 leaves it out, so old places are cleared
    // first. For the form, key 10 gets place 1, key 9 place 2, key 1 place 3 and key 2 place 4.
    for (int k = 1; k <= 10; ++k) club.setSortering(k, 0);
    club.setSortering(1, 3);
    club.setSortering(2, 4);
    club.setSortering(9, numbering ? 1 : 2);
    club.setSortering(10, numbering ? 2 : 1);
}

int32_t PrintEntryForm(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, MemberSource& members,
                       const std::vector<int32_t>& recNos, int32_t total, int year) {
    if (!pr.prinit(kTitle, settings)) {
        pr.prexit(false);
        return -1;
    }
    pr.prstatus(1, kTitle);
    pr.prfont('B');
    pr.prlines("", 4);
    pr.prline(Text(kTitle) + " " + std::to_string(year));
    pr.prline(club.Klubbnamn());
    pr.prline("");
    pr.prline("Tävling: ............................."_ansi);
    pr.prfontpop();
    pr.prrule();
    PrintEntryFormHeading(pr, club);
    const auto n = static_cast<int32_t>(recNos.size());
    // An odd count puts the extra member on the left. Five members give left = 3 and the rows 0/3,
    // 1/4 and 2 alone, so the form reads down the left half first.
    const int32_t left = n % 2 == 0 ? n / 2 : n / 2 + 1;
    int32_t count = 0;
    auto member = [&](int32_t index, int side) {
        MedlRec m;
        // A member that cannot be read leaves its half row blank and is not counted, so the total
        // at the foot can be lower than n.
        if (!members.ReadMemberByNumber(recNos[static_cast<std::size_t>(index)], m)) return;
        ++count;
        pr.prprogress(count, n);
        pr.prstatus(1, IntRight(count, 3) + " [" + IntRight(total, 3) + "]");
        pr.prstatus(2, "\"" + m.Förnamn() + " " + m.Efternamn() + "\"");
        PrintEntryFormMember(pr, m, side);
    };
    pr.prfont('S');
    // The abort is tested between rows, so a started row gets both halves and its rule; the foot
    // and prexit still follow.
    for (int32_t row = 0; row < left && !pr.praborted(); ++row) {
        pr.prlines(kTitle, 1);
        member(row, 1);
        if (left + row < n) member(left + row, 2);
        pr.prline("");
        pr.prrule();
    }
    pr.prfontpop();
    pr.prfont('N');
    pr.prlines("", 1);
    pr.prrule();
    pr.prrule();
    pr.prline("Antal aktiva medlemmar:" + IntRight(count, 3));
    pr.prfontpop();
    pr.prpictures();
    pr.prexit(false);
    return count;
}

int32_t EntryForm(PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks, MemberSource& members,
                  InfoRec& club, int year) {
    const int32_t total = members.MemberCount();
    std::vector<int32_t> recNos;
    if (!pickMembers(ui, picks, members, club, false, recNos)) return -1;
    return PrintEntryForm(pr, settings, club, members, recNos, total, year);
}

int32_t NumberMembers(Workspace& ws, PickPort& picks) {
    Ui& ui = ws.ui;
    if (!ShowMessage(ui, style::kYesNo, AnsiToOemText("Anmälningsnumren kommer att förstöras. Fortsätta"_ansi))) return -1;
    Session& s = ws.session;
    StoreMemberSource members(ws.store, s.memberBlock());
    const int32_t total = members.MemberCount();
    std::vector<int32_t> recNos;
    if (!pickMembers(ui, picks, members, s.club, true, recNos)) return -1;
    ProgressStack& p = ProgressOf(ui);
    p.open(4, "Skapar anmälningslista"_ansi, true);
    const BlockHandle h = s.memberBlock();
    // Each member is counted out of the club record and in again; when the
    // numbering is given up the counts must be as they were.
    const InfoRec clubBefore = s.club;
    const InfoRec copyBefore = s.clubCopy;
    // A batch that is already open belongs to the caller, so only one begun here is ended here.
    const bool batch = !ws.store.InBatch(h);
    if (batch) ws.store.BeginBatch(h);
    int32_t count = 0;
    for (int32_t recNo : recNos) {
        // A member that cannot be taken out is skipped before count is raised, which keeps the
        // numbers without gaps: if the second of three fails, the third gets "0002".
        if (!ws.members.TakeOutMember(false, recNo, {}, false)) continue;
        ++count;
        ws.members.current.setLnr(IntZeroPad(count, 4));
        p.line(2, AnsiToOemText(Text("Antal:") + IntRight(count, 3) + " [" + IntRight(total, 3) + "] \"" +
                                ws.members.current.SortKey() + "\""));
        int32_t saved = recNo;
        // The failed member gives its number back, and the loop ends without trying the rest.
        if (!ws.members.SaveMember(false, saved)) {
            --count;
            break;
        }
        if (p.cancelled()) break;
    }
    if (batch) ws.store.EndBatch(h);
    p.close();
    // Asked after EndBatch, so that an error from ending the batch is caught too.
    if (!ws.store.StoreOK()) {
        // Not one number is given unless all are (one change).
        // Committed but not written says itself that the numbers are saved.
        const bool saved = ws.store.IsamError() == isam_err::CommittedPending;
        // With CommittedPending the new numbers stand, so the session's club counts must stand
        // with them; after other errors both copies go back to what they were before the loop.
        if (!saved) {
            s.club = clubBefore;
            s.clubCopy = copyBefore;
        }
        ShowAnsiMessage(ui, style::kInfo,
                        saved ? StoreErrorText(ws.store.status())
                              : Text("Medlemmarna kunde inte numreras: "_ansi) + StoreErrorText(ws.store.status()));
        return -1;
    }
    return count;
}

}  // namespace tallux::reports
