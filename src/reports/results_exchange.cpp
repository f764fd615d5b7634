/*
 * Turns recorded competition placings into a results list and delivers it as a tagged text file,
 * an HTML page or a printed report. PickResultCompetitions collects record numbers, CollectResults
 * reads the records into ResultCompetition values, and the three output functions work from those
 * values without reading the stores again. Competitions without result lines stay in the collected
 * list, and each output function skips them. The two file writers share the same pattern of
 * opening, writing, closing and returning a line count or -1.
 */
#include "reports/results_exchange.h"

#include <algorithm>
#include <cstdio>

#include "competitions/competition_source.h"
#include "competitions/picks.h"
#include "exchange/ixport_file.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "rules/badges.h"
#include "store/anmrec.h"
#include "store/lagrec.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/picks.h"
#include "ui/ui.h"

namespace tallux::reports {

namespace {

constexpr std::string_view kPrintTitle = "resultatbörs"_ansi;
constexpr std::string_view kUnknownMember = "Okänd"_ansi;

Text header(const ResultCompetition& c) { return c.name + " " + c.organiser; }

// The Unicode code point of a Windows-1252 byte.
uint32_t codePoint(unsigned char c) {
    // Windows-1252 differs from Unicode numbering only in the bytes 0x80 to 0x9F, so the table
    // covers just those 32. Byte 0x80, for example, gives 0x20AC, while bytes without an assigned
    // character map to themselves.
    static constexpr uint16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
}

}  // namespace

// Makes text fit for HTML in two passes: markup characters first, then the bytes above ASCII as
// numeric references. The result is pure ASCII, so it is valid in a page declared as UTF-8
// although the input is ANSI.
Text HtmlEscaped(std::string_view ansi) {
    Text plain;
    for (unsigned char c : ansi) {
        // Each input character is examined once, so the ampersand of an entity added here is not
        // escaped again in this pass.
        if (c == '&') plain += "&amp;";
        else if (c == '<') plain += "&lt;";
        else if (c == '>') plain += "&gt;";
        else plain.push_back(static_cast<char>(c));
    }
    Text out;
    for (unsigned char c : HtmlText(plain)) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[16];
            // A byte 0xE5 that reaches this point becomes "&#229;", and 0x80 becomes "&#8364;".
            std::snprintf(buf, sizeof buf, "&#%u;", codePoint(c));
            out += buf;
        }
    }
    return out;
}

