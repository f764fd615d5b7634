/*
 * Runs the commands that print address labels and membership fee forms, and checks the summary
 * line, the number of sheets and the text of the PDF. Each test makes its own club with a chosen
 * number of members. The fee forms need a payee in the club record, so that test runs one command
 * twice, before and after setPostgiro has written the account into the data directory.
 */
#include <gtest/gtest.h>

#include <string>

#include "print_cli_fixture.h"
#include "scripted_ui.h"
#include "store/ansi.h"
#include "workspace/workspace.h"

using namespace tallux;

namespace {

// The club's postgiro, stored as the club register stores it.
void setPostgiro(const std::string& data, const std::string& account) {
    // Works on the data files directly, so it must run between commands and close the workspace
    // before the next one starts. An ASSERT that fails here ends this helper, not the test that
    // called it.
    test::ScriptedUi ui;
    Workspace ws(ui);
    ASSERT_TRUE(ws.open(data));
    ws.session.OpenClubDb();
    ws.session.SelectClub(1);
    ws.session.club.setPostgiro(account);
    ws.session.club.setGiroTyp(0);
    ASSERT_TRUE(ws.session.WriteCurrentClubBack());
    ws.close();
}

TEST(CliSheets, MemberLabelsBecomeAPdfOfLabelSheets) {
    test::TempDir work;
    const std::string data = test::MakePrintData(work, 30);
    const std::string pdf = work / "etiketter.pdf";
    const auto r = test::RunCommand(test::CliWithoutDisplay() + " print labels-members --data " + data +
                                    " --club 1 --pdf " + pdf + " 2>" + (work / "err.txt"));
    ASSERT_EQ(r.status, 0) << test::readBytes(work / "err.txt");
    // 30 members, a heading and a count label on sheets of 24: two sheets,
    // one file; the summary counts every label.
    EXPECT_NE(r.out.find("labels-members: 32 etiketter (30 medlemmar), 2 ark, " + pdf), std::string::npos)
        << r.out;
    // 32 labels fill one sheet of 24 and put 8 on the next.
    EXPECT_EQ(test::PdfPages(pdf), 2);
    EXPECT_FALSE(std::filesystem::exists(work / "etiketter_2.pdf"));
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("Adresser. .."), std::string::npos);
    EXPECT_NE(text.find("OK Tälje"), std::string::npos);
    EXPECT_NE(text.find("Åkesson Åsa"), std::string::npos);
    EXPECT_NE(text.find("Utskrivna etiketter: 30 [ 30]"), std::string::npos);
}

TEST(CliSheets, MembershipFeeFormsNeedThePayeeAndPrintOnePerMember) {
    test::TempDir work;
    const std::string data = test::MakePrintData(work, 4);
    const std::string pdf = work / "giro.pdf";
    const std::string cmd = test::CliWithoutDisplay() + " print giro-members --data " + data + " --club 1 --pdf " + pdf;
    // The new club has no account yet, so the command stops with status 1 and says what is
    // missing.
    const auto refused = test::RunCommand(cmd + " 2>" + (work / "err.txt"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(test::readBytes(work / "err.txt").find("Betalningsmottagare/GiroNr ej angivna"), std::string::npos);

    setPostgiro(data, "12 34 56-7");
    const auto r = test::RunCommand(cmd + " 2>" + (work / "err.txt"));
    ASSERT_EQ(r.status, 0) << test::readBytes(work / "err.txt");
    // Two forms go on a sheet, so 4 members take 2 sheets.
    EXPECT_NE(r.out.find("giro-members: 4 giroblanketter, 2 ark"), std::string::npos) << r.out;
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("PG:12 34 56-7, BG:"), std::string::npos) << text;
    EXPECT_NE(text.find("Medlavg:"), std::string::npos);
}

}  // namespace
