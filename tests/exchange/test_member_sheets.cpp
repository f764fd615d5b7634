// Members as spreadsheets both ways: the .xlsx export's cells, the sheet
// reader's CSV dialects, and the import of members read back from a sheet.
#include <gtest/gtest.h>

#include <cstdlib>

#include "exchange/export.h"
#include "exchange/member_import.h"
#include "exchange/member_sheet_commands.h"
#include "exchange/members_csv.h"
#include "exchange/members_xlsx.h"
#include "exchange/sheet_reader.h"
#include "exchange_fixture.h"
#include "members/member_source.h"

using namespace tallux;

namespace {

// The python3 that has openpyxl (the system's; a user's own may lack it).
std::string pythonWithOpenpyxl() {
    // Asks each interpreter to import the module and takes the first that can; exit code 0 means
    // it could. An empty string means that none did, and the tests then skip what needs it instead
    // of failing.
    for (const char* p : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(p) + " -c 'import openpyxl' 2>/dev/null").c_str()) == 0) return p;
    return {};
}

// Writes the script into dir, runs it and returns what it printed, stdout and stderr together. A
// failed run gives the same text behind "FAILED: ", so the comparison in the test fails and shows
// the traceback. args goes to the shell as it is and is split at blanks, which is how the round
// trip hands over two paths in one string.
std::string runPython(const std::string& python, const std::string& dir, const std::string& script,
                      const std::string& args) {
    const std::string file = dir + "/script.py", out = dir + "/py-out.txt";
    {
        // The stream lives in this block only: it is flushed and closed before python opens the
        // file.
        std::ofstream f(file);
        f << script;
    }
    const std::string cmd = python + " " + file + " " + args + " > " + out + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::string text = test::readBytes(out);
    return rc == 0 ? text : "FAILED: " + text;
}

struct Club : test::Installation {
    Club() { addClub("OK Älgen"); }
    // Stores a member and returns the record number, by which the tests read the same record
    // again. Family and given name are converted to the files' code page; the other texts go in as
    // they are, so they must be plain ASCII. Blank comes first, or fields of the member before
    // would be carried over.
    int32_t add(const std::string& lnr, const std::string& family, const std::string& given,
                const std::string& persnr = "", const std::string& phone = "", int32_t si = 0,
                const std::string& postnr = "") {
        members->Blank();
        MedlRec& m = members->current;
        m.setLnr(lnr);
        m.setEfternamn(utf8ToAnsi(family));
        m.setFörnamn(utf8ToAnsi(given));
        m.setPersnr(persnr);
        m.setTelefon(phone);
        m.setPostnr(postnr);
        m.setBrickSI(si);
        m.setAv("A");
        int32_t rec = 0;
        EXPECT_TRUE(members->SaveMember(true, rec));
        return rec;
    }
    // Reads the record through a source of its own from the store and not from members->current,
    // so it shows what has been stored and leaves an edit under way in current alone.
    MedlRec byNumber(int32_t recNo) {
        StoreMemberSource src(store, session->memberBlock());
        MedlRec m;
        EXPECT_TRUE(src.ReadMemberByNumber(recNo, m));
        return m;
    }
    // A sheet with faulty cells still gives true here; the faults are found in the plan's
    // problems. Nothing is written to the register until ApplyMemberImport gets the plan.
    MemberImportPlan plan(const std::string& path) {
        MemberImportPlan p;
        std::string error;
        EXPECT_TRUE(PlanMemberImport(*session, path, p, error)) << error;
        return p;
    }
    std::vector<std::string> report(const MemberImportPlan& p) { return p.ReportLines(); }
};

bool hasLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace

// ------------------------------------------------------------ reading CSV

