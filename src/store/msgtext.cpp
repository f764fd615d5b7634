// The numbered message catalogue. Texts are kept here in the source's own
// characters and handed out in OEM, like every other stored message text.
#include <algorithm>
#include <cerrno>
#include <array>

#include "store/text.h"

#include "store/isam.h"

namespace tallux {
namespace {

// Pairs a message number with its text, the unit that the two tables below are built from. msgtext
// picks a table by the range of the number, finds the row through lookup, adds a prefix or a
// fallback and converts the result to OEM. StoreErrorText sits on top: it first tries to explain a
// failed store call by its system error, and only then asks msgtext for the numbered text. The
// search is binary, so the tables must stay sorted.
struct Row {
    // The search key. It must rise strictly within a table, and a row numbered 9500..10499 belongs
    // in kStoreRows, since msgtext does not search kRows for that range.
    int16_t number;
    // msgtext treats an empty text like a missing row, so number 7 yields the unknown-number text
    // and not a blank message.
    std::string_view text;  // ANSI; an empty text is a row without a message
};

// Operating-system and file results, the main window, start-up, backup,
// index rebuild and the competition register. Sorted by number.
constexpr std::array kRows = {
    Row{0, "Inget fel!"_ansi},
    Row{1, "Ogiltig DOS-funktionskod"_ansi},
    Row{2, "Hittar ej filen"_ansi},
    Row{3, "Filvägen ej funnen"_ansi},
    Row{4, "För många öppna filer"_ansi},
    Row{5, "Filåtkomst förvägras"_ansi},
    Row{6, "Ogiltigt filnummer"_ansi},
    Row{7, ""_ansi},
    Row{8, "Otillräckligt minne"_ansi},
    Row{9, ""_ansi},
    Row{10, ""_ansi},
    Row{11, ""_ansi},
    Row{12, "Ogiltig filåtkomstkod"_ansi},
    Row{13, ""_ansi},
    Row{14, ""_ansi},
    Row{15, "Ogiltig skivenhet"_ansi},
    Row{16, "Kan ej avlägsna aktuell katalog"_ansi},
    Row{17, "Kan ej göra namnbyte mellan skivenheter"_ansi},
    Row{100, "Läsfel på skivan"_ansi},
    Row{101, "Skrivfel på skivan"_ansi},
    Row{102, "Filen har ej kopplats med Assign"_ansi},
    Row{103, "Filen ej öppen"_ansi},
    Row{104, "Filen ej öppen för läsning"_ansi},
    Row{105, "Filen ej öppen för skrivning"_ansi},
    Row{106, "Ogiltigt numeriskt format"_ansi},
    Row{150, "Skivan är skrivskyddad"_ansi},
    Row{151, "Okänd enhet"_ansi},
    Row{152, "Skivenheten ej redo"_ansi},
    Row{153, "Okänt kommando"_ansi},
    Row{154, "CRC-fel i data"_ansi},
    Row{155, "Fel på anropsstrukturens längd"_ansi},
    Row{156, "Skrivsökfel"_ansi},
    Row{157, "Okänd mediatyp"_ansi},
    Row{158, "Sektor ej funnen"_ansi},
    Row{159, "Inget papper i skrivaren"_ansi},
    Row{160, "Skrivfel"_ansi},
    Row{161, "Läsfel"_ansi},
    Row{162, "Hårdvarufel"_ansi},
    Row{324, "Datafiler saknas/ ej i aktuellt bibliotek"_ansi},
    Row{325, "Filerna öppna...."_ansi},
    Row{326, "Filerna stängda.."_ansi},
    Row{329, "Printerutskriften klar..!"_ansi},
    Row{330, "Databas ej vald/ datafiler saknas!"_ansi},
    Row{504, "Befintliga datafiler kommer att förstöras. OK?"_ansi},
    Row{512, "KvistraData"_ansi},
    Row{513, " kopierad till "_ansi},
    Row{514, " ..ej.. "_ansi},
    Row{515, " ..lyckad kopiering!!"_ansi},
    Row{516, "Fel vid kopiering!!"_ansi},
    Row{517, " .Vid kopiering "_ansi},
    Row{518, "Kan ej \"Rename\" fil "_ansi},
    Row{519, " misslyckad \"indexBuild\" "_ansi},
    Row{520, " indexerar fil: "_ansi},
    Row{521, " ...klart!!"_ansi},
    Row{522, "Kan ej bygga ytterligare index om inte \"Kvistra\" vald!"_ansi},
    Row{526, "Max antal tävlingar uppnått, kan ej addera fler!"_ansi},
};

// The keyed record engine's errors, 9500..10499, shown after "Btree: ".
constexpr std::array kStoreRows = {
    Row{9900, "Filvägen finns inte!"_ansi},
    Row{9901, "För många filer öppna!"_ansi},
    Row{9902, "Biblioteket fullt"_ansi},
    Row{9903, "Filen ej funnen"_ansi},
    Row{9904, "Ogiltig filbeskrivning"_ansi},
    Row{9905, "Försök att läsa mer än 65535 bytes"_ansi},
    Row{9906, "Försök att skriva mer än 65535 bytes"_ansi},
    Row{10000, "GetPageStack: Storleken av @ är mindre än MaxHeight"_ansi},
    Row{10001, "AddRec: IOerror, reparationen lyckad"_ansi},
    Row{10002, "DeleteRec: IOerror, reparatonen lyckad"_ansi},
    Row{10003, "AddKey: IOerror, lyckad reparation"_ansi},
    Row{10004, "DeleteKey: IOerror, lyckad reparation"_ansi},
    Row{10010, "OpenFileBlock: Indexfilen redan öppen"_ansi},
    Row{10015, "OpenFileBlock: Indexfilen skadad, byggs om"_ansi},
    Row{10020, "MakeFileBlock: 21<DataStorleken>2147MB"_ansi},
    Row{10030, "OpenFileBlock: Minnet slut"_ansi},
    Row{10040, "MakeFileBlock: Minnet slut"_ansi},
    Row{10050, "MakeFileBlock: 0<@>MaxNrOfKeys"_ansi},
    Row{10055, "MakeFileBlock: @>MaxNrOfKeys"_ansi},
    Row{10060, "OpenFileBlock: Fler än 750 index/fel dosfil"_ansi},
    Row{10061, "MakeFileBlock: Filblocket finns redan"_ansi},
    Row{10070, "Läsning av fel antal bytes"_ansi},
    Row{10075, "Skrivning av fel antal bytes"_ansi},
    Row{10080, "CloseFileBlock: Filen ej öppen"_ansi},
    Row{10090, "MakeFileBlock: Minnet slut"_ansi},
    Row{10091, "Filblocket ej öppet"_ansi},
    Row{10100, "OpenFileBlock: Minnet slut"_ansi},
    Row{10101, "Ogiltigt postnummer"_ansi},
    Row{10110, "Posten är raderad"_ansi},
    Row{10120, "OpenFileBlock: Fel KeyLen/PageSize"_ansi},
    Row{10121, "Ogiltigt nyckelnummer"_ansi},
    Row{10130, "Filblocket är öppnat endast för läsning"_ansi},
    Row{10140, "Generellt fel"_ansi},
    Row{10150, "Ogiltigt \"opening mode\""_ansi},
    Row{10160, "CloseFileBlock: Ej korrekt stängd"_ansi},
    Row{10161, "Skrivningen kunde inte bekräftas av systemet"_ansi},
    Row{10168, "UsedKeys: Ogiltig parameter"_ansi},
    Row{10169, "SearchKeyAndRef: Ogiltig parameter"_ansi},
    Row{10170, "FindKeyAndRef: Ogiltig parameter"_ansi},
    Row{10171, "ClearKey: Ogiltig parameter"_ansi},
    Row{10172, "NextKey: Ogiltig parameter"_ansi},
    Row{10173, "PrevKey: Ogiltig parameter"_ansi},
    Row{10174, "FindKey: Ogiltig parameter"_ansi},
    Row{10175, "SearchKey: Ogiltig parameter"_ansi},
    Row{10176, "KeyExists: Ogiltig parameter"_ansi},
    Row{10177, "NextDiffKey: Ogiltig parameter"_ansi},
    Row{10178, "AddKey: Ogiltig parameter"_ansi},
    Row{10179, "DeleteKey: Ogiltig parameter"_ansi},
    Row{10180, "Reparationsförsöket misslyckades"_ansi},
    Row{10181, "Datafilen är skadad"_ansi},
    Row{10182, "Datafilens huvud är skadat eller filen är avkortad"_ansi},
    Row{10185, "Fel postlängd i datafilen: filen hör till ett annat filblock"_ansi},
    Row{10186, "Journalen hör inte till filerna; kör reparationen"_ansi},
    Row{10187, "Journalen är skadad; kör reparationen"_ansi},
    Row{10188, "Ändringar väntar i journalen och filerna kan inte skrivas"_ansi},
    Row{10189, "ClearFileBlock: ingen pågående ändring"_ansi},
    Row{10190, "IsamExtendHandles: Endast DOS-3.3 och senare"_ansi},
    Row{10191, "IsamExtendHandles: Minnet slut"_ansi},
    Row{10192, "IsamExtendHandles: DOSerror"_ansi},
    Row{10193, "PutRec: Försök att skriva record noll"_ansi},
    Row{10194, "UndeleteRec: Posten ej tidigare raderad"_ansi},
    Row{10195, "Filblocket används av ett annat program"_ansi},
    Row{10196, "Skrivfel: ändringen är sparad i journalen och skrivs klart nästa gång filerna öppnas"_ansi},
    Row{10200, "FindKey: Ej funnen"_ansi},
    Row{10205, "GetNetRecReadOnly: Posten låst"_ansi},
    Row{10210, "SearchKey: Ej funnen"_ansi},
    Row{10220, "DeleteKey: Ej funnen"_ansi},
    Row{10230, "AddKey: Existerar redan som unik"_ansi},
    Row{10240, "NextDiffKey: Ej funnen"_ansi},
    Row{10245, "PrevDiffKey: Ej funnen"_ansi},
    Row{10250, "NextKey: Finns ej"_ansi},
    Row{10255, "NextKey: Sekvensiellt anrop ej tillåten"_ansi},
    Row{10260, "PrevKey: Finns ej"_ansi},
    Row{10265, "PrevKey: Sekevensiellt anrop ej tillåten"_ansi},
    Row{10270, "FindKeyAndRef: Ej funnen"_ansi},
    Row{10310, "InitIsam:"_ansi},
    Row{10311, "MakeFileBlock: Filerna kan inte skapas"_ansi},
    Row{10315, "ExitIsam:"_ansi},
    Row{10322, "CloseFileBlock: Misslyckat försök att avlägsna läslåset"_ansi},
    Row{10330, "LockFileBlock: Misslyckat försök att låsa filblock"_ansi},
    Row{10400, "Rebuild: Kan ej finna filen"_ansi},
    Row{10401, "Rebuild: Minnesbrist för interna buffertar"_ansi},
    Row{10402, "Rebuild: Dataposten störren än 65535"_ansi},
    Row{10410, "Reorg: Kan ej finna filen"_ansi},
    Row{10411, "Reorg: Minnesbrist för interna buffertar"_ansi},
    Row{10412, "Reorg: Dataposten större än 65535"_ansi},
};

// Compares each row with the one before it. The test is strict, so a duplicate number fails as
// well as a misplaced one.
template <std::size_t N>
constexpr bool sortedByNumber(const std::array<Row, N>& rows) {
    // Starts at 1 because each step looks back at i - 1; a table of one row passes without a
    // comparison.
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i - 1].number >= rows[i].number) return false;
    return true;
}
// Stops the build when a new row is put in the wrong place. Without it lower_bound could silently
// miss rows that exist.
static_assert(sortedByNumber(kRows) && sortedByNumber(kStoreRows));

