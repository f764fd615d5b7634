// tallux-cli print REPORT --data DIR --club N [--year Y] [--competition
// YY-MM-DD]... [--members all|active] [--setting K] (--pdf FILE | --printer
// QUEUE): a report of a club as Utskrifter prints it, to a PDF file or a
// CUPS queue, without a display. All the club's members are picked (or
// those with a class), in the club's output order.
#include <QApplication>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "workspace/session.h"
#include "app/settings.h"
#include "cli_ui.h"
#include "competition_pick.h"
#include "command.h"
#include "ui/picks.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "pictures_qt.h"
#include "print/engine.h"
#include "print/print_picture.h"
#include "print/printer_catalogue.h"
#include "print_host.h"
#include "print_output.h"
#include "printer_catalogue_qt.h"
#include "competitions/competition_source.h"
#include "reports/competition_lists.h"
#include "reports/entry_form.h"
#include "reports/entry_letter.h"
#include "reports/entry_statistics.h"
#include "reports/member_checks.h"
#include "reports/results_exchange.h"
#include "store/clock.h"
#include "reports/member_lists.h"
#include "store/text.h"
#include "competitions/competition_source.h"
#include "giro/giro_forms.h"
#include "giro/labels.h"
#include "giro/sheet.h"
#include "print/pictures.h"
#include "workspace/giro_store.h"
#include "store/ansi.h"

