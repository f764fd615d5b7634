/*
 * Tests the CSV export of the member register, from the quoting of one field to a whole file on
 * disk. The round-trip test saves two members in a test installation, exports them with
 * WriteMembersCsvFile and parses the bytes with ReadCsv. That reader shares no code with the
 * exporter, so an error in the quoting rules can't cancel itself out. Where Python is installed,
 * its csv module gives a second opinion. The last test covers the refusals: a session with no
 * club, and a path whose directory is missing.
 */
#include <gtest/gtest.h>

#include "exchange/members_csv.h"
#include "exchange_fixture.h"
#include "members/member_source.h"

using namespace tallux;

namespace {

// RFC 4180 with ";" between fields: quoted fields may hold separators, line
// breaks and doubled quotes. Returns the rows; `bom` tells whether the text
// began with the UTF-8 byte-order mark, which is not part of the first field.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text, bool& bom) {
    std::size_t i = 0;
    // rfind with start position 0 can match at the very beginning and nowhere else, so it works as
    // a starts-with test.
    bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bom) i = 3;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, or the first of the pair
            // would end the field. Inside quotes, a""b gives a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            // Remembers that a field was opened, so a last row holding nothing but "" is still
            // kept when no line break follows it.
            any = true;
        } else if (c == ';') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // A CR LF pair ends the row here; a lone CR or LF outside quotes falls through and
            // becomes part of the field.
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            ++i;
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Text that ends in CR LF leaves nothing pending and gets no extra row, while a last row
    // without a line break is still added.
    if (any || !field.empty() || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(MembersCsv, FieldsAreQuotedOnlyWhereNeeded) {
    EXPECT_EQ(CsvField("Berg"), "Berg");
    EXPECT_EQ(CsvField(""), "");
    EXPECT_EQ(CsvField("a;b"), "\"a;b\"");
    EXPECT_EQ(CsvField("sa \"hej\""), "\"sa \"\"hej\"\"\"");
    EXPECT_EQ(CsvField("rad\r\nrad"), "\"rad\r\nrad\"");
    EXPECT_EQ(CsvField(" Andersson"), "\" Andersson\"");
    // A spreadsheet program may split at a comma as well (LibreOffice ticks it).
    EXPECT_EQ(CsvField("Gatan 1, lgh 2"), "\"Gatan 1, lgh 2\"");
    EXPECT_EQ(CsvField("Berg "), "\"Berg \"");
}

TEST(MembersCsv, TheFileReadsBackWithItsSwedishLettersAndAwkwardFields) {
    test::Installation inst;
    inst.addClub("OK Älgen");
    auto add = [&](const std::string& lnr, const std::string& family, const std::string& given,
                   const std::string& address, const std::string& phone, int32_t si) {
        inst.members->Blank();
        MedlRec& m = inst.members->current;
        m.setLnr(lnr);
        // The record takes ANSI text but the expectations below are UTF-8, so the export has to
        // convert back.
        m.setEfternamn(utf8ToAnsi(family));
        m.setFörnamn(utf8ToAnsi(given));
        m.setAdress(utf8ToAnsi(address));
        m.setTelefon(utf8ToAnsi(phone));
        m.setBrickSI(si);
        m.setKlass("D21");
        int32_t rec = 0;
        // A failed ASSERT inside the lambda returns from the lambda alone; the test itself goes
        // on.
        ASSERT_TRUE(inst.members->SaveMember(true, rec));
    };
    // Saved ahead of 0007 on purpose for the order check: the file must follow the key, not the
    // order of saving.
    add("0012", "Öberg-Ängström", "Åsa", "Storgatan 1; lgh \"3\"", "08-123 45", 412345);
    add("0007", "Ek", "Bo", " Gränd 2", "", 0);

    Text msg;
    int32_t count = 0;
    const std::string path = inst.dir / "medlemmar.csv";
    ASSERT_TRUE(WriteMembersCsvFile(*inst.session, path, msg, &count));
    EXPECT_EQ(count, 2);
    bool bom = false;
    const auto rows = ReadCsv(test::readBytes(path), bom);
    EXPECT_TRUE(bom);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Medlemsnr", "Efternamn", "Förnamn", "Adress", "Postnr", "Ort",
                                                 "Telefon", "Personnr", "Utdelningskod", "Avgiftskategori",
                                                 "Funktionärskod", "SI-bricka", "Emit-bricka", "Klass", "Ranking",
                                                 "Extra 1", "Extra 2"}));
    for (const auto& r : rows) EXPECT_EQ(r.size(), rows[0].size());
    // Key order: Ek before Öberg-Ängström (Ö sorts after the letters of ASCII).
    EXPECT_EQ(rows[1][0], "0007");
    EXPECT_EQ(rows[1][3], " Gränd 2");
    EXPECT_EQ(rows[1][11], "");  // no card: an empty cell, not 0
    EXPECT_EQ(rows[2][1], "Öberg-Ängström");
    EXPECT_EQ(rows[2][2], "Åsa");
    // Typed as "lgh" and read back as "Lgh": the capital is added on the way from setAdress to the
    // file.
    EXPECT_EQ(rows[2][3], "Storgatan 1; Lgh \"3\"");
    EXPECT_EQ(rows[2][6], "08-123 45");
    // The add helper sets no fee category, so this is what a member without one exports.
    EXPECT_EQ(rows[2][9], "ZZ");
    EXPECT_EQ(rows[2][11], "412345");
    EXPECT_EQ(rows[2][13], "D21");

    // Python's csv module, where it is installed, reads the file alike.
    if (std::system("python3 -c 'import csv' 2>/dev/null") == 0) {
        const std::string out = inst.dir / "py.txt";
        // utf-8-sig drops the byte-order mark and newline='' leaves line breaks to the csv module.
        // The output joins name, address and the row count, 3 with the header.
        const std::string cmd = "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',"
                                "newline=''),delimiter=';')); open(sys.argv[2],'w',encoding='utf-8').write(r[2][1]+'|'+"
                                "r[2][3]+'|'+str(len(r)))\" " + path + " " + out;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(test::readBytes(out), "Öberg-Ängström|Storgatan 1; Lgh \"3\"|3");
    }
}

TEST(MembersCsv, NoClubOrNoDirectoryWritesNothing) {
    test::Installation inst;
    Text msg;
    EXPECT_FALSE(WriteMembersCsvFile(*inst.session, inst.dir / "x.csv", msg));
    inst.addClub("OK");
    EXPECT_FALSE(WriteMembersCsvFile(*inst.session, inst.dir / "saknas/x.csv", msg));
    EXPECT_NE(test::U(msg).find("Kan ej skapa filen"), std::string::npos);
    // The first call named this path, so its refusal must come before a file is created.
    EXPECT_FALSE(std::filesystem::exists(inst.dir / "x.csv"));
}
