/*
 * Checks a whole data directory and reports it line by line, first the files one at a time and
 * then what they say about one another. CheckDataDirectory lists the .dat files, sorts them by
 * kind and verifies each by itself. It then hands the directory to checkAcross, which opens the
 * files through a store of its own and recounts the members and entries of up to eight clubs
 * against their club records. The operation journal is read last. Faults go out through the line
 * callback and the run carries on after them; the error text is filled in only when the directory
 * cannot be listed.
 */
#include "app/file_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

#include "competitions/counters.h"
#include "store/ansi.h"
#include "store/anmrec.h"
#include "store/isam.h"
#include "store/lagrec.h"
#include "store/opjournal.h"
#include "store/record_keys.h"
#include "store/records.h"
#include "store/text.h"
#include "store/verify.h"
#include "workspace/copy_plan.h"

namespace tallux {

namespace {

namespace fs = std::filesystem;

// The length must exceed 4, so a file named just ".dat" is passed over and cutting off the last
// four characters always leaves a name.
bool endsWithDat(const std::string& f) {
    return f.size() > 4 && ::strcasecmp(f.c_str() + f.size() - 4, ".dat") == 0;
}

// Club database first, then member files, competition and team files, giro
// registers, fee ledgers and anything else, each group in name order.
int group(const std::string& base) {
    auto starts = [&](const char* p) { return ::strncasecmp(base.c_str(), p, std::char_traits<char>::length(p)) == 0; };
    // The full name has to be tested before the prefix: "MedlReda" also starts with "Medl" and
    // would otherwise sort as a member file, and the club database would be reported missing.
    if (::strcasecmp(base.c_str(), "MedlReda") == 0) return 0;
    if (starts("Medl")) return 1;
    if (starts("Anm")) return 2;
    if (starts("Lag")) return 3;
    if (starts("giro")) return 4;
    if (starts("Avg")) return 5;
    return 6;
}

// Pads to the two digits the file names use: 3 gives "03", 12 gives "12".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// What lies between the files: every entry row names a live member (or one
// above the member file, a deleted member's row), every team reference
// exists, the club record's member counts and sums are those of the
// member file and its entry statistics of each year those of the year's
// entries. Read-only, through the journal.
bool checkAcross(const std::string& dir, const CheckLine& line) {
    Store st;
    st.InitIsam(0, 200);
    bool ok = true;
    auto say = [&](const std::string& what) {
        line("  fel: " + what);
        ok = false;
    };
    const std::string db = (fs::path(dir) / "MedlReda").string();
    // No fault is lost by returning true: the caller has already reported a missing club database
    // from its list of names.
    if (!st.BlockExists(db)) return true;
    BlockHandle cdb = st.OpenFileBlockOf(db, 7892, true);
    if (!st.StoreOK()) return true;  // reported with the file itself
    // Records are numbered from 1, so a file length of 4 means clubs 1 to 3. A length of 0 gives
    // -1 and the loop does not run.
    const int32_t clubs = std::min<int32_t>(st.FileLen(cdb) - 1, 8);
    for (int32_t c = 1; c <= clubs; ++c) {
        InfoRec club{};
        st.GetRec(cdb, c, club.data());
        // The files of a deleted or unreadable club are not compared here; they have had just
        // their own check.
        if (!st.StoreOK() || club.DeletedMark() != 0) continue;
        ClubFromOem(club);
        const std::string medl = "Medl" + two(c);
        line("Klubb " + std::to_string(c) + " (" + ansiToUtf8(TrimRight(club.Klubbnamn())) + "):");
        BlockHandle mh = st.OpenFileBlockOf((fs::path(dir) / medl).string(), 1113, true);
        if (!st.StoreOK()) {
            // A file that does not exist is told apart from one that exists but fails to open.
            // Either way the rest of this club is skipped, since its entries cannot be judged
            // without the member file.
            say(st.IsamError() == isam_err::NoDataFile && st.IsamDosError() == ENOENT
                    ? "klubbens medlemsfil " + medl + ".Dat saknas"
                    : medl + " kan inte öppnas");
            continue;
        }
        const int32_t memberLen = st.FileLen(mh);
        // Indexed by member record number, with place 0 unused. The size is held to at least 1 so
        // that a length of 0 or less cannot become a bad vector size.
        std::vector<bool> isLive(static_cast<std::size_t>(std::max(memberLen, 1)), false);
        // The recount starts from a copy of the club record with just the category counts and sums
        // set to zero, so CountMemberIn still finds the record's other fields as they were stored.
        InfoRec counted = club;
        for (int r = 0; r < info::kCategoryRows; ++r) {
            counted.setKategoriAntal(r, 0);
            counted.setKategoriSumma(r, Money());
        }
        for (int32_t n = 1; n < memberLen; ++n) {
            MedlRec m{};
            st.GetRec(mh, n, m.data());
            if (!st.StoreOK() || m.DeletedMark() != 0) continue;
            isLive[static_cast<std::size_t>(n)] = true;
            MemberFromOem(m);
            CountMemberIn(counted, m.Av());
        }
        // The years below need no more from this file than memberLen and isLive.
        st.CloseFileBlock(mh);
        for (int r = 0; r < info::kCategoryRows; ++r) {
            // The sum is compared only where the count agrees, so a wrong row gives one line and
            // not two.
            if (counted.KategoriAntal(r) != club.KategoriAntal(r))
                say("klubbposten räknar " + std::to_string(club.KategoriAntal(r)) + " medlemmar i avgiftsrad " +
                    std::to_string(r) + ", " + medl + " har " + std::to_string(counted.KategoriAntal(r)));
            else if (counted.KategoriSumma(r) != club.KategoriSumma(r))
                say("klubbpostens summa i avgiftsrad " + std::to_string(r) + " stämmer inte med " + medl);
        }
        // The name holds the year first and then the club: year 2 of club 3 is Anm0203 and
        // Lag0203. A year without an entry file is skipped, its statistics uncompared.
        for (int y = 1; y <= 10; ++y) {
            const std::string anm = "Anm" + two(y) + two(c), lag = "Lag" + two(y) + two(c);
            if (!st.BlockExists((fs::path(dir) / anm).string())) continue;
            BlockHandle ah = st.OpenFileBlockOf((fs::path(dir) / anm).string(), 5318, true);
            if (!st.StoreOK()) {
                say(anm + " kan inte öppnas");
                continue;
            }
            BlockHandle th = st.OpenFileBlockOf((fs::path(dir) / lag).string(), 741, true);
            // When the team file cannot be opened the length counts as 0, and every team reference
            // of the year is then reported as missing.
            const int32_t teamLen = st.StoreOK() ? st.FileLen(th) : 0;
            const int32_t comps = st.FileLen(ah);
            // The year's entry statistics of the club record (its totals row:
            // the rows per category follow each member's category at the time
            // of entry), counted again from the entries: at least every entry
            // of a live member, at most those and the entries of members
            // deleted since (which stay counted until a repair).
            InfoRec live = club, all = club;
            live.clearYearStatistics(y);
            all.clearYearStatistics(y);
            for (int32_t n = 1; n < comps; ++n) {
                AnmRec a{};
                st.GetRec(ah, n, a.data());
                if (!st.StoreOK() || a.DeletedMark() != 0) continue;
                // The date is converted by itself because the record is still in its stored
                // character set here; CompetitionFromOem converts it further down.
                const std::string which = anm + " post " + std::to_string(n) + " (" +
                                          ansiToUtf8(OemToAnsiText(TrimRight(a.CompDate()))) + ")";
                for (int k = 1; k <= anm::kSlots; ++k) {
                    const int32_t m = a.Entry(k).MemberRecNo();
                    if (m <= 0 || m >= memberLen) continue;  // empty, or a deleted member's row
                    if (!isLive[static_cast<std::size_t>(m)])
                        say(which + ": anmälningsrad " + std::to_string(k) + " pekar på den raderade medlemsposten " +
                            std::to_string(m));
                }
                CompetitionFromOem(a);
                // Built once per competition, after the conversion, and used for all its entry
                // slots.
                const FeeTable fees = BuildFeeTable(a);
                for (int k = 1; k <= anm::kSlots; ++k) {
                    const EntrySlot slot = a.Entry(k);
                    const int32_t m = slot.MemberRecNo();
                    if (m <= 0) continue;
                    // Into a category row too (5, any): row 0 is the one compared.
                    AddEntryToStatistics(all, y, 5, slot, fees, +1);
                    // The range test must come before the lookup, since a row may point past the
                    // member file. With memberLen 5, a row for member 7 counts in "all" alone, as
                    // does a row for a deleted member 3.
                    if (m < memberLen && isLive[static_cast<std::size_t>(m)])
                        AddEntryToStatistics(live, y, 5, slot, fees, +1);
                }
                const int32_t t = a.TeamRecNo();
                if (t > 0) {
                    LagRec team{};
                    // The record is read only when its number lies inside the team file; a deleted
                    // team counts as missing.
                    bool there = t < teamLen;
                    if (there) {
                        st.GetRec(th, t, team.data());
                        there = st.StoreOK() && team.DeletedMark() == 0;
                    }
                    if (!there) say(which + ": laganmälan " + std::to_string(t) + " finns inte i " + lag);
                }
            }
            // Both ends are allowed. With 10 entries of live members and 12 in all, a stored count
            // of 10, 11 or 12 passes, while 9 or 13 is reported.
            auto within = [](auto lo, auto v, auto hi) { return lo <= v && v <= hi; };
            if (!within(live.StatAntalOrdinarie(y, 0), club.StatAntalOrdinarie(y, 0), all.StatAntalOrdinarie(y, 0)) ||
                !within(live.StatAntalEfteranm(y, 0), club.StatAntalEfteranm(y, 0), all.StatAntalEfteranm(y, 0)))
                say("klubbpostens statistik för år " + std::to_string(y) + " räknar " +
                    std::to_string(club.StatAntalOrdinarie(y, 0)) + "+" + std::to_string(club.StatAntalEfteranm(y, 0)) +
                    " anmälningar, " + anm + " har " + std::to_string(live.StatAntalOrdinarie(y, 0)) + "+" +
                    std::to_string(live.StatAntalEfteranm(y, 0)));
            else if (!within(live.StatAvgiftOrdinarie(y, 0), club.StatAvgiftOrdinarie(y, 0),
                             all.StatAvgiftOrdinarie(y, 0)) ||
                     !within(live.StatAvgiftEfteranm(y, 0), club.StatAvgiftEfteranm(y, 0), all.StatAvgiftEfteranm(y, 0)))
                say("klubbpostens anmälningsavgifter för år " + std::to_string(y) + " stämmer inte med " + anm);
            // The team file may have failed to open, and then there is no block to close.
            if (th != kNoBlock) st.CloseFileBlock(th);
            st.CloseFileBlock(ah);
        }
    }
    st.CloseFileBlock(cdb);
    return ok;
}

}  // namespace

CheckResult CheckDataDirectory(const std::string& dir, const CheckLine& line, std::string& error) {
    const CheckLine& say = line;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "\"" + dir + "\" är inget bibliotek";
        return CheckResult::Unreadable;
    }
    std::vector<std::string> bases;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string f = e.path().filename().string();
        if (e.is_regular_file(ec) && endsWithDat(f)) bases.push_back(f.substr(0, f.size() - 4));
    }
    if (ec) {
        error = "kan inte läsa \"" + dir + "\": " + ec.message();
        return CheckResult::Unreadable;
    }
    // By group first, then by name within it: Medl01 comes before Anm0101, although the alphabet
    // would put it after.
    std::sort(bases.begin(), bases.end(), [](const std::string& a, const std::string& b) {
        int ga = group(a), gb = group(b);
        return ga != gb ? ga < gb : a < b;
    });
    // Opening the directory finishes a copy or restore; check only reads.
    const bool planWaiting = CopyPlanWaiting(dir);
    if (planWaiting)
        say("  fel: en avbruten kopiering eller återställning till biblioteket är inte färdig (den görs färdig när "
            "biblioteket öppnas)");
    // A directory without data files counts as faulty, and the check ends here without looking at
    // the journal.
    if (bases.empty()) {
        line(dir + ": inga datafiler");
        return CheckResult::Faults;
    }
    bool allOk = true;
    // The club database is what the other files belong to.
    if (std::none_of(bases.begin(), bases.end(), [](const std::string& b) { return group(b) == 0; })) {
        // The remaining files are still verified, so the report covers them too.
        say("  fel: klubbdatabasen MedlReda.Dat saknas");
        allOk = false;
    }
    for (const auto& base : bases) {
        const std::string name = (fs::path(dir) / base).string();
        // The kind of file, and with it the key of its records, follows from
        // the record length its header states.
        VerifyReport r = verifyBlockOfLength(name, [](int32_t length) {
            // An empty key function is returned when the length is unknown or the kind has no key.
            const BlockKind* k = length > 0 ? BlockKindForLength(length) : nullptr;
            return k && k->keyOf ? RecordKeyFunction([k](const uint8_t* rec) { return k->keyOf(rec); })
                                 : RecordKeyFunction();
        });
        const BlockKind* kind = r.recordLength > 0 ? BlockKindForLength(r.recordLength) : nullptr;
        std::string text = base + ": ";
        if (r.recordLength > 0) {
            text += "postlängd " + std::to_string(r.recordLength);
            if (kind) text += " (" + ansiToUtf8(kind->name) + ")";
            text += ", platser " + std::to_string(r.slots) + ", levande poster " + std::to_string(r.liveRecords) +
                    ", raderade " + std::to_string(r.deletedRecords);
            if (r.keys > 0)
                text += ", indexposter " + std::to_string(r.indexEntries) +
                        (r.ok ? ", index stämmer" : ", index stämmer inte");
            else
                text += ", inget index";
        }
        // An unknown record length is mentioned in the line but does not decide the verdict; r.ok
        // does.
        if (!kind && r.recordLength > 0) text += ", okänd postlängd";
        text += r.ok ? "  OK" : "  FEL";
        say(text);
        for (const auto& p : r.problems) say("  fel: " + p);
        for (const auto& n : r.notes) say("  not: " + n);
        if (!r.ok) allOk = false;
    }
    // Called even when a file has already failed, so that its lines are always part of the report.
    if (!checkAcross(dir, line)) allOk = false;
    // A waiting copy or restore makes the result faulty even when every file is whole.
    if (planWaiting) allOk = false;
    // The operation journal, as the next open takes it.
    if (const int j = ::open(store::opJournalPath(dir).c_str(), O_RDONLY | O_CLOEXEC); j >= 0) {
        // Reached only when a journal could be opened; without one the directory can still be
        // whole.
        store::OpScan scan;
        const bool read = !store::scanOpJournal(j, scan);
        ::close(j);
        // A damaged header is a fault unless opTornHeaderHarmless accepts it, in which case it
        // becomes a note and leaves the result alone.
        if (!read || (scan.headerDamaged && !store::opTornHeaderHarmless(dir, scan))) {
            say("  fel: journalen är skadad (kör reparationen)");
            allOk = false;
        } else if (scan.headerDamaged) {
            say("  not: journalens huvud skrevs inte klart; allt den höll finns i filerna och huvudet skrivs om när "
                "biblioteket öppnas");
        } else if (!scan.records.empty() && scan.identity != 0 && scan.identity != store::readDirIdentity(dir)) {
            // Also just a note. It needs records in the journal and an identity other than 0 that
            // differs from the directory's; an empty journal, or one with identity 0, passes
            // without a line.
            say("  not: journalen hör till ett annat databibliotek; den läggs undan utan att spelas upp när "
                "biblioteket öppnas");
        }
    }
    say(allOk ? "Alla filer är hela." : "Fel hittades: reparera klubbens filer (tallux-cli repair).");
    return allOk ? CheckResult::Whole : CheckResult::Faults;
}


}  // namespace tallux
