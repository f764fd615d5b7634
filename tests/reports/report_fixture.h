// A data directory with one club, members and year slot 1 open, printed on
// recording surfaces with a fixed clock: the fixture of the competition
// reports.
#pragma once

#include <string>
#include <vector>

#include "../competitions/competition_fixture.h"
#include "../members/test_sorting_ui.h"
#include "../print/print_fixture.h"
#include "competitions/competition_source.h"
#include "competitions/counters.h"
#include "members/member_source.h"
#include "store/money.h"
#include "store/text.h"

namespace tallux::test {

// Records are written through the base class's members and comps and read back through the two
// sources, so a report under test sees what was stored and not the objects a test filled in. The
// host is declared before the engine that is given it, so it is destroyed after the engine.
struct ReportFixture : CompetitionFixture {
    RecordingHost host;
    std::unique_ptr<PrintEngine> engine;

    void SetUp() override {
        // Must come first: the lines below already use ui and s, which the base class prepares.
        CompetitionFixture::SetUp();
        theClock().setSource(std::make_unique<PrintFixedClock>());
        engine = std::make_unique<PrintEngine>(ui, host);
        engine->setFootText("Fottext");
        s->club.setKlubbnamn(A("OK Tälje"));
        s->club.setKlubbadress(1, A("OK Tälje"));
        s->club.setKlubbadress(2, A("Box 12"));
        s->club.setKlubbadress(3, A("151 21 Södertälje"));
        s->club.setStartlistemottagare(1, A("Åsa Berg"));
        s->club.setResultatlistemottagare(1, A("Bo Ek"));
    }
    void TearDown() override {
        engine.reset();
        // The clock outlives this fixture, so the system time is put back; otherwise tests run
        // later in the same process would see the fixed time.
        theClock().setSource(std::make_unique<SystemClockSource>());
    }

    int32_t addRunner(const std::string& efternamn, const std::string& fornamn, const std::string& lnr,
                      const std::string& klass, int32_t si = 0) {
        members->Blank();
        members->current.setEfternamn(A(efternamn));
        members->current.setFörnamn(A(fornamn));
        members->current.setLnr(lnr);
        members->current.setAv("A");
        members->current.setKlass(A(klass));
        members->current.setBrickSI(si);
        int32_t rec = 0;
        // EXPECT_TRUE records a failed save without ending the test, so the caller still gets
        // whatever rec holds.
        EXPECT_TRUE(members->SaveMember(true, rec));
        return rec;
    }

    // Stores the competition with its entries counted in as the entry table
    // leaves them; returns its record number.
    int32_t storeCompetition(const AnmRec& a) {
        comps->current = a;
        // The recount works on the current record and has to precede the store, or the record
        // would be written without its sums. The argument is not changed, so a caller who needs
        // the sums reads the record back.
        Counters counters(*s, *comps, *members);
        EXPECT_TRUE(counters.RecountEntries(+1));
        int32_t rec = 0;
        EXPECT_TRUE(comps->StoreCompetition(true, rec));
        return rec;
    }

    StoreCompetitionSource competitionSource() {
        return StoreCompetitionSource(store, s->entryBlock(), s->teamBlock());
    }
    StoreMemberSource memberSource() { return StoreMemberSource(store, s->memberBlock()); }

    RecordingSurface& out() { return *host.surface; }
    std::vector<std::string> lines(const RecordingSurface& r, int page) {
        std::vector<std::string> v;
        for (const auto& l : r.pageLines(page)) v.push_back(U(l));
        return v;
    }
    // Joins the pages in order, so a search does not depend on where a page break falls.
    std::vector<std::string> allLines(const RecordingSurface& r) {
        std::vector<std::string> v;
        for (int p = 0; p < r.pages(); ++p)
            for (auto& l : lines(r, p)) v.push_back(l);
        return v;
    }
    static bool has(const std::vector<std::string>& v, const std::string& needle) {
        for (const auto& l : v)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    // Gives the whole first line containing the needle, so a test can compare it exactly. With no
    // match it is empty and such a comparison fails.
    static std::string find(const std::vector<std::string>& v, const std::string& needle) {
        for (const auto& l : v)
            if (l.find(needle) != std::string::npos) return l;
        return {};
    }
};

}  // namespace tallux::test