TEST(SheetReader, ReadsTheCsvDialectsSpreadsheetsWrite) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string kind;
    };
    // One and the same table in four dialects, so one set of checks serves them all. Its cells
    // hold what a reader can split wrongly: the separators themselves, a line break and doubled
    // quotes. The Windows-1252 text has no line end after its last row, which must still count as
    // the third.
    const std::vector<Case> cases = {
        {"semicolons, BOM, CR LF", "\xEF\xBB\xBFNamn;Ort\r\n\"Berg; Åsa\";\"Gatan 1, lgh 2\"\r\n\"rad\r\ntvå\";\"sa \"\"hej\"\"\"\r\n",
         "CSV-fil (semikolon, UTF-8)"},
        {"commas, LF, no BOM", "Namn,Ort\n\"Berg; Åsa\",\"Gatan 1, lgh 2\"\n\"rad\r\ntvå\",\"sa \"\"hej\"\"\"\n",
         "CSV-fil (komma, UTF-8)"},
        {"Windows-1252", "Namn;Ort\r\n\"Berg; \xC5sa\";\"Gatan 1, lgh 2\"\r\n\"rad\r\ntv\xE5\";\"sa \"\"hej\"\"\"",
         "CSV-fil (semikolon, Windows-1252)"},
        {"UTF-16 with tabs", std::string("\xFF\xFE", 2), "CSV-fil (tabb, UTF-16)"},
    };
    for (Case c : cases) {
        if (c.kind.find("UTF-16") != std::string::npos) {
            const std::string utf8 = "Namn\tOrt\r\n\"Berg; Åsa\"\t\"Gatan 1, lgh 2\"\r\n\"rad\r\ntvå\"\t\"sa \"\"hej\"\"\"\r\n";
            // UTF-8 to UTF-16LE for the letters used here (all below U+0100).
            for (std::size_t i = 0; i < utf8.size(); ++i) {
                unsigned cp = static_cast<unsigned char>(utf8[i]);
                // A lead byte takes the next byte with it. For Å, C3 85, that is (03 << 6) | 05 =
                // C5, written as C5 00: the low byte goes first, as the mark FF FE announces.
                if (cp >= 0xC0) cp = ((cp & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
                c.bytes += static_cast<char>(cp & 0xFF);
                c.bytes += static_cast<char>(cp >> 8);
            }
        }
        SCOPED_TRACE(c.what);
        SheetTable t;
        std::string error;
        ASSERT_TRUE(ParseCsvSheet(c.bytes, t, error)) << error;
        EXPECT_EQ(t.kind, c.kind);
        ASSERT_EQ(t.rows.size(), 3u);
        for (const auto& r : t.rows) ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(t.rows[0][0].text, "Namn");
        EXPECT_EQ(t.rows[1][0].text, "Berg; Åsa");
        EXPECT_EQ(t.rows[1][1].text, "Gatan 1, lgh 2");
        // The break inside the quotes comes through as CR LF even from the file whose rows end in
        // LF alone: quoted text is kept as it was written.
        EXPECT_EQ(t.rows[2][0].text, "rad\r\ntvå");
        EXPECT_EQ(t.rows[2][1].text, "sa \"hej\"");
    }
    SheetTable t;
    std::string error;
    // A quote that is opened and not closed would draw the rest of the file into one cell, so the
    // reader must refuse it. The second text only begins like a zip file.
    EXPECT_FALSE(ParseCsvSheet("Namn\r\n\"Berg\r\n", t, error));
    EXPECT_NE(error.find("citattecken saknas"), std::string::npos);
    EXPECT_FALSE(ParseXlsxSheet("PK\x03\x04 inte en zip", t, error));
}

// ------------------------------------------------------------ writing .xlsx

TEST(MembersXlsx, TextStaysTextAndNumbersAreNumbers) {
    Club club;
    // The member number, the postcode and the phone number begin with 0. As number cells they
    // would lose it, 0008 becoming 8; the card number has no such zero and is written as a number.
    club.add("0008", "Öberg", "Åsa", "850312-1234", "0701234567", 412345, "01234");
    club.add("0012", "Ek", "Bo", "", "", 0);
    {
        // A long address, to see the column take its width.
        int32_t rn = 0;
        club.members->ReadMember(kReadRewind, {}, rn);
        ASSERT_TRUE(club.members->ReadMember(kReadNext, {}, rn).found);
        // A stored member is changed in this order throughout these tests: take out the record,
        // set the fields in current, save with false under the same number. The first record in
        // key order is Ek's, so the long address stands in row 2 of the sheet.
        ASSERT_TRUE(club.members->TakeOutMember(false, rn, {}, false));
        club.members->current.setAdress("Lilla Västergatan 112");
        ASSERT_TRUE(club.members->SaveMember(false, rn));
    }
    const std::string path = club.dir / "medlemmar.xlsx";
    Text msg;
    int32_t count = 0;
    ASSERT_TRUE(WriteMembersXlsxFile(*club.session, path, msg, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(test::U(msg), "Medlemmar skrivna till Excel-filen: 2.");

    // Our own reader: the cells' kinds as the workbook stores them.
    SheetTable t;
    std::string error;
    ASSERT_TRUE(ReadSheetFile(path, t, error)) << error;
    EXPECT_EQ(t.kind, "Excel-fil (.xlsx), bladet \"Medlemmar\"");
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0][0].text, "Medlemsnr");
    const SheetRow& ek = t.rows[1];  // key order: Ek first
    const SheetRow& oberg = t.rows[2];
    EXPECT_EQ(oberg[0].text, "0008");
    EXPECT_FALSE(oberg[0].number);
    EXPECT_EQ(oberg[4].text, "01234");
    EXPECT_FALSE(oberg[4].number);
    EXPECT_EQ(oberg[6].text, "0701234567");
    EXPECT_FALSE(oberg[6].number);
    EXPECT_EQ(oberg[7].text, "850312-1234");
    EXPECT_EQ(oberg[11].text, "412345");
    EXPECT_TRUE(oberg[11].number);
    EXPECT_TRUE(ek.size() < 12 || ek[11].text.empty());  // no card: no cell

    // openpyxl, an outside reader: types, the frozen header row, widths.
    const std::string py = pythonWithOpenpyxl();
    // Skipped only here: the checks with the program's own reader have run by now and still count.
    if (py.empty()) GTEST_SKIP() << "python3-openpyxl saknas";
    // Row 3 is Öberg's, behind the header and Ek. The cells at 0, 4, 6, 7 and 11 are columns A, E,
    // G, H and L; type s is text and n a number. Panes frozen at A2 keep row 1, the header, in
    // view.
    const std::string out = runPython(py, club.dir.path().string(), R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
r = ws[3]
print(ws.title, ws.freeze_panes)
print(";".join("%s:%s:%s" % (c.coordinate, c.data_type, c.value) for c in (r[0], r[4], r[6], r[7], r[11])))
print(ws.column_dimensions["D"].width >= len("Lilla Västergatan 112"), ws.column_dimensions["A"].width >= len("Medlemsnr"))
)", path);
    EXPECT_EQ(out, "Medlemmar A2\nA3:s:0008;E3:s:01234;G3:s:0701234567;H3:s:850312-1234;L3:n:412345\nTrue True\n");
}

// ------------------------------------------------------------ the round trip

TEST(MemberImport, AnEditedWorkbookChangesExactlyTheEditedCellsAndAddsTheNewRows) {
    const std::string py = pythonWithOpenpyxl();
    if (py.empty()) GTEST_SKIP() << "python3-openpyxl saknas";
    Club club;
    const int32_t berg = club.add("0008", "Berg", "Anna", "850312-1234", "0701234567", 0, "12345");
    const int32_t ek = club.add("0009", "Ek", "Bo", "900101-4321", "", 5555);
    // 0042 is the highest number in use, so the row added below without one must become 0043.
    const int32_t lind = club.add("0042", "Lind", "Eva", "", "", 0);
    const MedlRec bergBefore = club.byNumber(berg), ekBefore = club.byNumber(ek), lindBefore = club.byNumber(lind);
    const int16_t countBefore = static_cast<int16_t>(club.session->memberCount());
    const std::string path = club.dir / "m.xlsx", edited = club.dir / "m2.xlsx";
    Text msg;
    ASSERT_TRUE(WriteMembersXlsxFile(*club.session, path, msg));

    // Nothing edited: nothing to do.
    MemberImportPlan same = club.plan(path);
    EXPECT_TRUE(same.problems.empty()) << joined(same.ReportLines());
    EXPECT_TRUE(same.members.empty()) << joined(same.ReportLines());
    // members holds the rows with something to do and unchanged counts the others, so a workbook
    // just exported must come to none and 3.
    EXPECT_EQ(same.unchanged, 3);

    // Rows in key order: Berg (2), Ek (3), Lind (4).
    const std::string out = runPython(py, club.dir.path().string(), R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.active
ws["G2"] = "0709999999"        # Berg's phone, typed as text
ws["D3"] = "Gatan 1"           # Ek's address
ws["L3"] = 7777                # Ek's SI card, a number
ws["E4"] = "01230"             # Lind's postcode
ws.append(["", "Åkesson", "Örjan", "Ängsvägen 3", "54321", "Öby", "", "120505-1111", "", "B"])
wb.save(sys.argv[2]); print("ok")
)", path + " " + edited);
    ASSERT_EQ(out, "ok\n");

    MemberImportPlan plan = club.plan(edited);
    const auto lines = plan.ReportLines();
    ASSERT_TRUE(plan.problems.empty()) << joined(lines);
    EXPECT_EQ(plan.changedCount(), 3) << joined(lines);
    EXPECT_EQ(plan.newCount(), 1);
    EXPECT_TRUE(hasLine(lines, "Rad 2, medlem 0008 Berg Anna: Telefon \"0701234567\" → \"0709999999\"")) << joined(lines);
    EXPECT_TRUE(hasLine(lines, "Rad 3, medlem 0009 Ek Bo: Adress \"\" → \"Gatan 1\""));
    EXPECT_TRUE(hasLine(lines, "Rad 3, medlem 0009 Ek Bo: SI-bricka \"5555\" → \"7777\""));
    EXPECT_TRUE(hasLine(lines, "Rad 4, medlem 0042 Lind Eva: Postnr \"\" → \"01230\""));
    EXPECT_TRUE(hasLine(lines, "Rad 5, ny medlem 0043 Åkesson Örjan"));
    EXPECT_TRUE(hasLine(lines, "Ändrade medlemmar: 3 (4 fält), nya medlemmar: 1, oförändrade: 0, fel: 0"));

    ASSERT_TRUE(ApplyMemberImport(*club.session, *club.members, plan, msg)) << test::U(msg);
    EXPECT_EQ(test::U(msg), "Medlemmar ändrade: 3, nya: 1.");
    // Every byte but the edited fields (and the key they are part of) as before.
    MedlRec expect = bergBefore;
    expect.setTelefon("0709999999");
    EXPECT_EQ(club.byNumber(berg), expect);
    expect = ekBefore;
    expect.setAdress("Gatan 1");
    expect.setBrickSI(7777);
    MedlRec gotEk = club.byNumber(ek);
    // The address is part of the sort key, so Ek's key has changed with it. It is taken over from
    // the stored record to let the rest be compared, and is then checked by itself: Gatan comes
    // from the new address. Berg and Lind changed only phone and postcode, which leave the key
    // alone.
    expect.setSortKey(gotEk.SortKey());
    EXPECT_EQ(gotEk, expect);
    EXPECT_EQ(test::U(gotEk.SortKey()), "Ek                Bo   Gatan90");
    expect = lindBefore;
    expect.setPostnr("01230");
    EXPECT_EQ(club.byNumber(lind), expect);
    const auto all = club.allMembers();
    ASSERT_EQ(all.size(), 4u);
    const MedlRec& added = all[3];  // Å sorts last
    EXPECT_EQ(test::U(added.Efternamn()), "Åkesson");
    EXPECT_EQ(added.Lnr(), "0043");
    EXPECT_EQ(test::U(added.Adrort()), "Öby");
    EXPECT_EQ(added.Av(), "B");
    // The club's counts took the new member: row 0 holds every member.
    EXPECT_EQ(club.session->memberCount(), countBefore + 1);
    EXPECT_EQ(club.session->club.KategoriAntal(0), countBefore + 1);

    // Read again, the sheet changes nothing more.
    MemberImportPlan again = club.plan(edited);
    // The added row still has no number in the sheet. It must be recognised by the rest of what it
    // says, or reading the sheet again would add the same person once more.
    EXPECT_TRUE(again.members.empty()) << joined(again.ReportLines());
    EXPECT_EQ(again.unchanged, 4);
}

// ------------------------------------------------------------ other registers' sheets

TEST(MemberImport, ARegisterExportIsMatchedByPersonnummerAndByNameAndBirthDate) {
    Club club;
    const int32_t berg = club.add("0008", "Berg", "Anna", "850312-1234", "", 0);
    const int32_t ek = club.add("0009", "Ek", "Bo", "900101", "", 0);
    club.add("0010", "Ek", "Bo", "", "", 0);  // no birth date: never matched by name alone
    // Headings in another register's words, in mixed case and one with blanks around it. Mobil and
    // Telefon both fit the phone field, and Telefon is used although Berg has only a mobile
    // number: her phone stays empty.
    const std::string path = club.writeRaw("register.csv",
        "Förnamn,EFTERNAMN, Personnummer ,Födelsedatum,Gatuadress,Postnummer,Postort,Mobil,Telefon,Anteckning\n"
        "anna,berg,19850312-1234,,\"Gatan 1, lgh 2\",123 45,Åby,0701234567,,\n"
        "Bo,Ek,,1990-01-01,Vägen 2,54321,By,,08-123,ringer sent\n"
        "Cia,Dahl,20120505-1111,,Torget 1,11122,Stan,,,\n");
    MemberImportPlan plan = club.plan(path);
    const auto lines = plan.ReportLines();
    EXPECT_TRUE(hasLine(lines, "Kolumner som används: A Förnamn, B EFTERNAMN, C Personnummer → Personnr, "
                               "D Födelsedatum, E Gatuadress → Adress, F Postnummer → Postnr, G Postort → Ort, "
                               "I Telefon"))
        << joined(lines);
    EXPECT_TRUE(hasLine(lines, "Kolumner som lämnas: H Mobil (I används), J Anteckning")) << joined(lines);
    // The comma of Berg's address is named, with its row and column; nothing is written.
    ASSERT_EQ(plan.problems.size(), 1u) << joined(lines);
    EXPECT_EQ(plan.problems[0].row, 2);
    EXPECT_EQ(plan.problems[0].column, "E (Gatuadress)");
    EXPECT_TRUE(hasLine(lines, "Fel: Rad 2, kolumn E (Gatuadress): \"Gatan 1, lgh 2\" har ett kommatecken"));
    Text msg;
    // One faulty cell holds back the whole plan. Berg's row has other cells that fit, such as the
    // postcode, yet her record must stay as it was.
    EXPECT_FALSE(ApplyMemberImport(*club.session, *club.members, plan, msg));
    EXPECT_EQ(test::U(club.byNumber(berg).Adress()), "");

    const std::string fixed = club.writeRaw("register2.csv",
        "Förnamn,EFTERNAMN, Personnummer ,Födelsedatum,Gatuadress,Postnummer,Postort,Mobil,Telefon,Anteckning\n"
        "anna,berg,19850312-1234,,Gatan 1 lgh 2,123 45,Åby,0701234567,,\n"
        "Bo,Ek,,1990-01-01,Vägen 2,54321,By,,08-123,ringer sent\n"
        "Cia,Dahl,20120505-1111,,Torget 1,11122,Stan,,,\n");
    plan = club.plan(fixed);
    ASSERT_TRUE(plan.problems.empty()) << joined(plan.ReportLines());
    ASSERT_EQ(plan.members.size(), 3u);
    EXPECT_EQ(plan.members[0].recNo, berg);
    EXPECT_EQ(plan.members[0].matchedBy, "personnr");
    EXPECT_EQ(plan.members[1].recNo, ek);
    EXPECT_EQ(plan.members[1].matchedBy, "namn och födelsedatum");
    // Record number 0 means that no member was found and the row becomes a new one. The first row
    // was matched by personnummer in spite of its century, the second by name and birth date,
    // since that member has the six digits and no more.
    EXPECT_EQ(plan.members[2].recNo, 0);
    EXPECT_EQ(test::U(plan.members[2].after.Persnr()), "120505-1111");  // the century dropped, as the register keeps it
    ASSERT_TRUE(ApplyMemberImport(*club.session, *club.members, plan, msg)) << test::U(msg);
    const MedlRec b = club.byNumber(berg);
    // The address is not stored quite as the cell has it: lgh has been given a capital.
    EXPECT_EQ(test::U(b.Adress()), "Gatan 1 Lgh 2");
    EXPECT_EQ(test::U(b.Adrort()), "Åby");
    EXPECT_EQ(b.Postnr(), "123 45");
    EXPECT_EQ(b.Persnr(), "850312-1234");  // the same personnummer in another form: unchanged
    EXPECT_EQ(b.Telefon(), "");            // the column used was Telefon, empty for her
    EXPECT_EQ(club.byNumber(ek).Telefon(), "08-123");
    EXPECT_EQ(club.byNumber(ek).Persnr(), "900101");  // no personnummer, but the same birth date: kept
}

TEST(MemberImport, CellsThatDoNotFitAreNamedAndNothingIsWritten) {
    Club club;
    const int32_t berg = club.add("0008", "Berg", "Anna", "850312-1234");
    const MedlRec before = club.byNumber(berg);
    const std::string path = club.writeRaw("fel.csv",
        "\xEF\xBB\xBFMedlemsnr;Efternamn;Förnamn;Ort;SI-bricka;Extra 1;Klass\n"
        "8;Berg;Annabella Kristina Maria;Åby;12x;;\n"                    // 2: too long, not a number
        "0008;Berg;Anna;Łódź;;;\n"                                        // 3: a letter the files lack
        "9;Ek;Bo;Ort €;;40000;\n"                                         // 4: € has no code in 850; out of range
        "12345;Ek;Bo;;;;\"H21\nD21\"\n");                                 // 5: no member number; a line break
    MemberImportPlan plan = club.plan(path);
    const auto lines = plan.ReportLines();
    // The row and column of each problem, compared as a whole list. That fixes the order, row by
    // row and then from the left, and that there are just seven: one fault must not hide the next
    // in the same row.
    std::vector<std::pair<int, std::string>> where;
    for (const auto& p : plan.problems) where.emplace_back(p.row, p.column);
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "C (Förnamn)"}, {2, "E (SI-bricka)"}, {3, "D (Ort)"}, {4, "D (Ort)"}, {4, "F (Extra 1)"},
        {5, "A (Medlemsnr)"}, {5, "G (Klass)"}};
    EXPECT_EQ(where, expected) << joined(lines);
    // 9 + 1 + 8 + 1 + 5 = 24 characters with the blanks. The text is refused and not cut to 14,
    // since a shortened name could slip into the register unnoticed.
    EXPECT_TRUE(hasLine(lines, "Fel: Rad 2, kolumn C (Förnamn): \"Annabella Kristina Maria\" är för långt för fältet "
                               "(högst 14 tecken, här 24)"))
        << joined(lines);
    EXPECT_TRUE(hasLine(lines, "Fel: Rad 3, kolumn D (Ort): \"Łódź\" har tecknet \"Ł\", som datafilerna inte kan hålla"));
    EXPECT_TRUE(hasLine(lines, "Fel: Rad 4, kolumn F (Extra 1): \"40000\" är inget heltal -32768..32767"));
    Text msg;
    EXPECT_FALSE(ApplyMemberImport(*club.session, *club.members, plan, msg));
    EXPECT_NE(test::U(msg).find("Inget importerades"), std::string::npos);
    EXPECT_EQ(club.byNumber(berg), before);
    EXPECT_EQ(club.allMembers().size(), 1u);
}

