/*
 * Reads, writes and deletes competition records together with the team record each may point to,
 * using current and team as the shared working copies. The files hold OEM text and callers see
 * ANSI, so a store converts the working copy to OEM, writes it and converts it back. The public
 * store, rewrite and remove calls run their private counterparts through whole(), which makes the
 * record changes and the club write-back one store operation. Session must have a year open,
 * otherwise reads find nothing and writes return false.
 */
#include "workspace/competition_store.h"

#include <functional>

#include "ui/messages.h"
#include "workspace/session.h"
#include "store/clock.h"
#include "store/text.h"

namespace tallux {

namespace {
// Gives the conversion the raw byte-pointer form that ReadByKey is handed; p must point at a
// complete AnmRec.
void competitionFromOem(uint8_t* p) { CompetitionFromOem(*reinterpret_cast<AnmRec*>(p)); }
void teamFromOem(uint8_t* p) { TeamRecordFromOem(*reinterpret_cast<LagRec*>(p)); }
}  // namespace

CompetitionStore::CompetitionStore(Session& session) : s_(session) {}

int32_t CompetitionStore::CountedEntries() const {
    return current.CntOrdElite() + current.CntOrdYouth() + current.CntOrdOther() + current.CntLateElite() +
           current.CntLateYouth() + current.CntLateOther();
}

bool CompetitionStore::HasEntries() const {
    // A nonzero team total decides alone: a total of -1 gives false even when CountedEntries() is
    // 5. The category counts matter only when the total is 0.
    if (team.TeamTotal() != 0) return team.TeamTotal() > 0;
    return CountedEntries() > 0;
}

KeyRead CompetitionStore::ReadCompetition(int mode, std::string_view ansiKey, int32_t& recNo) {
    if (!s_.yearOpen()) return {false, true};
    KeyRead r = ReadByKey(s_.store(), s_.entryBlock(), mode, ansiKey, recNo, current.data(), &competitionFromOem);
    if (!r.found) return r;
    currentRecNo = recNo;
    // Bring the team record in line; changes reach the file with the next store.
    int32_t t = current.TeamRecNo();
    if (t > 0) {
        // Fills team as a side effect, so current and team belong together once this returns.
        KeyRead tr = ReadTeamRecord(kReadNumber, t);
        if (!tr.found) {
            team = LagRec{};
            current.setTeamRecNo(0);
        } else if (team.TeamTotal() == 0) {
            // This delete happens during the read, outside whole(), while the zeroed number is so
            // far only in current.
            DropTeamRecord(true, current.TeamRecNo());
            current.setTeamRecNo(0);
        }
    } else {
        team = LagRec{};
    }
    // Put last, so the ring's copy carries the corrected team record number.
    ring.put(recNo, current);
    return r;
}

// A competition keeps a team record only while it has teams entered.
void CompetitionStore::storeTeamOfCurrent() {
    if (team.TeamTotal() <= 0) {
        if (current.TeamRecNo() > 0) DropTeamRecord(true, current.TeamRecNo());
        current.setTeamRecNo(0);
    } else {
        // Number 0 means no team record yet, so one is added and its number comes back through t.
        // Callers write current after this, or the new link would not reach the file.
        int32_t t = current.TeamRecNo();
        if (StoreTeamRecord(t == 0, t)) current.setTeamRecNo(t);
    }
}

// A competition, its team record and the club's statistics of the year are
// written as one change.
bool CompetitionStore::whole(const std::function<bool()>& change) {
    Store& st = s_.store();
    // WriteCurrentClubBack works on the session's club records, so both are saved here and put
    // back on failure. Nothing here restores current, team or the rings.
    const InfoRec clubBefore = s_.club;
    const InfoRec copyBefore = s_.clubCopy;  // what was read last, which the next write merges against
    st.BeginOperation();
    bool ok = change();
    if (ok && s_.membersOpen()) ok = s_.WriteCurrentClubBack();
    if (ok && st.EndOperation()) return true;
    if (!ok) {
        // Saved across the abort so that the caller sees the status of the step that failed.
        const StoreStatus failed = st.status();
        st.AbortOperation();
        st.SetStatus(failed);
    }
    s_.club = clubBefore;
    s_.clubCopy = copyBefore;
    return false;
}

bool CompetitionStore::StoreCompetition(bool isNew, int32_t& recNo) {
    const bool ok = whole([&] { return storeCompetitionRecord(isNew, recNo); });
    // AddRec may have handed out a number before a later step failed; that number belongs to an
    // undone record.
    if (!ok && isNew) recNo = 0;
    return ok;
}

bool CompetitionStore::RewriteCompetition(int32_t recNo) {
    return whole([&] { return rewriteCompetitionRecord(recNo); });
}

bool CompetitionStore::RemoveCompetition(bool removeRecord, bool byNumber, int32_t recNo, std::string_view ansiKey) {
    return whole([&] { return removeCompetitionRecord(removeRecord, byNumber, recNo, ansiKey); });
}

bool CompetitionStore::storeCompetitionRecord(bool isNew, int32_t& recNo) {
    Store& st = s_.store();
    if (!s_.yearOpen()) return false;
    BlockHandle h = s_.entryBlock();
    CompetitionToOem(current);
    // With the limit at 200, a count of 198 still passes and 199 is refused. Current is already
    // OEM here, so this exit too must convert it back.
    if (isNew && st.UsedRecs(h) > kMaxCompetitions - 2) {
        recNo = 0;
        currentRecNo = 0;
        ShowAnsiMessage(s_.ui(), style::kStatus,
                        Text("Maxantalet [") + IntRight(kMaxCompetitions, 4) + Text("] uppnått. Kan ej addera!"_ansi));
        CompetitionFromOem(current);
        return false;
    }
    if (isNew) {
        current.setDeletedMark(0);
        // Added first to obtain the number, then written again below with its own number and the
        // team record's in it.
        recNo = st.AddRec(h, current.data());
        if (!st.StoreOK()) {
            CompetitionFromOem(current);
            recNo = 0;
            return false;
        }
        currentRecNo = recNo;
        current.setRecNo(recNo);
    }
    storeTeamOfCurrent();
    st.PutRec(h, recNo, current.data());
    bool ok = st.StoreOK();
    if (ok) {
        // The key is built while current is still OEM, the form used in the file.
        st.AddKey(h, 1, recNo, CompetitionKey(current));
        ok = st.StoreOK();
    }
    CompetitionFromOem(current);
    if (ok) ring.put(recNo, current);
    return ok;
}

// Adds and deletes no key, so the index keeps the entry the record had before.
bool CompetitionStore::rewriteCompetitionRecord(int32_t recNo) {
    Store& st = s_.store();
    if (!s_.yearOpen() || recNo <= 0) return false;
    CompetitionToOem(current);
    storeTeamOfCurrent();
    st.PutRec(s_.entryBlock(), recNo, current.data());
    bool ok = st.StoreOK();
    CompetitionFromOem(current);
    if (ok) ring.put(recNo, current);
    return ok;
}

bool CompetitionStore::removeCompetitionRecord(bool removeRecord, bool byNumber, int32_t recNo, std::string_view ansiKey) {
    Store& st = s_.store();
    if (!s_.yearOpen()) return false;
    BlockHandle h = s_.entryBlock();
    if (!byNumber) {
        recNo = st.FindKey(h, 1, CompetitionKeyText(ansiKey));
        if (!st.StoreOK()) recNo = 0;
    }
    // Valid numbers run from 1 to FileLen - 1; a failed key lookup arrives here as 0 and is
    // rejected.
    if (!(recNo > 0 && recNo < st.FileLen(h))) return false;
    st.GetRec(h, recNo, current.data());
    if (!st.StoreOK() || current.DeletedMark() != 0) return false;
    Text storedDate = current.CompDate();
    // Built from the record just read, still OEM, so removal by number needs no ansiKey.
    st.DeleteKey(h, 1, recNo, CompetitionKey(current));
    CompetitionFromOem(current);
    // Without removeRecord only the key goes; the record and its team record stay, and current
    // holds what was read.
    if (!removeRecord) return true;
    st.DeleteRec(h, recNo);
    if (!st.StoreOK()) return false;
    currentRecNo = 0;
    ShowMessage(s_.ui(), style::kStatus, AnsiToOemText("Anmälningen \""_ansi) + storedDate + "\", raderad...");
    if (current.TeamRecNo() > 0) {
        DropTeamRecord(true, current.TeamRecNo());
        current.setTeamRecNo(0);
    }
    return true;
}

void CompetitionStore::NewCompetition() {
    current = AnmRec{};
    current.setLateFactor("*1.5");
    const InfoRec& c = s_.club;
    current.setFeeElite(c.AnmAvgiftElit());
    current.setFeeYouth(c.AnmAvgiftUngdom());
    current.setFeeOther(c.AnmAvgiftÖvriga());
    current.setLicenceRequired(c.Licenserade());
    current.setStartListFee(c.Startlisteavgift());
    current.setResultListFee(c.Resultatlisteavgift());
    current.setBadgeTable(c.Märkestabell());
    current.setCompWeekday(WeekdayName(0).substr(0, 7));
    if (theClock().DateText(12).size() < 10) theClock().ReadClock();
    Text year = theClock().DateText(12).substr(0, 4);
    // A year of 2024 gives "24-00-00" here and "20240000" in the deadlines below: month and day
    // are left zero to be filled in.
    current.setCompDate(year.substr(2, 2) + "-00-00");
    current.setEntryDeadline(WeekdayName(1) + " " + year + "0000");
    current.setLateEntryDeadline(WeekdayName(3) + " " + year + "0000");
    current.setLocalEntryDeadline(WeekdayName(5) + " " + year + "0000");
    currentRecNo = 0;
    team = LagRec{};
}

KeyRead CompetitionStore::ReadTeamRecord(int mode, int32_t& recNo) {
    KeyRead r;
    if (!s_.yearOpen()) return {false, true};
    Store& st = s_.store();
    BlockHandle h = s_.teamBlock();
    switch (mode) {
        case kReadFind:
        case kReadSearch:
        case kReadRewind:
            // These modes only rewind: nothing is read, and the next kReadNext starts at record 1.
            teamPosition = 0;
            recNo = 0;
            return {false, true};
        case kReadNext:
            recNo = ++teamPosition;
            break;
        default:
            break;
    }
    if (recNo <= 0 || recNo >= st.FileLen(h)) return {false, true};
    st.GetRec(h, recNo, team.data());
    if (!st.StoreOK()) return {false, true};
    teamFromOem(team.data());
    // A deleted record counts as not found, yet team has been overwritten with it. A caller
    // stepping with kReadNext can meet such gaps before the end of the file.
    r.found = team.DeletedMark() == 0;
    if (r.found) teamRing.put(recNo, team);
    return r;
}

bool CompetitionStore::StoreTeamRecord(bool isNew, int32_t& recNo) {
    Store& st = s_.store();
    if (!s_.yearOpen()) return false;
    BlockHandle h = s_.teamBlock();
    TeamRecordToOem(team);
    if (isNew) {
        team.setDeletedMark(0);
        recNo = st.AddRec(h, team.data());
        if (!st.StoreOK()) {
            TeamRecordFromOem(team);
            recNo = 0;
            return false;
        }
    }
    st.PutRec(h, recNo, team.data());
    bool ok = st.StoreOK();
    TeamRecordFromOem(team);
    if (ok) teamRing.put(recNo, team);
    return ok;
}

bool CompetitionStore::DropTeamRecord(bool remove, int32_t recNo) {
    Store& st = s_.store();
    if (!s_.yearOpen()) return false;
    BlockHandle h = s_.teamBlock();
    if (!(recNo > 0 && recNo < st.FileLen(h))) return false;
    // Read into a local record so that a failed read leaves team untouched.
    LagRec rec{};
    st.GetRec(h, recNo, rec.data());
    if (!st.StoreOK()) return false;
    if (remove) {
        // A record already marked deleted is not deleted again, but team is cleared all the same.
        // With remove false nothing is deleted and the record is loaded into team instead.
        if (rec.DeletedMark() == 0) st.DeleteRec(h, recNo);
        team = LagRec{};
    } else {
        TeamRecordFromOem(rec);
        team = rec;
    }
    return st.StoreOK();
}

}  // namespace tallux
