// A data directory with one club, its member file, year slot 1 and one
// member "Ek", for the Qt tests of the competition dialogs.
#pragma once

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/isam.h"
#include "ui/messages.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"
#include "workspace/session.h"

namespace tallux::test {

// Answers every question with yes and the value offered.
class QuietUi : public Ui {
public:
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view, std::string_view) override { return BoxAnswer::Yes; }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t v) override { return v; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
};

struct QtClubFixture {
    QTemporaryDir dir;
    QuietUi ui;
    Store store;
    std::unique_ptr<Session> s;
    std::unique_ptr<MemberStore> members;
    std::unique_ptr<CompetitionStore> comps;
    int32_t member = 0;

    // False when the directory or the member could not be made.
    bool openClub() {
        if (!dir.isValid()) return false;
        store.InitIsam(0, 200);
        s = std::make_unique<Session>(store, ui);
        s->setDataDirectory(dir.path().toStdString());
        store.CreateFileBlock(s->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        s->OpenClubDb();
        BlankClub(s->club);
        s->club.setKlubbnamn("Klubb");
        int32_t n = 0;
        s->WriteClub(true, n);
        s->CreateMemberFile();
        if (!s->SelectYear(1)) return false;
        members = std::make_unique<MemberStore>(*s);
        comps = std::make_unique<CompetitionStore>(*s);
        members->Blank();
        members->current.setEfternamn("Ek");
        members->current.setAv("A");
        return members->SaveMember(true, member);
    }
    void closeClub() {
        comps.reset();
        members.reset();
        s.reset();
    }
};

}  // namespace tallux::test