TEST(MemberImport, TheImportIsOneOperationAndAStalePlanWritesNothing) {
    Club club;
    const int32_t berg = club.add("0008", "Berg", "Anna");
    const int32_t ek = club.add("0009", "Ek", "Bo");
    const std::string path = club.writeRaw("m.csv",
        "Medlemsnr;Efternamn;Förnamn;Telefon\n0008;Berg;Anna;111\n0009;Ek;Bo;222\n;Ny;Nils;333\n");
    MemberImportPlan plan = club.plan(path);
    ASSERT_TRUE(plan.canApply()) << joined(plan.ReportLines());
    ASSERT_EQ(plan.members.size(), 3u);
    // Ek changes after the preview was made: the import stops at him, and
    // Berg's change, made before it, goes with it.
    ASSERT_TRUE(club.members->TakeOutMember(false, ek, {}, false));
    // The class is no column of the sheet. The plan must count as stale all the same: a change in
    // a field it would not touch is enough.
    club.members->current.setKlass("H21");
    int32_t rec = ek;
    ASSERT_TRUE(club.members->SaveMember(false, rec));
    // Read after the change to Ek and right before the import. Berg's row comes first in the
    // sheet, so if the import were not undone as a whole, the comparison below would show her new
    // phone number.
    const MedlRec bergBefore = club.byNumber(berg);
    const int32_t count = club.session->club.KategoriAntal(0);
    Text msg;
    EXPECT_FALSE(ApplyMemberImport(*club.session, *club.members, plan, msg));
    EXPECT_EQ(test::U(msg), "Medlemmen 0009 Ek har ändrats sedan förhandsvisningen; läs in filen igen.");
    EXPECT_EQ(club.byNumber(berg), bergBefore);
    EXPECT_EQ(club.allMembers().size(), 2u);
    EXPECT_EQ(club.session->club.KategoriAntal(0), count);
    ASSERT_TRUE(club.session->membersOpen());

    // Made again, it goes in whole, and after a reopen it is all there.
    plan = club.plan(path);
    ASSERT_TRUE(ApplyMemberImport(*club.session, *club.members, plan, msg)) << test::U(msg);
    // Closing the member file and choosing the club again makes the checks below read what was
    // stored, not what the open session held.
    club.session->CloseMemberFile();
    club.session->SelectClub(1);
    EXPECT_EQ(club.byNumber(berg).Telefon(), "111");
    EXPECT_EQ(club.allMembers().size(), 3u);
    EXPECT_EQ(club.session->club.KategoriAntal(0), count + 1);
}

