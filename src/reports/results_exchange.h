// The results exchange "Resultatbörs" of the year's picked competitions: the
// members (or teams) with a placing, as a tagged-text file for a
// desktop-publishing program, as an HTML page and as a printed list.
#pragma once

#include <cstdint>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class CompetitionSource;
class FileDialog;
class MemberSource;
class PickPort;
class PrintEngine;
class Ui;
class UtskrInst;
struct InfoRec;

namespace reports {

// One published line of a competition.
struct ResultLine {
    bool team = false;
    Text cls;    // EntryClass or TeamClass
    Text name;   // Förnamn + " " + Efternamn (empty for a team)
    int32_t placing = 0;
    int badge = 0;  // the entry's badge code
    bool deleted = false;  // the member could not be read: name is "Okänd ev. raderad medlem"
};

// The competitions' published lines, read from the competition file.
struct ResultCompetition {
    Text date, organiser, name;
    std::vector<ResultLine> lines;
};

// The lines of one competition: its team lines when its team record has
// teams, otherwise its entries with a placing above 0; a member that is gone
// is "Okänd ev. raderad medlem".
std::vector<ResultCompetition> CollectResults(CompetitionSource& competitions, MemberSource& members,
                                              const std::vector<int32_t>& recNos);

// The pick "Välj tävling(ar)" of the competitions with entries, in order 5;
// false when cancelled or nothing was listed.
bool PickResultCompetitions(Ui& ui, PickPort& picks, CompetitionSource& competitions, std::vector<int32_t>& recNos);

// Text that stays text in HTML: '&', '<' and '>' as entities, the Swedish
// letters as their named entities, any other character above 127 as a
// numeric entity, so the page is plain ASCII whatever the code page.
Text HtmlEscaped(std::string_view ansi);

// The files, through the export file's save dialog (path in: where it
// starts; out: the directory chosen). `today` is 'YYYY-MM-DD'. They return
// the number of lines written, -1 when the file could not be opened.
int32_t WriteResultsTagged(Ui& ui, FileDialog& dialog, Text& path, const std::vector<ResultCompetition>& results,
                           std::string_view today);
int32_t WriteResultsHtml(Ui& ui, FileDialog& dialog, Text& path, const InfoRec& club,
                         const std::vector<ResultCompetition>& results, std::string_view today);
// The printed list "resultatbörs"; false when the printer could not be opened.
bool PrintResults(PrintEngine& pr, const UtskrInst& settings, const std::vector<ResultCompetition>& results,
                  std::string_view today);

}  // namespace reports
}  // namespace tallux
