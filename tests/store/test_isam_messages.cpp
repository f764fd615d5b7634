/*
 * Checks the text shown to the user for each engine error in a table. Every code goes through the
 * same chain, from msgtext through OemToAnsiText to ansiToUtf8, and the result must equal the
 * UTF-8 literal exactly. A wrong catalogue entry therefore fails, and so does a letter such as ö
 * lost in conversion.
 */
#include <gtest/gtest.h>

#include "store/isam.h"
#include "store/text.h"

using namespace tallux;

// Whatever the engine reports, the user is shown a text that says what went
// wrong, never "errornr=".
TEST(IsamMessages, EveryEngineErrorHasItsOwnCatalogueText) {
    using namespace isam_err;
    // An error without a row here is not checked, so a new engine error needs its own.
    const struct {
        int32_t error;
        const char* text;  // UTF-8, after "Btree: "
    } cases[] = {
        {IndexOpen, "OpenFileBlock: Indexfilen redan öppen"},
        {IndexDamaged, "OpenFileBlock: Indexfilen skadad, byggs om"},
        {NotStarted, "InitIsam:"},
        {BadMode, "Ogiltigt \"opening mode\""},
        {BlockExists, "MakeFileBlock: Filblocket finns redan"},
        {NoDataFile, "Filen ej funnen"},
        {CloseNotOpen, "CloseFileBlock: Filen ej öppen"},
        {NotOpen, "Filblocket ej öppet"},
        {BadRecNo, "Ogiltigt postnummer"},
        {RecordDeleted, "Posten är raderad"},
        {ReadOnly, "Filblocket är öppnat endast för läsning"},
        {IoRead, "Läsning av fel antal bytes"},
        {IoWrite, "Skrivning av fel antal bytes"},
        {IoSync, "Skrivningen kunde inte bekräftas av systemet"},
        {DataDamaged, "Datafilen är skadad"},
        {WrongRecordLength, "Fel postlängd i datafilen: filen hör till ett annat filblock"},
        {TooManyBlocks, "För många filer öppna!"},
        {BlockInUse, "Filblocket används av ett annat program"},
        {LockFailed, "LockFileBlock: Misslyckat försök att låsa filblock"},
        {Create, "MakeFileBlock: Filerna kan inte skapas"},
        {DuplicateKey, "AddKey: Existerar redan som unik"},
        {PutRecZero, "PutRec: Försök att skriva record noll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // The cast keeps 16 bits, so a code above 32767 would look up another number.
        EXPECT_EQ(ansiToUtf8(OemToAnsiText(msgtext(static_cast<int16_t>(c.error)))), std::string("Btree: ") + c.text);
    }
}