TEST(MemberImport, AmbiguousRowsAndTwoRowsForOneMemberAreRefused) {
    Club club;
    club.add("0008", "Berg", "Anna", "850312-1111");
    club.add("0009", "Berg", "Anna", "850312-2222");
    club.add("0012", "Ek", "Bo");
    club.add("0012", "Ek", "Britt");  // a number given twice, in an older register
    // Row 2 fits two members by name and birth date. Row 3 finds 0009 by personnummer, and row 4
    // finds the same member with the number written without its hyphen. Row 5 says 12, which two
    // members have as 0012.
    const std::string path = club.writeRaw("m.csv",
        "Medlemsnr;Efternamn;Förnamn;Födelsedatum;Personnr\n;Berg;Anna;19850312;\n;;;;850312-2222\n"
        ";Berg;Anna;;8503122222\n12;Ek;Bo;;\n");
    MemberImportPlan plan = club.plan(path);
    const auto lines = plan.ReportLines();
    // Three and not four: row 3 is a good row, and when two rows name one member it is the later
    // that is refused.
    ASSERT_EQ(plan.problems.size(), 3u) << joined(lines);
    EXPECT_TRUE(hasLine(lines, "Fel: Rad 2: flera medlemmar har samma namn och födelsedatum"));
    EXPECT_TRUE(hasLine(lines, "Fel: Rad 4: samma medlem (0009 Berg Anna) som rad 3"));
    EXPECT_TRUE(hasLine(lines, "Fel: Rad 5: flera medlemmar har medlemsnummer 0012")) << joined(lines);
}