// Reads the competitions in the given order. One that cannot be read is skipped, while one that is
// read but has no placings is still returned, with an empty line list.
std::vector<ResultCompetition> CollectResults(CompetitionSource& competitions, MemberSource& members,
                                              const std::vector<int32_t>& recNos) {
    std::vector<ResultCompetition> out;
    for (int32_t recNo : recNos) {
        AnmRec a;
        if (!competitions.ReadCompetitionByNumber(recNo, a)) continue;
        ResultCompetition c{TrimRight(a.CompDate()), a.Organiser(), a.CompName(), {}};
        LagRec team;
        // Team results take precedence: when the team record can be read and has a total above
        // zero, only team lines are collected. Otherwise the individual entries are used.
        if (a.TeamRecNo() > 0 && competitions.ReadTeamByNumber(a.TeamRecNo(), team) && team.TeamTotal() > 0) {
            for (int i = 1; i <= lag::kSlots; ++i) {
                const TeamSlot t = team.Slot(i);
                if (t.Teams() > 0 && t.Placing() > 0) c.lines.push_back({true, t.TeamClass(), {}, t.Placing(), 0});
            }
        } else {
            for (int i = 1; i <= anm::kSlots; ++i) {
                const EntrySlot e = a.Entry(i);
                // A slot without a member or without a placing has no result to show.
                if (e.MemberRecNo() <= 0 || e.Placing() <= 0) continue;
                MedlRec m;
                Text name;
                // A result stays in the list even when its member can no longer be read. The flag
                // lets the tagged writer treat the substitute name differently from a real one.
                const bool deleted = !members.ReadMemberByNumber(e.MemberRecNo(), m);
                if (!deleted)
                    name = m.Förnamn() + " " + m.Efternamn();
                else
                    name = Text(kUnknownMember) + " ev. raderad medlem";
                c.lines.push_back({false, e.EntryClass(), name, e.Placing(), e.Badge(), deleted});
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Appends the chosen record numbers to recNos without clearing it. A cancelled pick returns false
// and adds nothing.
bool PickResultCompetitions(Ui& ui, PickPort& picks, CompetitionSource& competitions, std::vector<int32_t>& recNos) {
    MultiPick pick;
    if (!PickCompetitions(ui, picks, competitions, pick, "Välj tävling(ar)"_ansi, 0, 1, kOrderDateThenDeadline))
        return false;
    for (int i = 0; i < pick.MarkedCount(); ++i) {
        AnmRec a;
        const int32_t r = MarkedCompetition(competitions, pick, i, a);
        // A negative number ends the loop; the numbers found before it are kept and the function
        // still returns true.
        if (r < 0) break;
        recNos.push_back(r);
    }
    return true;
}

// Writes a heading line and then one tagged line for each result. Cancelling stops before the next
// competition, but the file is still closed and the lines written so far are counted.
int32_t WriteResultsTagged(Ui& ui, FileDialog& dialog, Text& path, const std::vector<ResultCompetition>& results,
                           std::string_view today) {
    IxportFile f(ui, &dialog);
    if (!f.OpenIxportFile('C', 5, path)) return -1;
    Text first, second;
    VenturaText("\xFF" + AnsiToOemText(Text("@Resultat_huvu = Resultatbörs "_ansi) + Text(today)), first, second);
    bool ok = f.WriteIxportLine(first + second);
    for (const ResultCompetition& c : results) {
        if (c.lines.empty()) continue;
        if (ProgressOf(ui).cancelled()) break;
        f.LogExported(header(c), 1, static_cast<int>(results.size()));
        for (const ResultLine& l : c.lines) {
            Text text = "\xFF" + Text("@Resultat_entr = ") + l.cls;
            if (l.team)
                text += "\t\t" + std::to_string(l.placing);
            else if (l.deleted)
                // The name of a member no longer there is a fixed text: its
                // letters are written as their numbers, as in the heading.
                text += "\t" + AnsiToOemText(kUnknownMember) + " ev. raderad medlem\t" + std::to_string(l.placing) +
                        "\t" + Text(BadgeText(l.badge));
            else
                text += "\t" + l.name + "\t" + std::to_string(l.placing) + "\t" + Text(BadgeText(l.badge));
            // The text starts with a 0xFF byte that is not meant for display, so the progress line
            // begins at position 1.
            ProgressOf(ui).line(4, AnsiToOemText(text.substr(1, 72)));
            VenturaText(text, first, second);
            // Winners get bold tags. They are added after VenturaText has processed the line, so
            // that the conversion does not touch them.
            if (l.placing == 1) {
                first = "<B>" + first;
                second += "<D>";
            }
            // The write stands before "&& ok", so it is carried out even after an earlier failure,
            // while ok stays false once any write has failed.
            ok = f.WriteIxportLine(first + second) && ok;
        }
    }
    f.CloseIxportFile();
    return ok ? f.lines() : -1;
}

// Builds a complete page with one block for each competition that has results. The same failure
// rule as in the tagged writer decides between the line count and -1.
int32_t WriteResultsHtml(Ui& ui, FileDialog& dialog, Text& path, const InfoRec& club,
                         const std::vector<ResultCompetition>& results, std::string_view today) {
    IxportFile f(ui, &dialog);
    if (!f.OpenIxportFile('C', 5, path)) return -1;
    const Text h = HtmlEscaped(Text("Resultatbörs: "_ansi) + club.Klubbnamn() + "  " + Text(today));
    bool ok = true;
    auto put = [&](const Text& line) { ok = f.WriteIxportLine(line) && ok; };
    put("<!DOCTYPE html>");
    put("<HTML lang=\"sv\">");
    put("<HEAD><meta charset=\"utf-8\"><title> " + h + "</title></HEAD>");
    put("<BODY>");
    put("<H1> " + h + "</H1>");
    for (const ResultCompetition& c : results) {
        if (c.lines.empty()) continue;
        if (ProgressOf(ui).cancelled()) break;
        f.LogExported(header(c), 1, static_cast<int>(results.size()));
        put("<HR><P>");
        const Text title = c.date + " .. " + c.organiser + ", " + c.name;
        ProgressOf(ui).line(4, AnsiToOemText(title.substr(0, 72)));
        put("<B>" + HtmlEscaped(title) + "</B>");
        put("</P>");
        for (const ResultLine& l : c.lines) {
            // Dots pad the fields to fixed widths: 30 + 3 for a team, 8 + 30 + 3 for an individual
            // entry. The PRE element keeps these columns aligned in the browser.
            Text line = l.team ? PadRight(l.cls, '.', 30) + IntRight(l.placing, 3)
                               : PadRight(l.cls, '.', 8) + PadRight(l.name, '.', 30) + IntRight(l.placing, 3);
            // Escaping comes after the padding, because "&amp;" would otherwise count as five
            // characters and shift the columns. The bold tags follow after that, or they would be
            // escaped themselves.
            line = HtmlEscaped(line);
            if (l.placing == 1) line = "<B>" + line + "</B>";
            put("<PRE>" + line + "</PRE>");
        }
        put("<PRE></PRE>");
    }
    // The closing tags are written after a cancelled loop too, so a shortened page is still well
    // formed.
    put("</BODY>");
    put("</HTML>");
    f.CloseIxportFile();
    return ok ? f.lines() : -1;
}

// Prints the date heading and then a block for each competition with results. The return value
// tells whether the report opened; a run cancelled later still gives true.
bool PrintResults(PrintEngine& pr, const UtskrInst& settings, const std::vector<ResultCompetition>& results,
                  std::string_view today) {
    const bool opened = pr.prinit(kPrintTitle, settings);
    if (opened) {
        const Text heading = Text(kPrintTitle) + " " + Text(today);
        pr.prstatus(1, heading);
        pr.prfont('B');
        pr.prlines("", 1);
        pr.prline(heading);
        pr.prfontpop();
        pr.prlines("", 1);
        pr.prline("");
        pr.prrule();
        const auto n = static_cast<int32_t>(results.size());
        for (int32_t i = 0; i < n; ++i) {
            if (pr.praborted()) break;
            // Progress is reported before the empty competitions are skipped, so the count runs
            // over the whole list.
            pr.prprogress(i + 1, n);
            const ResultCompetition& c = results[static_cast<std::size_t>(i)];
            const auto count = static_cast<int>(c.lines.size());
            if (count == 0) continue;
            pr.prfont('N');
            // The request covers two heading lines and up to three results: one result asks for 3
            // lines, ten results ask for 5. This is meant to keep a heading from standing alone at
            // the foot of a page.
            pr.prfits(true, std::min(count, 3) + 2);
            pr.prlines("", 2);
            pr.prfont('N');
            pr.prline("");
            pr.prtab(1);
            pr.prtext(c.organiser);
            // The start position is the column width minus the width of the text, which sets the
            // date flush right.
            pr.prmovex(pr.prcolwidth() - pr.prtextwidth(c.date));
            pr.prtext(c.date);
            pr.prstatus(2, (c.organiser + " " + c.date).substr(0, 72));
            pr.prline("");
            pr.prrule();
            // Two pops match the two prfont calls above. The result loop below keeps the same
            // balance for each line.
            pr.prfontpop();
            pr.prfontpop();
            for (const ResultLine& l : c.lines) {
                pr.prfont('S');
                pr.prlines("", 1);
                pr.prfont('S');
                pr.prtab(1);
                pr.prtext(l.cls);
                if (l.team) {
                    pr.prmovex(pr.prcolwidth() - pr.prtextwidth("WWWW"));
                    pr.prtext(std::to_string(l.placing));
                } else {
                    pr.prtab(10);
                    pr.prtext(l.name);
                    // The badge texts are all four characters long, blank ones included, so the
                    // tail has the same number of characters with or without a badge. Placing 2
                    // with badge 3 gives "  2 G  ".
                    const char* badge = l.badge == 3 ? " G  " : l.badge == 2 ? " S  " : l.badge == 1 ? " B  " : "    ";
                    const Text tail = IntRight(l.placing, 3) + badge;
                    pr.prmovex(pr.prcolwidth() - pr.prtextwidth(tail));
                    pr.prtext(tail);
                }
                pr.prline("");
                pr.prfontpop();
                pr.prfontpop();
            }
        }
        pr.prpictures();
    }
    pr.prexit(false);
    return opened;
}

}  // namespace tallux::reports
