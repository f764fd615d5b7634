// A data directory with one club, its member file and year slot 1 open, for
// the tests of the counters and the competition register.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ui/messages.h"
#include "workspace/workspace.h"
#include "scripted_ui.h"
#include "testsupport.h"

namespace tallux::test {

// The order of the members matters: ui comes before workspace because workspace is built with it,
// and the reference and pointers that follow all lead into workspace. Code using them therefore
// works on one shared session.
struct CompetitionFixture : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    Workspace workspace{ui};
    Store& store = workspace.store;
    Session* s = &workspace.session;
    MemberStore* members = &workspace.members;
    CompetitionStore* comps = &workspace.competitions;

    void SetUp() override {
        ASSERT_TRUE(workspace.open(dir.str()));
        // The club block is created before OpenClubDb so that there is a file to open. It starts
        // without a record, so a blank club is filled in and stored before the member file and the
        // year are opened.
        store.CreateFileBlock(s->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        ASSERT_TRUE(store.StoreOK());
        s->OpenClubDb();
        BlankClub(s->club);
        s->club.setKlubbnamn("Klubb");
        s->club.setKategoriKod(1, "A");
        s->club.setKategoriKod(2, "B");
        int32_t n = 0;
        s->WriteClub(true, n);
        s->CreateMemberFile();
        ASSERT_TRUE(s->membersOpen());
        ASSERT_TRUE(s->SelectYear(1));
        ASSERT_EQ(s->club.Tävlingsår(), 1);
    }

    // Adds a member and returns its record number.
    int32_t addMember(const std::string& name, const std::string& lnr, const std::string& av) {
        members->Blank();
        members->current.setEfternamn(name);
        members->current.setLnr(lnr);
        members->current.setAv(av);
        int32_t rec = 0;
        // Passing true stores a new record, whose number comes back through rec.
        EXPECT_TRUE(members->SaveMember(true, rec));
        return rec;
    }

    // A late value of 1 marks a late entry. Category 1 is charged by the elite fee and 2 by the
    // youth fee, so entry(m, 1, 2) costs 50 × 1.5 = 75 with a youth fee of 50 and the factor *1.5.
    static EntrySlot entry(int32_t member, int late, int cat, const std::string& cls = "H21", int32_t start = 0,
                           int extra1 = 0) {
        EntrySlot e{};
        e.setMemberRecNo(member);
        e.setLate(late);
        e.setFeeCat(cat);
        e.setEntryClass(cls);
        e.setStartTime(start);
        e.setExtra1(extra1);
        return e;
    }
};

}  // namespace tallux::test