TEST(MemberImport, ACellThatSaysWhatTheMemberHasIsNoProblemEvenWhereANewOneWouldBe) {
    Club club;
    const int32_t berg = club.add("0008", "Berg", "Anna");
    // An address with a comma, kept from long ago: our own sheet carries it back.
    club.members->current = club.byNumber(berg);
    ASSERT_TRUE(club.members->TakeOutMember(false, berg, {}, false));
    club.members->current.setAdress("Gatan 1, Lgh 2");
    int32_t rec = berg;
    ASSERT_TRUE(club.members->SaveMember(false, rec));
    // The register itself takes an address with a comma, as the save above shows; it is the import
    // that refuses one in a new value. Here the cell says what the member has already, so it is
    // neither a change nor a problem.
    const std::string same = club.writeRaw("same.csv", "Medlemsnr;Adress;Telefon\n0008;\"Gatan 1, Lgh 2\";123\n");
    MemberImportPlan plan = club.plan(same);
    EXPECT_TRUE(plan.problems.empty()) << joined(plan.ReportLines());
    ASSERT_EQ(plan.members.size(), 1u);
    // The phone alone. The address is equal, and the name fields, which have no column in the
    // sheet, are left as they are.
    ASSERT_EQ(plan.members[0].changes.size(), 1u);
    EXPECT_EQ(plan.members[0].changes[0].field, "Telefon");

    const std::string changed = club.writeRaw("changed.csv", "Medlemsnr;Adress\n0008;\"Gatan 2, Lgh 2\"\n");
    plan = club.plan(changed);
    ASSERT_EQ(plan.problems.size(), 1u) << joined(plan.ReportLines());
    EXPECT_EQ(plan.problems[0].column, "B (Adress)");
}