namespace {

using namespace tallux;

enum class Kind { MemberList, EntryLetter, Results, Badges, ClassControl, Competitions, EntryForm, Statistics,
                  MemberLabels, EntryLabels, MemberFeeGiro, EntryGiro, MemberEntryGiro };
struct Report {
    const char* name;
    Kind kind;
    int mode;
    bool competitions = false;  // labels and giro forms that need the year's competitions
};
constexpr Report kReports[] = {
    {"memberlist-all", Kind::MemberList, reports::kMemberListAll},     // Medlemslista ▸ Alla uppgifter (4011)
    {"memberlist-main", Kind::MemberList, reports::kMemberListImportant},  // Medlemslista ▸ Viktiga uppgifter (4012)
    {"entryletter", Kind::EntryLetter, 0},  // Anmälningsbrev (411)
    {"results-exchange", Kind::Results, 0},  // Resultatbörs ▸ Utskriftsenhet (4152)
    {"invitations", Kind::Competitions, reports::kInvitations},  // Tävlingar ▸ Inbjudningar (412)
    {"entries", Kind::Competitions, reports::kEntries},          // Tävlingar ▸ Anmälningar (413)
    {"results", Kind::Competitions, reports::kResults},          // Tävlingar ▸ Resultat (414)
    {"badges", Kind::Badges, 0},               // Märkestagning ▸ Utskriftsenhet (4092)
    {"classcontrol", Kind::ClassControl, 0},   // Klasskontroll (404)
    {"entryform", Kind::EntryForm, 0},         // Anmälningsblankett (405)
    {"statistics", Kind::Statistics, reports::kStatisticsOnly},    // Statistik anmälningar (416)
    {"entryreport", Kind::Statistics, reports::kFullEntryReport},  // Full anmälningsrapport (407)
    {"entrycount", Kind::Statistics, reports::kEntryCount},        // Antal anmälningar (408)
    {"labels-members", Kind::MemberLabels, 0},            // Medlemmar ▸ Etiketter (402)
    {"labels-entries", Kind::EntryLabels, 0, true},       // Tävlingar ▸ Etiketter (417)
    {"giro-members", Kind::MemberFeeGiro, 0},             // Medlemmar ▸ Giro medlemsavg (403)
    {"giro-competition", Kind::EntryGiro, 0, true},       // Tävlingar ▸ Giro tävling (418)
    {"giro-competition-members", Kind::MemberEntryGiro, 0, true},  // Tävlingar ▸ Giro medlem (419)
};

// The label preset of each kind of sheet: address labels on "Laser 3x8",
// giro forms on "Giroblanketter".
constexpr int kLabelPreset = 2, kGiroPreset = 10;
bool sheetKind(Kind k) { return k >= Kind::MemberLabels; }

int usage() {
    std::fprintf(stderr,
                 "Användning: tallux-cli print RAPPORT --data KATALOG --club N [--year Å] [--competition ÅÅ-MM-DD]... "
                 "[--members all|active] [--setting K] (--pdf FIL | --printer KÖ)\n"
                 "Rapporter:\n"
                 "  memberlist-all    medlemslista, alla uppgifter\n"
                 "  memberlist-main   medlemslista, viktiga uppgifter\n"
                 "  entryletter       anmälningsbrev, ett för varje tävling\n"
                 "  results-exchange  resultatbörs\n"
                 "  invitations       tävlingsinbjudningar\n"
                 "  entries           tävlingsinbjudningar och anmälningar\n"
                 "  results           tävlingsresultat\n"
                 "  badges            erövrade märken\n"
                 "  classcontrol      klasskontroll\n"
                 "  entryform         anmälningsblankett över de aktiva medlemmarna\n"
                 "  statistics        sammanställning av medlemmarnas anmälningar\n"
                 "  entryreport       full anmälningsrapport, en för varje medlem\n"
                 "  entrycount        medlemslista med antal anmälningar\n"
                 "  labels-members    etiketter för medlemmarna\n"
                 "  labels-entries    etiketter för de anmälda i tävlingarna, en per hushåll\n"
                 "  giro-members      giroblanketter för medlemsavgiften\n"
                 "  giro-competition  giroblanketter för varje anmälan i tävlingarna\n"
                 "  giro-competition-members  giroblanketter per medlem över tävlingarna, och summan\n"
                 "Etiketter och giroblanketter tar etikettinställningen --label K ur inställningsfilen,\n"
                 "annars Laser 3x8 respektive Giroblanketter.\n");
    return 2;
}

using cli::AllMembers;

// Print setting k of the settings file, read and left as it is; false when
// there is no settings file.
// A block of the settings file at an offset, read and left as it is; false
// when there is no settings file.
bool readSettingsBlock(std::size_t offset, uint8_t* out, std::size_t size) {
    const std::string path = SettingsDirectory(ProgramDirectory()) + "/RUZU.VOZ";
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    if (static_cast<std::size_t>(in.tellg()) != kSettingsFileSize) return false;
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<bool>(in);
}

// Every competition of the year, or those whose dates are asked for, in key order.
std::vector<int32_t> chosenCompetitions(CompetitionSource& source, const std::vector<std::string>& dates) {
    std::vector<int32_t> v;
    source.VisitCompetitions([&](int32_t recNo, const AnmRec& a) {
        if (dates.empty() || std::find(dates.begin(), dates.end(), ansiToUtf8(TrimRight(a.CompDate()))) != dates.end())
            v.push_back(recNo);
        return true;
    });
    return v;
}

bool readPrintSetting(int k, PrintSetting& out) {
    const std::string path = SettingsDirectory(ProgramDirectory()) + "/RUZU.VOZ";
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    if (static_cast<std::size_t>(in.tellg()) != kSettingsFileSize) return false;
    in.seekg(static_cast<std::streamoff>(PrintBlockOffset(k)));
    in.read(reinterpret_cast<char*>(out.bytes().data()), PrintSetting::kSize);
    return static_cast<bool>(in);
}

// YY-MM-DD and at most two more characters, as the date field of a
// competition holds them ("27-01-01AA").
bool validDate(const std::string& s) {
    if (s.size() < 8 || s[2] != '-' || s[5] != '-') return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(s[static_cast<std::size_t>(i)]))) return false;
    int extra = 0;
    for (std::size_t i = 8; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c <= ' ' || c == 0x7F) return false;
        if ((c & 0xC0) != 0x80) ++extra;  // a character, not a continuation byte
    }
    return extra <= 2;
}