// Binary search for the row numbered n. The result is empty both when there is no such row and
// when the row has no text; callers need not tell the two apart. The view points into the constant
// table, so it stays valid for the whole run.
template <std::size_t N>
std::string_view lookup(const std::array<Row, N>& rows, int16_t n) {
    // Gives the first row whose number is not below n, which need not be n itself: in kRows, 18
    // lands on row 100.
    auto it = std::lower_bound(rows.begin(), rows.end(), n,
                               [](const Row& r, int16_t v) { return r.number < v; });
    // The end test has to come first: 527 lies past the last row of kRows, and there is no row to
    // read a number from.
    if (it == rows.end() || it->number != n) return {};
    return it->text;
}

// Upper limit for a whole message, prefix included. The longest store text, number 10196, has 84
// characters and makes 91 with "Btree: ", so it still fits.
constexpr std::size_t kMaxMessage = 100;

}  // namespace

// Turns a store status into ANSI text for display. The system error is tried first because it
// names the cause more closely than the store's own number; texts chosen that way carry no "Btree:
// " prefix. Whatever the switch does not settle falls through to the numbered catalogue.
Text StoreErrorText(const StoreStatus& st) {
    switch (st.dosError) {
        case EACCES: case EPERM: case EROFS:
            return Text("Datakatalogen eller filen är skrivskyddad"_ansi);
        // EMFILE is the limit of this process, ENFILE that of the whole system.
        case EMFILE: case ENFILE:
            return Text("För många öppna filer"_ansi);
        // An exhausted disk quota is reported as a full disk.
        case ENOSPC: case EDQUOT:
            return Text("Skivan är full"_ansi);
        case EFBIG:
            return Text("Filen har nått den största storlek som tillåts"_ansi);
        // EIO can come from reading too, so the write text is used only when the store was writing
        // or syncing. Otherwise the store's number decides.
        case EIO:
            if (st.error == isam_err::IoWrite || st.error == isam_err::IoSync) return Text("Skrivfel på skivan"_ansi);
            break;
        // Only a missing data file gets the plain text; for other store errors the number says
        // more about what was being looked for.
        case ENOENT:
            if (st.error == isam_err::NoDataFile) return Text("Filen finns inte"_ansi);
            break;
        default: break;
    }
    // Catches the store's own handle error when the system error did not already return a text
    // above.
    if (st.error == isam_err::Handles) return Text("För många öppna filer"_ansi);
    // msgtext takes an int16_t, so a number above 32767 is passed as 0. Its answer is OEM and is
    // turned back, to match the ANSI texts returned above. With no system error, 10140 becomes
    // "Btree: Generellt fel".
    return OemToAnsiText(msgtext(static_cast<int16_t>(st.error > 32767 ? 0 : st.error)));
}

