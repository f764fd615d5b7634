// The table of reports that the desktop's Utskrifter menu and tallux-cli
// print both run.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/command_ids.h"
#include "app/report_table.h"

using namespace tallux;

TEST(ReportTable, EveryPrintCommandOfTheMenuIsOneReportFoundByNameAndNumber) {
    // Every command of Utskrifter (and the label sheets and giro form series)
    // that prints or writes a report; Gör anmälningslista numbers members.
    const int printed[] = {cmd::kPrintMemberListAll, cmd::kPrintMemberListMain, cmd::kPrintMemberLabels,
                           cmd::kPrintMemberFeeGiro, cmd::kPrintClassCheck, cmd::kPrintEntryForm,
                           cmd::kPrintFullEntryReport, cmd::kPrintEntryCounts, cmd::kPrintBadgesVentura,
                           cmd::kPrintBadgesPrinter, cmd::kPrintEntryLetter, cmd::kPrintInvitations,
                           cmd::kPrintEntries, cmd::kPrintResults, cmd::kPrintResultExchangeVentura,
                           cmd::kPrintResultExchangePrinter, cmd::kPrintResultExchangeHtml,
                           cmd::kPrintEntryStatistics, cmd::kPrintCompetitionLabels, cmd::kPrintCompetitionGiro,
                           cmd::kPrintMemberGiro};
    for (int id : printed) {
        const ReportEntry* e = FindReport(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(FindReport(e->name), e) << id;
    }
    EXPECT_EQ(FindReport(cmd::kPrintMakeEntryForm), nullptr);
    EXPECT_EQ(FindReport(0), nullptr);
    EXPECT_EQ(FindReport("memberlist"), nullptr);

    std::set<std::string_view> names;
    std::set<int> ids;
    std::size_t served = 0;
    for (const ReportEntry& e : ReportTable()) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_FALSE(e.summary.empty()) << e.name;
        EXPECT_NE(e.run, nullptr) << e.name;
        // The printed form comes first: it is what the command line prints.
        EXPECT_NE(e.ids[0], 0) << e.name;
        for (int id : e.ids)
            if (id != 0) {
                EXPECT_TRUE(ids.insert(id).second) << e.name << " " << id;
                ++served;
            }
        if (e.needs.yearNamed) EXPECT_TRUE(e.needs.year) << e.name;
        if (e.needs.giroForms) EXPECT_TRUE(e.needs.sheets) << e.name;
    }
    EXPECT_EQ(served, std::size(printed));
    EXPECT_EQ(FindReport(cmd::kPrintResultExchangeHtml)->ids[0], cmd::kPrintResultExchangePrinter);
    EXPECT_EQ(FindReport(cmd::kPrintBadgesVentura)->ids[0], cmd::kPrintBadgesPrinter);
}
