/*
 * Moves members between the current buffer and the selected club's member file, keeping three
 * things in step: the record, its key in the index and the category counts in the club record. A
 * change to an existing member takes two calls: TakeOutMember without del, which removes the old
 * key and count, and then SaveMember, which adds the new ones. SaveMember and DeleteMember wrap
 * their writes in one store operation and restore the session's club and clubCopy when it fails.
 */
#include "workspace/member_store.h"

#include "ui/messages.h"
#include "workspace/session.h"
#include "store/text.h"

namespace tallux {

namespace {
void memberFromOem(uint8_t* p) {
    auto* m = reinterpret_cast<MedlRec*>(p);
    MemberFromOem(*m);
}
}  // namespace

MemberStore::MemberStore(Session& session) : s_(session) { Blank(); }

void MemberStore::Blank() {
    BlankMember(current);
    currentRecNo = 0;
}

KeyRead MemberStore::ReadMember(int mode, std::string_view ansiKey, int32_t& recNo) {
    if (!s_.membersOpen()) return {false, true};
    KeyRead r = ReadByKey(s_.store(), s_.memberBlock(), mode, ansiKey, recNo, current.data(), &memberFromOem);
    if (r.found) {
        currentRecNo = recNo;
        cache.put(recNo, current);
    }
    return r;
}

bool MemberStore::SaveMember(bool isNew, int32_t& recNo) {
    Store& st = s_.store();
    if (!s_.membersOpen()) return false;
    // The member, its key and the club's counts are one change.
    const InfoRec clubBefore = s_.club;
    const InfoRec copyBefore = s_.clubCopy;  // what was read last, which the next write merges against
    st.BeginOperation();
    bool ok = saveMemberRecord(isNew, recNo);
    if (ok) ok = s_.WriteCurrentClubBack();
    if (ok && st.EndOperation()) return true;
    if (!ok) {
        // The abort must not hide the reason of the failure from the caller, so the status is
        // carried across it.
        const StoreStatus failed = st.status();
        st.AbortOperation();
        st.SetStatus(failed);
    }
    s_.club = clubBefore;
    s_.clubCopy = copyBefore;
    if (isNew) recNo = 0;
    else putBackKey(recNo);
    return false;
}

bool MemberStore::saveMemberRecord(bool isNew, int32_t& recNo) {
    Store& st = s_.store();
    // The limit works out at 1398: with 1398 used records one more is added, with 1399 it is
    // refused.
    if (isNew && st.UsedRecs(s_.memberBlock()) > kMaxMembers - 2) {
        recNo = 0;
        ShowAnsiMessage(s_.ui(), style::kStatus,
                        Text("Maxantalet [") + IntRight(kMaxMembers, 4) + Text("] uppnått. Kan ej addera!"_ansi));
        return false;
    }
    // The file holds OEM text and the buffer ANSI; the ways out below convert back, or the next
    // save would convert the text twice.
    MemberToOem(current);
    if (isNew) {
        current.setDeletedMark(0);
        recNo = st.AddRec(s_.memberBlock(), current.data());
        if (!st.StoreOK()) {
            MemberFromOem(current);
            recNo = 0;
            return false;
        }
        currentRecNo = recNo;
        // The number is known only after AddRec, so the record is written a second time below,
        // with its number and sort key.
        current.setRecNo(recNo);
    }
    Text key = BuildSortKey(current);
    current.setSortKey(key);
    st.PutRec(s_.memberBlock(), recNo, current.data());
    bool ok = st.StoreOK();
    if (ok) {
        st.AddKey(s_.memberBlock(), 1, recNo, key);
        ok = st.StoreOK();
    }
    if (ok) CountMemberIn(s_.club, current.Av());
    MemberFromOem(current);
    if (ok) cache.put(recNo, current);
    return ok;
}

void MemberStore::putBackKey(int32_t recNo) {
    // The old key was taken out before the change: put the stored record's
    // key back so the member stays in the register.
    Store& st = s_.store();
    {
        const StoreStatus failed = st.status();
        MedlRec stored{};
        st.GetRec(s_.memberBlock(), recNo, stored.data());
        if (st.StoreOK() && stored.DeletedMark() == 0) {
            // The club restored by SaveMember was copied after TakeOutMember had counted the
            // member out, so the count goes in again with the key.
            st.AddKey(s_.memberBlock(), 1, recNo, stored.SortKey());
            if (st.StoreOK()) CountMemberIn(s_.club, OemToAnsiText(stored.Av()));
        }
        st.SetStatus(failed);
    }
}

// The index keeps the old key, so this suits only changes that leave the sort key as it was.
bool MemberStore::RewriteMember(int32_t recNo) {
    Store& st = s_.store();
    if (!s_.membersOpen() || recNo <= 0) return false;
    MemberToOem(current);
    current.setSortKey(BuildSortKey(current));
    st.PutRec(s_.memberBlock(), recNo, current.data());
    MemberFromOem(current);
    return st.StoreOK();
}

bool MemberStore::TakeOutMember(bool del, int32_t recNo, std::string_view ansiKey, bool searchByKey) {
    Store& st = s_.store();
    if (!s_.membersOpen()) return false;
    BlockHandle h = s_.memberBlock();
    if (searchByKey) {
        recNo = st.FindKey(h, 1, AnsiToOemText(ansiKey.substr(0, kMaxKeyLength)));
        if (!st.StoreOK()) recNo = 0;
    }
    // A search that found nothing arrives here as 0; with a file length of 5 the numbers 1 to 4
    // pass.
    if (!(recNo > 0 && recNo < st.FileLen(h))) return false;
    st.GetRec(h, recNo, current.data());
    if (!st.StoreOK()) return false;
    if (current.DeletedMark() != 0) return false;  // already gone: nothing to take out
    // The key to remove comes from the record itself, as ansiKey is used only when searchByKey is
    // set.
    Text storedKey = current.SortKey();
    st.DeleteKey(h, 1, recNo, storedKey);
    // A key that could not be taken out (the disk failed) must not be left
    // pointing at a record that is deleted and later reused.
    if (!st.StoreOK() && st.IsamError() != isam_err::DeleteKeyNotFound) return false;
    MemberFromOem(current);
    if (del) {
        st.DeleteRec(h, recNo);
        if (!st.StoreOK()) return false;
        currentRecNo = 0;
        ShowMessage(s_.ui(), style::kStatus, Text("Medlemmen \"") + storedKey + "\", raderad...");
    }
    // Only the count in memory changes here; DeleteMember or the SaveMember that follows writes
    // the club record.
    CountMemberOut(s_.club, current.Av());
    return true;
}

bool MemberStore::DeleteMember(int32_t recNo, std::string_view ansiKey, bool searchByKey) {
    Store& st = s_.store();
    const InfoRec clubBefore = s_.club;
    const InfoRec copyBefore = s_.clubCopy;
    st.BeginOperation();
    bool ok = TakeOutMember(true, recNo, ansiKey, searchByKey) && s_.WriteCurrentClubBack();
    if (!ok) {
        const StoreStatus failed = st.status();
        st.AbortOperation();
        s_.club = clubBefore;
        s_.clubCopy = copyBefore;
        st.SetStatus(failed);
        return false;
    }
    if (!st.EndOperation()) {
        s_.club = clubBefore;
        s_.clubCopy = copyBefore;
        return false;
    }
    return true;
}

}  // namespace tallux
