// tallux-cli print REPORT --data DIR --club N [--year Y] [--competition
// YY-MM-DD]... [--members all|active] [--setting K] [--label K] (--pdf FILE
// | --printer QUEUE): a report of the table of reports (app/report_table.h)
// as the desktop prints it, to a PDF file or a CUPS queue, without a
// display. The picks are answered from the options: every member of the
// club (or the active ones), in the club's output order, and the
// competitions named (or every one of the year).
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "app/report_table.h"
#include "app/settings.h"
#include "cli_ui.h"
#include "command.h"
#include "competition_pick.h"
#include "competitions/competition_source.h"
#include "giro/etikettinst.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "print_output.h"
#include "store/clock.h"
#include "store/girorec.h"
#include "store/text.h"
#include "workspace/workspace.h"

namespace {

using namespace tallux;

// The label preset of each kind of sheet: address labels on "Laser 3x8",
// giro forms on "Giroblanketter".
constexpr int kLabelPreset = 2, kGiroPreset = 10;

const std::vector<std::string> kValued = {"--members", "--setting", "--label", "--pdf", "--printer"};

std::string details() { return ReportHelp(); }

// A block of the settings file at an offset, read and left as it is; false
// when there is no settings file.
bool readSettingsBlock(std::size_t offset, uint8_t* out, std::size_t size) {
    // Both settings readers build the path the same way; this one serves label blocks,
    // readPrintSetting the print blocks.
    const std::string path = SettingsDirectory(ProgramDirectory()) + "/RUZU.VOZ";
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    // Block offsets make sense only in a file of exactly the expected size, so a shorter or longer
    // one is refused before anything is read. A failed tellg gives -1, which as a size_t is huge
    // and is refused too.
    if (static_cast<std::size_t>(in.tellg()) != kSettingsFileSize) return false;
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    // A failed seek or short read leaves the stream in a failed state and gives false; out may
    // then be partly filled and must not be used.
    return static_cast<bool>(in);
}

// A setting number 1..10, 0 when not given; -1 when it is not one.
int settingNumber(const std::string& text) {
    if (text.empty()) return 0;
    const long v = cli::numberIn(text, 1, kSettingCount);
    return v ? static_cast<int>(v) : -1;
}

const ReportEntry* reportOf(const CommandRun& r) {
    const auto pos = r.positional(kValued);
    return pos.size() == 1 ? FindReport(pos[0]) : nullptr;
}

// The options of the report, read before anything is opened.
bool check(CommandRun& r, std::string& message) {
    const auto pos = r.positional(kValued);
    if (pos.size() != 1 || r.option("--pdf").empty() == r.option("--printer").empty()) return false;
    const ReportEntry* report = FindReport(pos[0]);
    if (!report) {
        message = "okänd rapport \"" + pos[0] + "\"\nAnvändning: tallux-cli " + std::string(r.entry.usage) + "\n" +
                  details();
        return false;
    }
    const std::string who = r.option("--members");
    if (!who.empty() && who != "all" && who != "active") return false;
    if (settingNumber(r.option("--label")) < 0) {
        message = "etikettinställningen ska vara 1..10";
        return false;
    }
    if (settingNumber(r.option("--setting")) < 0) {
        message = "utskriftsinställningen ska vara 1..10";
        return false;
    }
    if (report->needs.yearNamed && r.options.year == 0) {
        message = "rapporten \"" + std::string(report->name) + "\" behöver --year";
        return false;
    }
    return true;
}

int run(CommandRun& r) {
    const ReportEntry& report = *reportOf(r);
    Workspace& ws = *r.workspace;
    auto& ui = static_cast<cli::CliUi&>(ws.ui);
    Session& session = ws.session;
    const std::string pdf = r.option("--pdf"), queue = r.option("--printer");
    const int settingNo = settingNumber(r.option("--setting")), labelNo = settingNumber(r.option("--label"));

    cli::CliPrint out(ui, pdf, queue, "print");
    PrintSetting print;
    if (settingNo) {
        if (!readSettingsBlock(PrintBlockOffset(settingNo), print.bytes().data(), PrintSetting::kSize)) {
            // A fresh installation's settings: the preset of that number.
            const Text name = PrintSetting::buildPreset(settingNo, print, out.printers(), ui);
            std::fprintf(stderr,
                         "tallux-cli print: inställningsfilen RUZU.VOZ finns inte; utskriftsinställning %d är "
                         "förinställningen \"%s\"\n",
                         settingNo, ansiToUtf8(name).c_str());
        }
    } else {
        // Member lists take the fixed-pitch preset, so their columns line up;
        // the other reports the desktop's first preset, whose fonts keep their
        // right-hand columns (remarks, marks) on the page.
        PrintSetting::buildPreset(report.needs.fixedPitch ? 3 : 1, print, out.printers(), ui);
    }
    UtskrInst settings = print.utskrInst();
    out.host.setUi(&ui);
    if (!out.start(settings)) return 1;
    out.engine().setFootText(print.fottext());

    // Labels and giro forms: the sheets of the label setting (or the preset
    // of the kind) with the print setting's closing pictures.
    EtikettInst sheets;
    if (report.needs.sheets) {
        if (labelNo) {
            if (!readSettingsBlock(LabelBlockOffset(labelNo), sheets.bytes().data(), EtikettInst::kSize)) {
                std::fprintf(stderr, "tallux-cli print: inställningsfilen RUZU.VOZ finns inte\n");
                return 1;
            }
        } else {
            EtikettInst::buildPreset(report.needs.giroForms ? kGiroPreset : kLabelPreset, sheets, out.printers(), ui);
        }
        PrinterBlock pb = sheets.printer();
        out.setQueue(pb);
    }

    StoreMemberSource members(ws.store, session.memberBlock());
    StoreCompetitionSource competitions(ws.store, session.yearOpen() ? session.entryBlock() : kNoBlock,
                                        session.yearOpen() ? session.teamBlock() : kNoBlock);
    cli::AllMembers memberPicks;
    cli::MarkedCompetitions competitionPicks(r.options.competitionRecNos, r.options.competitions.empty());
    GiroRec giro{};
    theClock().ReadClock();
    ReportJob job{ui, memberPicks, competitionPicks, out.engine(), settings, session.club, members, competitions};
    job.pictures = out.pictures();
    job.id = report.ids[0];
    job.yearOpen = session.yearOpen();
    job.today = theClock().DateText(12);
    job.sheetSetup = &sheets;
    job.giro = &giro;
    job.unattended = true;
    job.activeMembers = r.option("--members") == "active";

    const bool done = report.run(report, job);
    if (!done || ui.boxShown() || out.host.failed()) {
        if (!done && !job.problem.empty()) std::fprintf(stderr, "tallux-cli print: %s\n", job.problem.c_str());
        return 1;
    }
    if (job.filePerLine && out.toPdf()) {
        // A file for each, named after its competition.
        std::printf("%s:\n", job.done.c_str());
        for (const QString& f : out.host.pdfFiles()) std::printf("  %s\n", qPrintable(f));
    } else {
        const bool colon = !job.done.empty() && job.done.back() == ':';
        std::printf("%s%s%s\n", job.done.c_str(), colon ? " " : ", ", out.where().c_str());
    }
    return 0;
}

const std::string& summary() {
    static const std::string s = "skriver en rapport (" + ReportNames() + ") som PDF eller på en CUPS-skrivare";
    return s;
}

// The runner reads --data, --club, --year and --competition strictly and
// opens the club (and the year named) before the report's own options are read.
tallux::CommandRegistrar reg({0, "print",
                              "print RAPPORT --data KATALOG --club N [--year Å] [--competition ÅÅ-MM-DD]... "
                              "[--members all|active] [--setting K] [--label K] (--pdf FIL | --printer KÖ)",
                              summary(),
                              {.data = CommandNeeds::Data::Open, .club = Take::Required, .year = Take::Optional,
                               .competitions = Take::Optional, .display = true,
                               .progress = CommandNeeds::Progress::Hidden, .onlyReads = &AlwaysReads},
                              &run, &check, &details});

}  // namespace