TEST(MemberImport, NumberAndDateCellsOfOtherProgramsAreRead) {
    const std::string py = pythonWithOpenpyxl();
    if (py.empty()) GTEST_SKIP() << "python3-openpyxl saknas";
    Club club;
    const int32_t berg = club.add("0008", "Berg", "Anna", "850312-1234");
    const int32_t ek = club.add("0009", "Ek", "Bo", "900101-4321");
    const std::string path = club.dir / "register.xlsx";
    // The member number, the postcode and the card as number cells, the
    // birth date as a date cell, as a typing user or another program leaves them.
    const std::string out = runPython(py, club.dir.path().string(), R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Export"
ws.append(["Medlemsnr", "Efternamn", "Förnamn", "Födelsedatum", "Postnummer", "SI-bricka", "Medlemsnummer"])
ws.append([8, "Berg", "Anna", None, 12345, 412345.0, 777])
ws.append([None, "Ek", "Bo", datetime.date(1990, 1, 1), 54321, None, 778])
wb.save(sys.argv[1]); print("ok")
)", path);
    ASSERT_EQ(out, "ok\n");
    MemberImportPlan plan = club.plan(path);
    const auto lines = plan.ReportLines();
    ASSERT_TRUE(plan.problems.empty()) << joined(lines);
    // Another register's "Medlemsnummer" is its own series, not ours: left.
    EXPECT_TRUE(hasLine(lines, "Kolumner som lämnas: G Medlemsnummer")) << joined(lines);
    ASSERT_EQ(plan.members.size(), 2u) << joined(lines);
    EXPECT_EQ(plan.members[0].recNo, berg);
    // The number cell 8 finds 0008. The card was given as 412345.0 and must be read as 412345,
    // without the decimal, and the date cell of row 3 must equal the 900101 with which Ek's
    // personnummer begins.
    EXPECT_EQ(plan.members[0].matchedBy, "medlemsnr");
    EXPECT_TRUE(hasLine(lines, "Rad 2, medlem 0008 Berg Anna: Postnr \"\" → \"12345\""));
    EXPECT_TRUE(hasLine(lines, "Rad 2, medlem 0008 Berg Anna: SI-bricka \"\" → \"412345\""));
    EXPECT_EQ(plan.members[1].recNo, ek);
    EXPECT_EQ(plan.members[1].matchedBy, "namn och födelsedatum");
    EXPECT_TRUE(hasLine(lines, "Rad 3, medlem 0009 Ek Bo: Postnr \"\" → \"54321\""));
    EXPECT_EQ(plan.members[1].changes.size(), 1u);  // the date cell is her personnummer's date: kept
}