// Builds the message in ANSI, the form the rows are in, and converts once at the end. The range
// test alone picks the table, and a number without a text still gives a message that contains the
// number.
Text msgtext(int16_t n) {
    Text ansi;
    if (n >= 9500 && n <= 10499) {
        ansi = "Btree: ";
        if (n == 9500) {
            ansi += "IOresult=";
            ansi += IntRight(n - 9500, 3);
        } else if (auto row = lookup(kStoreRows, n); !row.empty()) {
            // For example, 10200 gives "Btree: FindKey: Ej funnen".
            ansi += row;
        } else {
            // A store number without a row, such as 9999, keeps the prefix and shows the number
            // itself.
            ansi += "errornr=";
            ansi += IntRight(n, 6);
        }
    } else if (auto row = lookup(kRows, n); !row.empty()) {
        ansi = row;
    } else {
        // Reached by numbers outside the store range that have no text: gaps such as 18, rows left
        // empty, and negative numbers.
        ansi = "Okänt nummer i msgtextanrop= "_ansi;
        ansi += IntRight(n, 6);
    }
    // Cuts before the conversion, so the limit counts ANSI characters.
    if (ansi.size() > kMaxMessage) ansi.resize(kMaxMessage);
    return AnsiToOemText(ansi);
}

}  // namespace tallux