// Labels and giro forms: the sheets of the label setting (or the preset of
// the kind) with the print setting's closing pictures.
int printSheets(const Report& report, cli::CliSession& s, PrintEngine& engine, QtPrintHost& host,
                const PrintSetting& print, const std::vector<int32_t>& recNos, MemberSource& members,
                const std::string& year, const std::vector<std::string>& dates, int labelNo, const std::string& queue,
                const std::string& pdf) {
    const bool giroForms = report.kind == Kind::MemberFeeGiro || report.kind == Kind::EntryGiro ||
                           report.kind == Kind::MemberEntryGiro;
    EtikettInst setup;
    if (labelNo) {
        if (!readSettingsBlock(LabelBlockOffset(labelNo), setup.bytes().data(), EtikettInst::kSize)) {
            std::fprintf(stderr, "tallux-cli print: inställningsfilen RUZU.VOZ finns inte\n");
            return 1;
        }
    } else {
        QtPrinterCatalogue printers({}, pdf.empty() ? QtPrinterCatalogue::Queues::Cups : QtPrinterCatalogue::Queues::None);
        EtikettInst::buildPreset(giroForms ? kGiroPreset : kLabelPreset, setup, printers, s.ui);
    }
    PrinterBlock pb = setup.printer();
    pb.setForhandstitt(false);
    if (pdf.empty()) {
        pb.setDevice(utf8ToAnsi(queue));
        pb.setDriver(kCupsDriver);
        pb.setUtenhet(kCupsOutput);
    }

    InfoRec& club = s.session.club;
    const int16_t rememberedYear = club.Tävlingsår();
    std::vector<int32_t> competitionNos;
    if (report.competitions) {
        const int y = std::atoi(year.c_str());
        if (y != s.session.year() || !s.session.yearOpen()) {
            // Only an existing year is opened: printing creates no files.
            s.session.CloseYearFiles();
            club.setTävlingsår(static_cast<int16_t>(y));
            s.session.OpenYearFiles(false);
        }
        if (!s.session.yearOpen()) {
            std::fprintf(stderr, "tallux-cli print: tävlingsårets filer finns inte\n");
            club.setTävlingsår(rememberedYear);
            return 1;
        }
    }
    StoreCompetitionSource competitions(s.store, s.session.yearOpen() ? s.session.entryBlock() : kNoBlock,
                                        s.session.yearOpen() ? s.session.teamBlock() : kNoBlock);
    if (report.competitions) competitionNos = chosenCompetitions(competitions, dates);
    const auto done = [&](int status) {
        if (report.competitions) {
            s.session.CloseYearFiles();
            club.setTävlingsår(rememberedYear);
        }
        return status;
    };

    GiroRec giro{};
    char kind = 'P';
    if (giroForms) {
        // Without a person to ask, a missing payee ends the command.
        kind = GiroKind(club.GiroTyp());
        giro.setToAccount(club.GiroTyp() == 0 ? club.Postgiro() : club.Bankgiro());
        giro.setRecipient(club.Klubbnamn());
        if (giro.ToAccount().empty() || giro.Recipient().empty()) {
            std::fprintf(stderr, "tallux-cli print: Betalningsmottagare/GiroNr ej angivna\n");
            return done(1);
        }
    }

    QtBitmapDecoder decoder;
    SheetPrinter sheet(engine, s.ui, ProgramPictures(s.ui, &decoder));
    const UtskrInst& ps = print.utskrInst();
    int32_t count = -1;
    const char* what = "";
    switch (report.kind) {
    case Kind::MemberLabels:
        count = giro::PrintMemberLabels(sheet, setup, ps, club, members, recNos,
                                        static_cast<int32_t>(recNos.size()) >= members.MemberCount());
        what = "etiketter";
        break;
    case Kind::EntryLabels: {
        const std::vector<int32_t> list = giro::CollectEntryLabels(s.ui, competitions, members, competitionNos);
        count = list.empty() ? 0 : giro::PrintEntryLabels(sheet, setup, ps, club, competitions, members, list);
        what = "etiketter";
        break;
    }
    case Kind::MemberFeeGiro:
        count = giro::PrintMemberFeeGiros(sheet, setup, ps, kind, club, members, recNos, giro);
        what = "giroblanketter";
        break;
    case Kind::EntryGiro:
        count = giro::PrintEntryGiros(sheet, setup, ps, kind, club, competitions, members, competitionNos, giro);
        what = "giroblanketter";
        break;
    case Kind::MemberEntryGiro:
        count = giro::PrintMemberEntryGiros(sheet, setup, ps, kind, club, competitions, members, recNos,
                                            competitionNos, giro);
        what = "giroblanketter";
        break;
    default:  // only the sheet reports come here
        break;
    }
    if (count < 0 || s.ui.boxShown() || host.failed()) return done(1);
    const std::string where = pdf.empty() ? "skrivaren " + queue : host.pdfFiles().join(", ").toStdString();
    if (!giroForms) {
        // Every address label of the sheets: the heading and the count label too.
        const char* whose = report.kind == Kind::MemberLabels ? "medlemmar" : "hushåll";
        std::printf("%s: %d etiketter (%d %s), %d ark, %s\n", report.name, sheet.textLabelsPrinted(), count, whose,
                    sheet.sheet(), where.c_str());
    } else {
        std::printf("%s: %d %s, %d ark, %s\n", report.name, count, what, sheet.sheet(), where.c_str());
    }
    return done(0);
}