// LibreOffice, where it is installed: the CSV file opens with every row's
// columns in place even with Comma ticked beside Semicolon, and a workbook
// LibreOffice has saved again reads back as no change.
TEST(MemberSheets, LibreOfficeOpensTheFilesAsTheyWereWritten) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice saknas";
    const std::string py = pythonWithOpenpyxl();
    if (py.empty()) GTEST_SKIP() << "python3-openpyxl saknas";
    Club club;
    const int32_t berg = club.add("0008", "Berg", "Anna", "850312-1234", "0701234567", 0, "01234");
    club.add("0009", "Ek", "Bo");
    club.members->current = club.byNumber(berg);
    ASSERT_TRUE(club.members->TakeOutMember(false, berg, {}, false));
    // The comma puts the CSV file to the test: with Comma ticked as a separator too, only the
    // quotes around this cell keep the address in one column and the class in its own.
    club.members->current.setAdress("Gatan 1, Lgh 2");
    club.members->current.setKlass("D21");
    int32_t rec = berg;
    ASSERT_TRUE(club.members->SaveMember(false, rec));
    const std::string dir = club.dir.path().string();
    Text msg;
    ASSERT_TRUE(WriteMembersCsvFile(*club.session, dir + "/m.csv", msg));
    ASSERT_TRUE(WriteMembersXlsxFile(*club.session, dir + "/m.xlsx", msg));
    // A profile of its own inside the test directory, so neither the user's settings nor a
    // LibreOffice already running has a part in the result.
    const std::string lo = "soffice -env:UserInstallation=file://" + dir + "/lo-profile --headless ";
    // In the filter text 44 and 59 are the character codes of comma and semicolon, and 34 is the
    // quote. The two conversions write to directories of their own, csv and lo, because both
    // results are called m.xlsx, as is the workbook the second one starts from.
    ASSERT_EQ(std::system((lo + "--infilter=CSV:44/59,34,76,1 --convert-to xlsx --outdir " + dir + "/csv " + dir +
                           "/m.csv >/dev/null 2>&1").c_str()),
              0);
    ASSERT_EQ(std::system((lo + "--convert-to xlsx --outdir " + dir + "/lo " + dir + "/m.xlsx >/dev/null 2>&1").c_str()),
              0);
    // The converted file is named after the CSV file.
    const std::string converted = std::filesystem::exists(dir + "/csv/m.xlsx") ? dir + "/csv/m.xlsx" : "";
    ASSERT_FALSE(converted.empty());
    const std::string rows = runPython(py, dir, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for r in ws.iter_rows(values_only=True):
    print(r[1], "|", r[3], "|", r[13], "|", r[17] if len(r) > 17 else None)
)", converted);
    // A comma taken as a separator would push the class one column to the right, away from its
    // heading. The None at the end of each row says that nothing stands in the eighteenth column.
    EXPECT_EQ(rows, "Efternamn | Adress | Klass | None\nBerg | Gatan 1, Lgh 2 | D21 | None\nEk | None | None | None\n");
    MemberImportPlan plan = club.plan(dir + "/lo/m.xlsx");
    EXPECT_TRUE(plan.problems.empty()) << joined(plan.ReportLines());
    EXPECT_TRUE(plan.members.empty()) << joined(plan.ReportLines());
    EXPECT_EQ(plan.unchanged, 2);
}

