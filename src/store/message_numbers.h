// The numbers of the message catalogue that the program asks for by name
// (msgtext gives the text of a number; the numbers are the catalogue's own).
#pragma once

#include <cstdint>

namespace tallux::msg {

enum MessageNumber : int16_t {
    kOutOfMemory = 8,            // "Otillräckligt minne"
    kNoDataFiles = 324,          // "Datafiler saknas/ ej i aktuellt bibliotek"
    kFilesOpen = 325,            // "Filerna öppna...."
    kFilesClosed = 326,          // "Filerna stängda.."
    kPrintDone = 329,            // "Printerutskriften klar..!"
    kNoDatabase = 330,           // "Databas ej vald/ datafiler saknas!"
    kFilesWillBeDestroyed = 504, // "Befintliga datafiler kommer att förstöras. OK?"
    kCopyProgram = 512,          // "KvistraData"
    kCopiedTo = 513,             // " kopierad till "
    kNotCopied = 514,            // " ..ej.. "
    kCopySucceeded = 515,        // " ..lyckad kopiering!!"
    kCopyFailed = 516,           // "Fel vid kopiering!!"
    kWhileCopying = 517,         // " .Vid kopiering "
    kCannotRename = 518,         // "Kan ej \"Rename\" fil "
    kIndexBuildFailed = 519,     // " misslyckad \"indexBuild\" "
    kIndexingFile = 520,         // " indexerar fil: "
    kIndexingDone = 521,         // " ...klart!!"
    kNoFurtherIndex = 522,       // "Kan ej bygga ytterligare index om inte \"Kvistra\" vald!"
    kTooManyCompetitions = 526,  // "Max antal tävlingar uppnått, kan ej addera fler!"
};

}  // namespace tallux::msg
