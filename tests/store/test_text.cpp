/*
 * Pins down the text helpers with tables of inputs and exact results: filling, padding, number
 * formats, letter case, HTML and Ventura output, then the memory check, file lookup and message
 * catalogue. Two character sets meet here. The case and HTML tests use ANSI codes, while the
 * Ventura input and the catalogue texts are OEM, so ä is 228 in the first and 132 (0x84) in the
 * second. The tests are independent of each other; the one that lowers a process limit does so in
 * a child.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "store/text.h"
#include "testsupport.h"

using namespace tallux;

// The count is taken modulo 255: 254 stays 254, 255 becomes 0 and 256 becomes 1. A negative count
// gives an empty text instead of wrapping.
TEST(Fill, CountsWrapAt255) {
    EXPECT_EQ(FillChars('x', 0), "");
    EXPECT_EQ(FillChars('x', -3), "");
    EXPECT_EQ(FillChars('x', 3), "xxx");
    EXPECT_EQ(FillChars('x', 254), Text(254, 'x'));
    EXPECT_EQ(FillChars('x', 255), "");
    EXPECT_EQ(FillChars('x', 256), "x");
}

TEST(Pad, AlignsWithoutEverCutting) {
    struct Case { Text got, want; };
    // A width below the text's length, even a negative one, leaves the text as it is. Unlike the
    // count of FillChars, a width of 255 does not wrap: "Ek" gets 253 fill characters. The last
    // case shows the one limit, 255 characters for the whole result.
    const Case cases[] = {
        {PadRight("Andersson", '.', 5), "Andersson"},
        {PadRight("Ek", '.', 5), "Ek..."},
        {PadLeft("Ek", ' ', 5), "   Ek"},
        {PadLeft("Andersson", ' ', 5), "Andersson"},
        {PadSpaces("Ek", 4), "Ek  "},
        {PadSpaces("", 0), ""},
        {PadRight("Ek", '.', -4), "Ek"},
        {PadRight("Ek", '.', 255), "Ek" + Text(253, '.')},
        {PadLeft("Ek", '0', 255), Text(253, '0') + "Ek"},
        {PadRight(Text(300, 'a'), '.', 5), Text(255, 'a')},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

TEST(Trim, SpacesOnly) {
    EXPECT_EQ(TrimRight("   "), "");
    // The tab stops the trimming, so the two spaces after it go and the one before it stays.
    EXPECT_EQ(TrimRight(" a b \t  "), " a b \t");
    EXPECT_EQ(RemoveSpaces(" a b "), "ab");
    EXPECT_EQ(RemoveSpaces("a\tb"), "a\tb");
}

TEST(Numbers, ZeroPaddedAndRightAligned) {
    struct Case { Text got, want; };
    // The sign counts towards the width, so -7 in width 3 has room for one zero. INT32_MIN has no
    // positive counterpart in 32 bits, so its digits cannot come from a plain negation. A width of
    // 40 is held to 32: 31 zeros and the 5.
    const Case cases[] = {
        {IntZeroPad(7, 2), "07"},   {IntZeroPad(123, 2), "123"}, {IntZeroPad(7, 0), "7"},
        {IntZeroPad(0, 3), "000"},  {IntZeroPad(-7, 3), "-07"},  {IntZeroPad(-7, 0), "-7"},
        {IntZeroPad(INT32_MIN, 0), "-2147483648"},
        {IntZeroPad(5, 40), Text(31, '0') + "5"},
        {IntRight(12, 4), "  12"},  {IntRight(-12, 4), " -12"},  {IntRight(12345, 4), "12345"},
        {IntRight(7, 6), "     7"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

TEST(Numbers, AmountsWithTwoDecimals) {
    struct Case { double x; int w; const char* want; };
    // Halves round away from zero as the decimal number reads, not as the double is stored: 1.005
    // is held as slightly less than 1.005, yet must give 1.01. An amount that rounds to zero loses
    // its minus sign, as -0.004 does.
    const Case cases[] = {
        {150, 7, " 150.00"}, {-2.5, 0, "-2.50"}, {-0.5, 6, " -0.50"}, {0, 4, "0.00"},
        {0.004, 0, "0.00"},  {-0.004, 0, "0.00"}, {2.675, 0, "2.68"}, {1.005, 0, "1.01"},
        {0.01, 5, " 0.01"},  {1234567.891, 0, "1234567.89"}, {99.999, 0, "100.00"},
        {12.5, 40, "                           12.50"},
    };
    for (auto c : cases) EXPECT_EQ(AmountRight(c.x, c.w), c.want) << c.x << " w " << c.w;
}

TEST(Case, UpCaseTable) {
    struct Case { unsigned char in, out; };
    // Three groups of ANSI letters: those that keep their accent (å, ä, ö, æ, é, ü, ç, ñ), those
    // that fall back to the plain letter (à gives A, ë gives E), and those left alone, such as ø
    // and ß.
    const Case cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'},
        {228, 196}, {229, 197}, {246, 214}, {230, 198}, {233, 201}, {252, 220}, {231, 199}, {241, 209},
        {224, 'A'}, {225, 'A'}, {226, 'A'}, {232, 'E'}, {234, 'E'}, {235, 'E'},
        {236, 'I'}, {237, 'I'}, {238, 'I'}, {239, 'I'}, {242, 'O'}, {243, 'O'}, {244, 'O'},
        {249, 'U'}, {250, 'U'}, {251, 'U'}, {255, 'Y'},
        {227, 227}, {245, 245}, {248, 248}, {253, 253}, {254, 254}, {223, 223}, {0x9A, 0x9A},
    };
    for (auto c : cases) EXPECT_EQ(UpCaseChar(c.in), c.out) << int(c.in);
}

TEST(Case, LowCaseTable) {
    struct Case { unsigned char in, out; };
    // This is not the full inverse of UpCaseChar: à goes up to A, but À (192) stays as it is. '@'
    // and '[' stand just outside A to Z and guard the ends of that range.
    const Case cases[] = {
        {'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {'@', '@'}, {'[', '['},
        {196, 228}, {197, 229}, {198, 230}, {199, 231}, {201, 233}, {209, 241}, {214, 246}, {220, 252},
        {192, 192}, {193, 193}, {200, 200}, {216, 216}, {222, 222},
    };
    for (auto c : cases) EXPECT_EQ(LowCaseChar(c.in), c.out) << int(c.in);
}

TEST(Case, UpperAndCapitalizedTexts) {
    EXPECT_EQ(UpperText("åsa östlund"_ansi), "ÅSA ÖSTLUND"_ansi);
    // ë has no capital of its own in the table and becomes a plain E.
    EXPECT_EQ(UpperText("zoë"_ansi), "ZOE");
    struct Case { std::string_view in, out; };
    // A letter is made large at the start and after a space, hyphen, point, comma or slash, and
    // small elsewhere. An apostrophe does not start a word, hence "O'brien". Runs of spaces are
    // kept.
    const Case cases[] = {
        {"ANNA-KARIN ANDERSSON", "Anna-Karin Andersson"},
        {"per.olof", "Per.Olof"},
        {"O'BRIEN", "O'brien"},
        {"  LARS-ERIK  von  SYDOW", "  Lars-Erik  Von  Sydow"},
        {"åsa,östen/ärla"_ansi, "Åsa,Östen/Ärla"_ansi},
        {"andré"_ansi, "André"_ansi},
        {"", ""},
        {"--", "--"},
    };
    for (auto c : cases) EXPECT_EQ(CapitalizeWords(c.in), c.out) << c.in;
}

TEST(Html, NordicLettersBecomeEntitiesNothingElse) {
    // The characters &, < and > come back unchanged; ñ, tested below, is a letter outside the
    // entity list.
    EXPECT_EQ(HtmlText("Åsa & Öberg <3>"_ansi), "&Aring;sa & &Ouml;berg <3>");
    EXPECT_EQ(HtmlText("ÄÅÆÉÖÜäåæéöü"_ansi),
              "&Auml;&Aring;&AElig;&Eacute;&Ouml;&Uuml;&auml;&aring;&aelig;&eacute;&ouml;&uuml;");
    EXPECT_EQ(HtmlText("ñ"_ansi), "ñ"_ansi);
    const Text many(100, '\xE5');  // 100 å grow to 700, cut at 255
    EXPECT_EQ(HtmlText(many).size(), 255u);
}

TEST(Ventura, CharForms) {
    struct Case { unsigned char c; const char* want; };
    // Carriage return gives the whole line break and line feed gives nothing, so a CR LF pair
    // makes one break, not two. Code 255 stands for a paragraph break.
    const Case cases[] = {
        {10, ""}, {13, "<R>\r\n"}, {'<', "<<"}, {'>', ">>"}, {'a', "a"},
        {129, "<129>"}, {130, "<130>"}, {132, "<132>"}, {134, "<134>"}, {142, "<142>"},
        {143, "<143>"}, {144, "<144>"}, {145, "<145>"}, {146, "<146>"}, {148, "<148>"},
        {153, "<153>"}, {154, "<154>"}, {255, "\r\n\r\n"},
    };
    for (auto c : cases) EXPECT_EQ(VenturaChar(c.c), c.want) << int(c.c);
    EXPECT_EQ(VenturaChar(0x87), "\x87");
}

namespace {
struct Tagged { Text first, second; };
Tagged ventura(std::string_view s) {
    // Both start as "old", so an expected empty text also proves that VenturaText overwrites its
    // outputs.
    Tagged t{"old", "old"};
    VenturaText(s, t.first, t.second);
    return t;
}
}  // namespace

TEST(Ventura, FirstBlankLineBecomesAParagraph) {
    EXPECT_EQ(ventura("Rad ett\r\n\r\nRad tv\x86\r\nRad tre").first,
              "Rad ett\r\n\r\nRad tv<134><R>\r\nRad tre");
    // Only the first blank line; a later one is two line breaks.
    EXPECT_EQ(ventura("a\r\n\r\nb\r\n\r\nc").first, "a\r\n\r\nb<R>\r\n<R>\r\nc");
    // A line break in front of a paragraph mark the caller put in goes.
    EXPECT_EQ(ventura("a\r\n\xFF" "b").first, "a\r\n\r\n\r\nb");
}

TEST(Ventura, RepeatedFillerTextIsDropped) {
    auto t = ventura(Text(40, '-'));
    EXPECT_EQ(t.first, "");
    EXPECT_EQ(t.second, "");
    EXPECT_EQ(ventura(Text(30, '-')).first, Text(30, '-'));  // 30 is not longer than 30
    // These 36 characters also pass the limit of 30, but they differ, so the text is kept.
    const Text varied = "0123456789abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(ventura(varied).first, varied);
}

// A single bracket is ordinary text and comes out doubled; a bracket the caller has already
// doubled comes out single and so opens or closes a tag.
TEST(Ventura, DoubledBracketsGiveATag) {
    EXPECT_EQ(ventura("a<<B>>b").first, "a<B>b");
    EXPECT_EQ(ventura("<<I>>x<<D>>").first, "<I>x<D>");
    EXPECT_EQ(ventura("1<2>0").first, "1<<2>>0");
}

TEST(Ventura, LongTextSpillsIntoSecondAndMarksTheLoss) {
    auto tags = [](int n) { Text s; for (int i = 0; i < n; ++i) s += "<132>"; return s; };
    // "abc" and 40 ä make 203 tagged characters: first is full after the
    // 40th ä, the rest goes to second.
    auto t = ventura("abc" + Text(40, '\x84') + "yz" + Text(20, '\x84'));
    EXPECT_EQ(t.first, "abc" + tags(40));
    EXPECT_EQ(t.second, "yz" + tags(20));

    // Second reaches 196 and takes one more ä (201): what follows is lost.
    auto full = ventura("abc" + Text(40, '\x84') + "y" + Text(45, '\x84'));
    EXPECT_EQ(full.first, "abc" + tags(40));
    // Of the 45 letters 40 fit, each taking five characters; the last five are lost, and the mark
    // is added after the 201 characters.
    EXPECT_EQ(full.second, "y" + tags(40) + " TAPPADE TECKEN!!!");

    // Second ends on exactly 200: the rest is dropped without the mark.
    auto exact = ventura("ab" + Text(198, 'c') + Text(200, 'd'));
    EXPECT_EQ(exact.first, "ab" + Text(198, 'c'));
    // 200 characters in first and 55 here make 255, so of the 400 passed in only the first 255
    // count.
    EXPECT_EQ(exact.second, Text(55, 'd'));
}

TEST(Memory, MarginOf2048Bytes) {
    EXPECT_FALSE(EnoughMemoryWith(0, 2047));
    EXPECT_TRUE(EnoughMemoryWith(0, 2048));
    // The request and the margin must both fit: 1000 + 2048 is exactly 3048, and one byte more
    // fails.
    EXPECT_TRUE(EnoughMemoryWith(1000, 3048));
    EXPECT_FALSE(EnoughMemoryWith(1001, 3048));
    EXPECT_GT(FreeMemoryBytes(), 1 << 20);
    EXPECT_TRUE(EnoughMemory(7892));
    EXPECT_EQ(MemoryCheckCode(7892), 0);
    // The largest request plus the margin passes the 32-bit range, and must still be refused
    // instead of wrapping to a small sum.
    EXPECT_FALSE(EnoughMemoryWith(INT32_MAX, 1 << 20));
}

TEST(Memory, AnAddressSpaceLimitShrinksWhatIsFree) {
    // In a child, so the limit does not reach the other tests.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit on every path, so it never runs the remaining tests. Each
    // failing step has its own code from 10 to 15, which the parent's last check then shows.
    if (pid == 0) {
        const int64_t before = FreeMemoryBytes();
        struct rlimit lim {};
        getrlimit(RLIMIT_AS, &lim);
        // The first number in statm is the process's total virtual size in pages, the same
        // quantity that RLIMIT_AS limits.
        FILE* f = fopen("/proc/self/statm", "r");
        long long pages = 0;
        if (!f || fscanf(f, "%lld", &pages) != 1) _exit(10);
        fclose(f);
        const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        lim.rlim_cur = used + (1u << 20);  // one more MiB of address space
        if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(11);
        const int64_t after = FreeMemoryBytes();
        // The 64 KiB on top of the one MiB allow for small shifts between the two measurements.
        if (after > (1 << 20) + (64 << 10)) _exit(12);
        if (after >= before) _exit(13);
        if (EnoughMemory(2 << 20)) _exit(14);
        if (MemoryCheckCode(2 << 20) != 4) _exit(15);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit code, so this has to hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Files, ExistsWithoutCaseAndNotForFolders) {
    test::TempDir dir;
    std::ofstream(dir / "Anm0302.Dat") << "x";
    EXPECT_TRUE(FileExists(dir / "Anm0302.Dat"));
    EXPECT_TRUE(FileExists(dir / "ANM0302.DAT"));
    EXPECT_FALSE(FileExists(dir / "Anm0402.Dat"));
    EXPECT_FALSE(FileExists(dir.str()));
    EXPECT_FALSE(FileExists(""));
    std::ofstream(dir / "Tävling.txt") << "x";  // UTF-8 name on disk
    // The name is asked for in ANSI while the disk has it in UTF-8, so the lookup has to bridge
    // the two encodings.
    EXPECT_TRUE(FileExists(dir.str() + "/" + std::string("Tävling.txt"_ansi)));
}

TEST(Catalogue, TextsAreOem) {
    EXPECT_EQ(msgtext(526), AnsiToOemText("Max antal tävlingar uppnått, kan ej addera fler!"_ansi));
    EXPECT_EQ(msgtext(526).find('\x84'), 11u);  // ä in OEM
    EXPECT_EQ(OemToAnsiText(msgtext(518)), "Kan ej \"Rename\" fil ");
    EXPECT_EQ(OemToAnsiText(msgtext(0)), "Inget fel!");
    EXPECT_EQ(OemToAnsiText(msgtext(162)), "Hårdvarufel"_ansi);
    EXPECT_EQ(OemToAnsiText(msgtext(17)), "Kan ej göra namnbyte mellan skivenheter"_ansi);
}

TEST(Catalogue, NumberRanges) {
    struct Case { int16_t n; std::string_view want; };
    // Numbers from 9500 to 10499 belong to Btree; 9499 and 10500 are the neighbours that must fall
    // outside. An unknown number is right-aligned in seven places, a Btree number without a text
    // of its own in six.
    const Case cases[] = {
        {7, "Okänt nummer i msgtextanrop=      7"_ansi},
        {14, "Okänt nummer i msgtextanrop=     14"_ansi},
        {18, "Okänt nummer i msgtextanrop=     18"_ansi},
        {-1, "Okänt nummer i msgtextanrop=     -1"_ansi},
        {9499, "Okänt nummer i msgtextanrop=   9499"_ansi},
        {10500, "Okänt nummer i msgtextanrop=  10500"_ansi},
        {9500, "Btree: IOresult=  0"},
        {9501, "Btree: errornr=  9501"},
        {10300, "Btree: errornr= 10300"},
        {10499, "Btree: errornr= 10499"},
        {10230, "Btree: AddKey: Existerar redan som unik"},
        {9900, "Btree: Filvägen finns inte!"_ansi},
        {10412, "Btree: Reorg: Dataposten större än 65535"_ansi},
        {10150, "Btree: Ogiltigt \"opening mode\""},
    };
    for (auto c : cases) EXPECT_EQ(OemToAnsiText(msgtext(c.n)), c.want) << c.n;
}

TEST(Catalogue, NoTextPassesHundredCharacters) {
    // The range takes in negative numbers, gaps and both ends of the Btree range, so the composed
    // fallback texts are measured too.
    for (int n = -100; n < 11000; ++n) EXPECT_LE(msgtext(static_cast<int16_t>(n)).size(), 100u) << n;
}