int run(const std::vector<std::string>& args) {
    const std::vector<std::string> valued = {"--data", "--club", "--year", "--competition", "--members",
                                             "--setting", "--label", "--pdf", "--printer"};
    const auto pos = cli::positional(args, valued);
    const std::string data = cli::option(args, "--data"), club = cli::option(args, "--club"),
                      year = cli::option(args, "--year"), who = cli::option(args, "--members"),
                      setting = cli::option(args, "--setting"), pdf = cli::option(args, "--pdf"),
                      queue = cli::option(args, "--printer"), label = cli::option(args, "--label");
    if (pos.size() != 1 || data.empty() || club.empty() || pdf.empty() == queue.empty()) return usage();
    const Report* report = nullptr;
    for (const Report& r : kReports)
        if (pos[0] == r.name) report = &r;
    if (!report) {
        std::fprintf(stderr, "tallux-cli print: okänd rapport \"%s\"\n", pos[0].c_str());
        return usage();
    }
    const int clubNo = std::atoi(club.c_str());
    if (clubNo < 1 || clubNo > blocks::kMaxClubs) {
        std::fprintf(stderr, "tallux-cli print: klubbnumret ska vara 1..8\n");
        return 2;
    }
    if (!year.empty() && (std::atoi(year.c_str()) < 1 || std::atoi(year.c_str()) > blocks::kYears)) {
        std::fprintf(stderr, "tallux-cli print: tävlingsåret ska vara 1..10\n");
        return 2;
    }
    std::vector<std::string> dates;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--competition") {
            if (!validDate(args[i + 1])) {
                std::fprintf(stderr, "tallux-cli print: tävlingsdatum skrivs ÅÅ-MM-DD, med högst två tecken till (\"%s\")\n", args[i + 1].c_str());
                return 2;
            }
            dates.push_back(args[i + 1]);
        }
    const int labelNo = label.empty() ? 0 : std::atoi(label.c_str());
    if (!label.empty() && (labelNo < 1 || labelNo > kSettingCount)) {
        std::fprintf(stderr, "tallux-cli print: etikettinställningen ska vara 1..10\n");
        return 2;
    }
    if (report->competitions && year.empty()) {
        std::fprintf(stderr, "tallux-cli print: rapporten \"%s\" behöver --year\n", report->name);
        return 2;
    }
    if (!who.empty() && who != "all" && who != "active") return usage();
    const int settingNo = setting.empty() ? 0 : std::atoi(setting.c_str());
    if (!setting.empty() && (settingNo < 1 || settingNo > kSettingCount)) {
        std::fprintf(stderr, "tallux-cli print: utskriftsinställningen ska vara 1..10\n");
        return 2;
    }

    // Printing needs a window system's fonts and printers, not a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char arg0[] = "tallux-cli";
    static char* argv[] = {arg0, nullptr};
    // Qt's own notes (a missing runtime directory and the like) are not the
    // user's business; its critical messages still go to standard error.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QApplication qapp(argc, argv);

    cli::CliSession s(data, false);
    s.ui.setShowProgress(false);
    if (!s.started()) return 1;
    s.session.OpenClubDb();
    if (s.session.clubDbReady()) s.session.SelectClub(clubNo);
    if (!s.session.membersOpen()) {
        std::fprintf(stderr, "tallux-cli print: %s\n", s.openProblem(clubNo).c_str());
        return 1;
    }

    PrintSetting print;
    if (settingNo) {
        if (!readPrintSetting(settingNo, print)) {
            // A fresh installation's settings: the preset of that number.
            QtPrinterCatalogue printers({}, pdf.empty() ? QtPrinterCatalogue::Queues::Cups
                                                        : QtPrinterCatalogue::Queues::None);
            const Text name = PrintSetting::buildPreset(settingNo, print, printers, s.ui);
            std::fprintf(stderr,
                         "tallux-cli print: inställningsfilen RUZU.VOZ finns inte; utskriftsinställning %d är "
                         "förinställningen \"%s\"\n",
                         settingNo, ansiToUtf8(name).c_str());
        }
    } else {
        // Member lists take the fixed-pitch preset, so their columns line up;
        // the other reports the desktop's first preset, whose fonts keep their
        // right-hand columns (remarks, marks) on the page.
        // A print to PDF files only does not ask CUPS for its default queue.
        QtPrinterCatalogue printers({}, pdf.empty() ? QtPrinterCatalogue::Queues::Cups : QtPrinterCatalogue::Queues::None);
        PrintSetting::buildPreset(report->kind == Kind::MemberList ? 3 : 1, print, printers, s.ui);
    }
    UtskrInst settings = print.utskrInst();
    PrinterBlock pb = settings.printer();
    pb.setForhandstitt(false);
    QtPrintHost host;
    host.setUi(&s.ui);
    if (!cli::SetPrintOutput(host, pb, pdf, queue, "print")) return 1;

    QtBitmapDecoder decoder;
    PrintEngine engine(s.ui, host, ProgramPictures(s.ui, &decoder));
    engine.setFootText(print.fottext());
    const std::string where = pdf.empty() ? "skrivaren " + queue : std::string();

    if (sheetKind(report->kind)) {
        // Every member of the club, in its output order.
        StoreMemberSource members(s.store, s.session.memberBlock());
        AllMembers picks;
        MultiPick pick;
        MemberPickOptions options;
        options.sortWanted = true;
        std::vector<int32_t> recNos;
        if (PickMembers(s.ui, picks, members, s.session.club, pick, "Välj medlem(mar)"_ansi, options))
            for (int i = 0; i < pick.MarkedCount(); ++i) recNos.push_back(pick.MarkedRecord(i));
        return printSheets(*report, s, engine, host, print, recNos, members, year, dates, labelNo, queue, pdf);
    }

    if (report->kind == Kind::EntryForm) {
        StoreMemberSource members(s.store, s.session.memberBlock());
        AllMembers picks;
        theClock().ReadClock();
        const int thisYear = std::atoi(theClock().DateText(12).substr(0, 4).c_str());
        const int32_t n = reports::EntryForm(engine, settings, s.ui, picks, members, s.session.club, thisYear);
        if (n < 0 || s.ui.boxShown() || host.failed()) return 1;
        std::printf("anmälningslista: %d medlemmar, %s\n", n,
                    (pdf.empty() ? where : host.pdfFiles().join(", ").toStdString()).c_str());
        return 0;
    }

    if (report->kind == Kind::ClassControl) {
        StoreMemberSource members(s.store, s.session.memberBlock());
        AllMembers picks;
        theClock().ReadClock();
        const int thisYear = std::atoi(theClock().DateText(12).substr(0, 4).c_str());
        const int32_t n = reports::ClassControl(engine, settings, s.ui, picks, members, s.session.club, thisYear);
        if (n < 0 || s.ui.boxShown() || host.failed()) return 1;
        std::printf("klasskontroll: %d medlemmar med fel, %s\n", n,
                    (pdf.empty() ? where : host.pdfFiles().join(", ").toStdString()).c_str());
        return 0;
    }

    if (report->kind != Kind::MemberList) {
        const int16_t rememberedYear = static_cast<int16_t>(s.session.year());
        if ((!year.empty() && std::atoi(year.c_str()) != s.session.year()) || !s.session.yearOpen()) {
            // Only an existing year is opened: a report creates no files.
            s.session.CloseYearFiles();
            if (!year.empty()) s.session.club.setTävlingsår(static_cast<int16_t>(std::atoi(year.c_str())));
            s.session.OpenYearFiles(false);
        }
        int status = 1;
        if (!s.session.yearOpen()) {
            std::fprintf(stderr, "tallux-cli print: tävlingsårets filer finns inte\n");
        } else {
            StoreMemberSource members(s.store, s.session.memberBlock());
            StoreCompetitionSource competitions(s.store, s.session.entryBlock(), s.session.teamBlock());
            std::vector<std::string> dates;
            for (std::size_t i = 0; i + 1 < args.size(); ++i)
                if (args[i] == "--competition") dates.push_back(args[i + 1]);
            std::vector<int32_t> wanted;
            if (cli::CompetitionsOf(competitions, dates, wanted, "print")) {
                cli::MarkedCompetitions picks(wanted, dates.empty());
                if (report->kind == Kind::Statistics) {
                    AllMembers all;
                    if (reports::EntryStatistics(engine, settings, s.ui, all, s.session.club, competitions, members,
                                                 report->mode) &&
                        !s.ui.boxShown() && !host.failed()) {
                        std::printf("sammanställning: %s\n",
                                    (pdf.empty() ? where : host.pdfFiles().join(", ").toStdString()).c_str());
                        status = 0;
                    }
                } else if (report->kind == Kind::Competitions) {
                    std::vector<int32_t> recNos;
                    theClock().ReadClock();
                    if (reports::PickListCompetitions(s.ui, picks, competitions, report->mode, recNos) &&
                        reports::PrintCompetitionList(engine, settings, s.session.club, competitions, members, recNos,
                                                      report->mode, theClock().DateText(12)) &&
                        !s.ui.boxShown() && !host.failed()) {
                        std::printf("tävlingar: %zu tävlingar, %s\n", recNos.size(),
                                    (pdf.empty() ? where : host.pdfFiles().join(", ").toStdString()).c_str());
                        status = 0;
                    }
                } else if (report->kind == Kind::Badges) {
                    AllMembers all;
                    std::vector<int32_t> recNos;
                    theClock().ReadClock();
                    if (reports::PickReportMembers(s.ui, all, members, s.session.club, recNos) &&
                        reports::PrintBadges(engine, settings, s.ui, competitions, members, recNos,
                                             theClock().DateText(12)) &&
                        !s.ui.boxShown() && !host.failed()) {
                        std::printf("erövrade märken: %zu medlemmar, %s\n", recNos.size(),
                                    (pdf.empty() ? where : host.pdfFiles().join(", ").toStdString()).c_str());
                        status = 0;
                    }
                } else if (report->kind == Kind::EntryLetter) {
                    const int32_t letters = reports::EntryLetter(engine, settings, s.ui, picks, s.session.club,
                                                                 competitions, members);
                    if (letters > 0 && !s.ui.boxShown() && !host.failed()) {
                        // A file for each letter, named after its competition.
                        if (pdf.empty()) {
                            std::printf("anmälan: %d brev, %s\n", letters, where.c_str());
                        } else {
                            std::printf("anmälan: %d brev:\n", letters);
                            for (const QString& f : host.pdfFiles()) std::printf("  %s\n", qPrintable(f));
                        }
                        status = 0;
                    }
                } else {
                    std::vector<int32_t> recNos;
                    if (reports::PickResultCompetitions(s.ui, picks, competitions, recNos)) {
                        theClock().ReadClock();
                        const auto results = reports::CollectResults(competitions, members, recNos);
                        if (reports::PrintResults(engine, settings, results, theClock().DateText(12)) &&
                            !s.ui.boxShown() && !host.failed()) {
                            std::printf("resultatbörs: %zu tävlingar, %s\n", recNos.size(),
                                        (pdf.empty() ? where : host.pdfFiles().join(", ").toStdString()).c_str());
                            status = 0;
                        }
                    } else {
                        std::fprintf(stderr, "tallux-cli print: ingen tävling med anmälningar i tävlingsåret\n");
                    }
                }
            }
        }
        s.session.CloseYearFiles();
        s.session.club.setTävlingsår(rememberedYear);
        return status;
    }

    // The club's own filter stays as it was.
    const InfoRec kept = s.session.club;
    MemberPickOptions options;
    options.sortWanted = true;
    if (who == "active") {
        for (int row = 1; row <= 5; ++row) s.session.club.setKategoriFilter(row, 0);
        s.session.club.setFilterAktiva(1);
        s.session.club.setFilterFunktionärer(0);
        s.session.club.setFilterFödelseår("");
        options.filterOn = true;
    }
    StoreMemberSource members(s.store, s.session.memberBlock());
    AllMembers picks;
    MultiPick pick;
    const bool picked = PickMembers(s.ui, picks, members, s.session.club, pick, "Välj medlem(mar)"_ansi, options);
    s.session.club = kept;
    std::vector<int32_t> recNos;
    if (picked)
        for (int i = 0; i < pick.MarkedCount(); ++i) recNos.push_back(pick.MarkedRecord(i));

    const int32_t count =
        reports::PrintMemberList(engine, settings, s.session.club, true, members, recNos, report->mode);
    if (count < 0 || s.ui.boxShown() || host.failed()) return 1;
    std::printf("medlemsrapport: %d medlemmar, %s\n", count,
                (pdf.empty() ? where : host.pdfFiles().join(", ").toStdString()).c_str());
    return 0;
}

// The runner reads --data, --club, --year and --competition strictly before
// the report's own options are read.
tallux::CommandRegistrar reg({0, "print",
                    "print RAPPORT --data KATALOG --club N [--year Å] [--competition ÅÅ-MM-DD]... [--members all|active] [--setting K] "
                    "[--label K] (--pdf FIL | --printer KÖ)",
                    "skriver en rapport (memberlist-all, memberlist-main, entryletter, results-exchange, invitations, entries, results, badges, classcontrol, entryform, statistics, entryreport, entrycount, labels-members, labels-entries, giro-members, giro-competition, giro-competition-members) som PDF eller på en CUPS-skrivare",
                    {.data = CommandNeeds::Data::Name, .club = Take::Required, .year = Take::Optional,
                     .competitions = Take::Optional, .runnerOpens = false, .display = true,
                     .onlyReads = &AlwaysReads},
                    [](CommandRun& r) { return run(r.args); }});

}  // namespace
