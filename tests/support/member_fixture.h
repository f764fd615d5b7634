// A club with an open member file in a temporary data directory, for the
// tests of the member register and the member form.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/messages.h"
#include "workspace/workspace.h"
#include "scripted_ui.h"
#include "store/isam.h"
#include "store/text.h"
#include "testsupport.h"

namespace tallux::test {

struct MemberFileFixture : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    Workspace workspace{ui};
    Store& store = workspace.store;
    Session* session = &workspace.session;
    MemberStore* members = &workspace.members;

    void SetUp() override {
        ASSERT_TRUE(workspace.open(dir.str()));
        store.CreateFileBlock(session->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        ASSERT_TRUE(store.StoreOK());
        session->OpenClubDb();
        ASSERT_TRUE(session->clubDbReady());
        BlankClub(session->club);
        session->club.setKlubbnamn("OK Tälje"_ansi);
        int32_t n = 0;
        session->WriteClub(true, n);
        session->CreateMemberFile();
        ASSERT_TRUE(session->membersOpen());
    }
    void TearDown() override {
        workspace.close();
        store.ExitIsam();
    }

    // Adds a member through the save path; returns its record number.
    int32_t addMember(std::string_view efternamn, std::string_view förnamn, std::string_view klass = {},
                      std::string_view av = "ZZ", std::string_view adress = {}, std::string_view persnr = {}) {
        members->Blank();
        auto& m = members->current;
        m.setEfternamn(efternamn);
        m.setFörnamn(förnamn);
        m.setKlass(klass);
        m.setAv(av);
        m.setAdress(adress);
        m.setPersnr(persnr);
        int32_t recNo = 0;
        EXPECT_TRUE(members->SaveMember(true, recNo));
        return recNo;
    }

    // The record as stored (texts ANSI).
    MedlRec stored(int32_t recNo) {
        MedlRec m;
        store.GetRec(session->memberBlock(), recNo, m.data());
        MemberFromOem(m);
        return m;
    }
    // The record found under an ANSI key, 0 when none.
    int32_t findKey(std::string_view ansiKey) {
        int32_t n = store.FindKey(session->memberBlock(), 1, AnsiToOemText(ansiKey));
        return store.StoreOK() ? n : 0;
    }
};

}  // namespace tallux::test
