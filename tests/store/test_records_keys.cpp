/*
 * Checks that a record's length alone picks its block kind, and that keyOf, working on raw record
 * bytes, gives the expected key. The first test goes through the five lengths and two that match
 * nothing. The second fills records through their setters, converts the texts to OEM where the
 * kind stores them so, and passes the bytes to keyOf.
 */
#include <gtest/gtest.h>

#include "store/anmrec.h"
#include "store/lagrec.h"
#include "store/girorec.h"
#include "store/record_keys.h"
#include "store/records.h"
#include "store/text.h"

using namespace tallux;

TEST(BlockKinds, ChosenByRecordLength) {
    struct Case {
        int32_t length;
        const Layout* layout;
        int keys;
        int16_t keyLength;
        bool duplicates;
    };
    const Case cases[] = {
        {1113, &MedlRecLayout(), 1, 30, true}, {5318, &AnmRecLayout(), 1, 18, true},
        {741, &LagRecLayout(), 0, 0, false},   {7892, &InfoRecLayout(), 0, 0, false},
        {1708, &GiroRecLayout(), 1, 30, false},
    };
    for (const auto& c : cases) {
        const BlockKind* k = BlockKindForLength(c.length);
        ASSERT_NE(k, nullptr) << c.length;
        EXPECT_EQ(k->layout, c.layout);
        EXPECT_EQ(static_cast<int32_t>(k->layout->size), c.length);
        EXPECT_EQ(k->numberOfKeys, c.keys);
        // Entry 0 is read for kinds without keys too, and must then hold length 0 and no
        // duplicates.
        EXPECT_EQ(k->keyDescrs()[0].length, c.keyLength);
        EXPECT_EQ(k->keyDescrs()[0].duplicates, c.duplicates);
        EXPECT_EQ(k->keyOf != nullptr, c.keys > 0);
    }
    EXPECT_EQ(BlockKindForLength(1000), nullptr);
    EXPECT_EQ(BlockKindForLength(0), nullptr);
}

TEST(BlockKinds, KeysOfStoredRecords) {
    MedlRec m;
    BlankMember(m);
    m.setEfternamn(utf8ToAnsi("sjöberg"));
    m.setFörnamn("Eva");
    MemberToOem(m);
    Text key = BuildSortKey(m);
    EXPECT_EQ(BlockKindForLength(1113)->keyOf(m.data()), key);
    EXPECT_EQ(key.substr(0, 7), AnsiToOemText(utf8ToAnsi("Sjöberg")));

    AnmRec a;
    a.setCompDate(utf8ToAnsi("99-06-12"));
    CompetitionToOem(a);
    EXPECT_EQ(BlockKindForLength(5318)->keyOf(a.data()), "99-06-12");

    GiroRec g;
    g.setRecipient(std::string(29, 'K'));
    g.setLittera("A");
    // The 29 letters and "_" already fill the 30 characters of the key, so nothing of the littera
    // "A" shows in it.
    EXPECT_EQ(BlockKindForLength(1708)->keyOf(g.data()), std::string(29, 'K') + "_");
    EXPECT_FALSE(BlockKindForLength(1708)->textsInOem);
}
