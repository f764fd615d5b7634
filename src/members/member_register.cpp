/*
 * Keeps a sorted list of member lines in step with the member store while members are added,
 * changed and deleted. Fill reads the store from the start and places each record through
 * insertLine; the buttons then act on the selected line's record number. Adding and changing share
 * editStep, which passes the store's current record through the form and back, then moves just the
 * one affected line. The store's current record is shared state, so it must be blanked or read
 * before editStep runs. An attached view is told of list and status changes.
 */
#include "members/member_register.h"

#include <algorithm>

#include "ui/messages.h"
#include "workspace/session.h"
#include "workspace/member_store.h"
#include "ui/sorting.h"
#include "store/text.h"

namespace tallux {

namespace {
constexpr int kListProgressEvery = 25;

bool Before(std::string_view orderA, std::string_view textA, std::string_view orderB, std::string_view textB) {
    // The collated texts decide first; the plain texts only separate lines that collate alike.
    if (int c = CompareSortTexts(orderA, orderB)) return c < 0;
    return CompareSortTexts(textA, textB) < 0;
}
}  // namespace

Text MemberListLine(const MedlRec& m) {
    return PadRight(m.Efternamn() + " " + m.Förnamn(), ' ', 25) + "\t" + m.Klass();
}

MemberRegister::MemberRegister(Session& session, MemberStore& members, Ui& ui, MemberDialogs& dialogs,
                               MemberFormServices services)
    : session_(session), members_(members), ui_(ui), dialogs_(dialogs), services_(std::move(services)) {}

std::string_view MemberRegister::buttonText(int ctl) {
    switch (ctl) {
    case kInsert: return "&Insert";
    case kChange: return "&Ändra"_ansi;
    case kDelete: return "&Radera";
    case kClose: return "&Åter"_ansi;
    default: return {};
    }
}

int32_t MemberRegister::recordNumber(int i) const {
    if (i < 0 || i >= lineCount()) return 0;
    return lines_[static_cast<std::size_t>(i)].recNo;
}

void MemberRegister::select(int i) {
    // A position outside the list clears the selection, and recordNumber then gives 0 for it,
    // which the change and delete steps take as nothing selected.
    selected_ = (i >= 0 && i < lineCount()) ? i : -1;
}

void MemberRegister::setStatus(std::string_view ansi) {
    status_ = Text(ansi.substr(0, kStatusCapacity));
    if (view_) view_->statusChanged();
}

void MemberRegister::changed() {
    if (view_) view_->listChanged();
}

int MemberRegister::insertLine(const MedlRec& m, int32_t recNo) {
    Line l{MemberListLine(m), {}, recNo};
    // The collation text is made once per line and stored, so the comparisons below need not build
    // it again.
    l.order = SwedishCollation(l.text);
    // The members come in key order, so a line mostly belongs at the end.
    const auto before = [](const Line& a, const Line& b) { return Before(a.order, a.text, b.order, b.text); };
    if (lines_.empty() || !before(l, lines_.back())) {
        lines_.push_back(std::move(l));
        return lineCount() - 1;
    }
    // upper_bound places a line after those equal to it, the same as the append above, so equal
    // lines keep the order in which they arrived.
    auto at = std::upper_bound(lines_.begin(), lines_.end(), l, before);
    const auto pos = at - lines_.begin();
    lines_.insert(at, std::move(l));
    return static_cast<int>(pos);
}

void MemberRegister::removeLine(int i) {
    if (i < 0 || i >= lineCount()) return;
    lines_.erase(lines_.begin() + i);
    // Only keeps the selection inside the list, giving -1 when it becomes empty. It does not
    // follow a selected line that shifts up, so callers that care set selected_ afterwards.
    if (selected_ >= lineCount()) selected_ = lineCount() - 1;
}

void MemberRegister::Fill() {
    lines_.clear();
    selected_ = -1;
    if (!session_.membersOpen()) {
        changed();
        return;
    }
    const int32_t total = session_.memberCount();
    ProgressStack& progress = ProgressOf(ui_);
    progress.open(3, "Vänta... medlemmar"_ansi, false);
    int32_t count = 0;
    int32_t recNo = 0;
    // The rewind must come before the first kReadNext, so that the walk starts at the beginning.
    members_.ReadMember(kReadRewind, {}, recNo);
    for (;;) {
        KeyRead r = members_.ReadMember(kReadNext, {}, recNo);
        if (r.atEnd) break;
        // A step that finds no record without being at the end is skipped and not counted.
        if (!r.found) continue;
        ++count;
        // The progress line is drawn for members 1, 26, 51 and so on, so a short list shows it
        // too.
        if (count % kListProgressEvery == 1)
            progress.line(2, Text("Antal ") + IntRight(count, 4) + " [" + IntRight(total, 4) + "]");
        insertLine(members_.current, recNo);
    }
    progress.close();
    if (!lines_.empty()) selected_ = 0;
    changed();
}

void MemberRegister::hover(int ctl) {
    switch (ctl) {
    case kClose: setStatus("Åter"_ansi); break;
    case kList: setStatus("Välj"_ansi); break;
    case kInsert: setStatus("Addera"); break;
    case kDelete: setStatus("Radera"); break;
    case kChange: setStatus("Ändra"_ansi); break;
    default: break;
    }
}

void MemberRegister::button(int ctl) {
    switch (ctl) {
    case kInsert: insertMember(); break;
    case kChange: changeMember(); break;
    case kDelete: deleteMember(); break;
    default: break;
    }
}

void MemberRegister::activate(int line) {
    select(line);
    changeMember();
}

void MemberRegister::insertMember() {
    if (!session_.membersOpen()) return;
    // Refuses once the count reaches kMaxMembers - 1, before the current record is touched.
    if (session_.memberCount() > kMaxMembers - 2) {
        setStatus("Maxantalet uppnått kan ej addera deltagare!"_ansi);
        return;
    }
    members_.Blank();
    editStep(true, 0);
}

void MemberRegister::changeMember() {
    int32_t recNo = recordNumber(selected_);
    if (recNo <= 0) {
        setStatus("Ingen vald");
        return;
    }
    // The list holds only line texts, so the full record is read again; this also makes it the
    // current record that editStep works on.
    KeyRead r = members_.ReadMember(kReadNumber, {}, recNo);
    if (!r.found) {
        setStatus("Ingen vald");
        return;
    }
    editStep(false, recNo);
}

void MemberRegister::editStep(bool isNew, int32_t recNo) {
    MemberForm form(session_, members_, services_);
    form.MemberToForm(members_.current);
    // Copied before the store and the form can alter the current record, so that a cancelled
    // change can put back exactly what was read.
    const MedlRec kept = members_.current;
    // The member's own key and category count come out for the edit, so its
    // key does not collide with itself and a changed category moves its count.
    if (!isNew && !members_.TakeOutMember(false, recNo, {}, false)) return;

    bool ok = dialogs_.runMemberForm(form);
    if (ok) form.FormToMember(members_.current);
    else members_.current = kept;
    // A cancelled new member ends here, since nothing was taken out and there is nothing to put
    // back.
    if (isNew && !ok) return;

    // A cancelled change stores the unchanged record again: its key and its
    // count go back in.
    int32_t savedNo = recNo;
    bool saved = members_.SaveMember(isNew, savedNo);
    if (!saved) {
        setStatus("Medlemmen kunde inte sparas!");
        changed();
        return;
    }
    if (!ok) return;
    // The old line is removed first because a changed name can belong elsewhere. Inserting
    // afterwards gives a position that is already right for the selection.
    if (!isNew) {
        for (int i = 0; i < lineCount(); ++i)
            if (lines_[static_cast<std::size_t>(i)].recNo == recNo) {
                removeLine(i);
                break;
            }
    }
    selected_ = insertLine(members_.current, savedNo);
    changed();
}

void MemberRegister::deleteMember() {
    int32_t recNo = recordNumber(selected_);
    // Starts as not found, so an empty selection and a record that cannot be read end in the same
    // message.
    KeyRead r{};
    if (recNo > 0) r = members_.ReadMember(kReadNumber, {}, recNo);
    if (!r.found) {
        setStatus("Ingen vald");
        return;
    }
    if (members_.current.AnmMark() > 0 &&
        !AskBeforeDestroyingAnsi(ui_, "Medlemmen är markerad anmäld till tävling. Raderas"_ansi)) {
        setStatus("ej tom!");
        return;
    }
    if (!members_.DeleteMember(recNo, {}, false)) {
        setStatus("Ingen vald");
        return;
    }
    int at = selected_;
    removeLine(at);
    selected_ = lineCount() == 0 ? -1 : std::min(at, lineCount() - 1);
    setStatus("raderad");
    changed();
}

}  // namespace tallux