TEST(MemberImport, AMemberNumberIsMatchedByItsValue) {
    Club club;
    // The two sides are crossed: the register has 8 where the sheet has 0008, then 0012 where it
    // has 12. Both pairs are equal as numbers, so neither row becomes a new member.
    const int32_t berg = club.add("8", "Berg", "Anna");  // as an exchange import keeps "8"
    const int32_t ek = club.add("0012", "Ek", "Bo");
    const std::string path = club.writeRaw("m.csv", "Medlemsnr;Telefon\n0008;1\n12;2\n");
    MemberImportPlan plan = club.plan(path);
    ASSERT_TRUE(plan.problems.empty()) << joined(plan.ReportLines());
    ASSERT_EQ(plan.members.size(), 2u) << joined(plan.ReportLines());
    EXPECT_EQ(plan.members[0].recNo, berg);
    EXPECT_EQ(plan.members[1].recNo, ek);
}

TEST(MemberImport, AHeaderRowBelowATitleIsFound) {
    Club club;
    const int32_t berg = club.add("0008", "Berg", "Anna", "850312-1234");
    // Three lines stand above the headings, one of them empty. Row numbers count them too: the
    // headings are row 4 and the member row 5, as a user sees them in the spreadsheet.
    const std::string path = club.writeRaw("register.csv",
        "Medlemsförteckning OK Älgen\r\nUtskriven 2027-01-02\r\n\r\n"
        "Förnamn,Efternamn,Personnummer,Mobil\r\nAnna,Berg,19850312-1234,0701234567\r\n");
    MemberImportPlan plan = club.plan(path);
    const auto lines = plan.ReportLines();
    ASSERT_TRUE(plan.problems.empty()) << joined(lines);
    EXPECT_EQ(plan.kind, "CSV-fil (komma, UTF-8), rubrikraden är rad 4");
    ASSERT_EQ(plan.members.size(), 1u) << joined(lines);
    EXPECT_EQ(plan.members[0].recNo, berg);
    // With no Telefon column in the sheet, Mobil fills the phone field. In the register test above
    // it was left, since Telefon was there.
    EXPECT_TRUE(hasLine(lines, "Rad 5, medlem 0008 Berg Anna: Telefon \"\" → \"0701234567\"")) << joined(lines);
}
