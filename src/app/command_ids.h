// The numbers of the main window's menu commands and buttons. The numbers are
// the program's own (the help pages, the accelerators and the settings refer
// to them), so each keeps its value.
#pragma once

namespace tallux::cmd {

enum CommandId : int {
    // Klubb ▸ Välj 1..8 and Klubb ▸ Tävlingsår 01..10: the first of each run.
    kSelectClub1 = 111,
    kSelectYear1 = 121,
    kNewClub = 135,
    kChangeClub = 140,
    // Klubb ▸ Radera 1..8: the first of the run.
    kDeleteClub1 = 141,
    kCopyFiles = 151,
    kRebuildFiles = 152,
    kCreateClubDb = 153,
    // Klubb ▸ Filvård ▸ Kontrollera: the check of every file, as tallux-cli check.
    kCheckFiles = 156,
    kBackupDos5 = 1541,
    kBackupDos6 = 1542,
    kRestoreDos5 = 1551,
    kRestoreDos6 = 1552,
    kImport = 161,
    kDeleteAllMembers = 162,
    kExportClub = 171,
    kExportMembers = 172,
    kExportCompetitions = 173,
    // The federations' data standard and the spreadsheet file.
    kExportEntriesIof = 174,
    kImportResultsIof = 175,
    kExportMembersCsv = 176,
    // Members as spreadsheets: the .xlsx export and the import of a sheet.
    kExportMembersXlsx = 177,
    kImportMembersSheet = 165,
    // The other lists of the standard.
    kExportMembersIof = 1741,
    kImportStartsIof = 1751,
    kImportCardsIof = 1752,
    kImportEventsIof = 1753,
    kMembers = 310,
    kCompetitions = 320,
    kGiroForms = 330,
    // The fee ledger: invoices with OCR and Swish, the bank's payment file.
    kMemberFees = 340,
    kPrintMemberListAll = 4011,
    kPrintMemberListMain = 4012,
    kPrintMemberLabels = 402,
    kPrintMemberFeeGiro = 403,
    kPrintClassCheck = 404,
    kPrintEntryForm = 405,
    kPrintMakeEntryForm = 406,
    kPrintFullEntryReport = 407,
    kPrintEntryCounts = 408,
    kPrintBadgesVentura = 4091,
    kPrintBadgesPrinter = 4092,
    kPrintEntryLetter = 411,
    kPrintInvitations = 412,
    kPrintEntries = 413,
    kPrintResults = 414,
    kPrintResultExchangeVentura = 4151,
    kPrintResultExchangePrinter = 4152,
    kPrintResultExchangeHtml = 4153,
    kPrintEntryStatistics = 416,
    kPrintCompetitionLabels = 417,
    kPrintCompetitionGiro = 418,
    kPrintMemberGiro = 419,
    kHelpContents = 901,
    kHelpOnHelp = 905,
    kAbout = 999,
    // The buttons of the main window.
    kDataDirectory = 2501,
    kSettings = 2502,
    kInfo = 2503,
    kEditor = 2504,
    kUser1 = 2505,
    kUser2 = 2506,
    kExit = 2599,
};

inline constexpr int kClubItems = 8;
inline constexpr int kYearItems = 10;

}  // namespace tallux::cmd
