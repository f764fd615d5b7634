/*
 * Keeps the list of commands, reads the common options from an argument list and runs one entry
 * for a front end. A run from an argument list goes through RunCommandEntry, ReadCommonOptions,
 * the entry's own check and then runChecked; a run with known options joins at runChecked. There
 * openFor brings the workspace to the state the entry asks for, each step relying on the one
 * before: club database, club, year, competitions. State of a run travels in one CommandRun, whose
 * ports and host are filled in by runChecked just before the opening starts. Exit status 2 stands
 * for wrong options and 1 for something that could not be opened; otherwise the entry's own status
 * is returned.
 */
#include "app/catalogue.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "app/catalogue_entries.h"
#include "competitions/competition_source.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "store/ansi.h"
#include "store/isam.h"
#include "store/text.h"
#include "workspace/workspace.h"

namespace tallux {

namespace {

// The entries of this folder first, then those a front end adds of its own.
std::vector<CommandEntry>& entries() {
    // Being local to the function, the list is built on the first call, so a CommandRegistrar in
    // another source file can add to it during static initialisation whatever order the files are
    // initialised in. A later push_back may move the entries, which invalidates the span from
    // Catalogue, pointers from FindCommandEntry and the entry reference inside a CommandRun;
    // registration has to be over before those are held.
    static std::vector<CommandEntry> list = [] {
        std::vector<CommandEntry> l;
        AddFileCareEntries(l);
        AddExchangeEntries(l);
        AddIofEntries(l);
        AddBackupEntries(l);
        return l;
    }();
    return list;
}

// The options that take a value in every command. positional() uses this to step over the value,
// so a new common option with a value must be added here too.
bool isCommon(std::string_view a) {
    return a == "--data" || a == "--club" || a == "--year" || a == "--competition";
}

// Whether the option is on the command line at all (with or without a value).
bool given(const std::vector<std::string>& args, std::string_view name) {
    // The size test comes first so that a[name.size()] stays inside the string. Requiring '='
    // right there keeps a longer option with the same beginning from matching: "--yearly" is not
    // "--year".
    for (const auto& a : args)
        if (a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '='))
            return true;
    return false;
}

// Every value of the option ("--name VALUE" or "--name=VALUE"); an option
// without its value gives an empty one.
std::vector<std::string> values(const std::vector<std::string>& args, std::string_view name) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A last argument "--club" has nothing after it and yields an empty string, which the
        // strict readers then refuse, instead of counting as not given.
        if (a == name) out.push_back(i + 1 < args.size() ? args[i + 1] : std::string());
        else if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=')
            out.push_back(a.substr(name.size() + 1));
    }
    return out;
}

// Accepts plain digits only, so signs and blanks are refused, while leading zeros pass: "0008" is
// 8. The limit of four characters keeps v at 9999 at most, so the sum cannot overflow. v may hold
// a partial or out-of-range number when the result is false.
bool wholeNumber(std::string_view text, long lo, long hi, long& v) {
    if (text.empty() || text.size() > 4) return false;
    v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return v >= lo && v <= hi;
}

// RunCommandEntry recognises a message starting with "Användning" as pure usage and prints it
// without the command's name, so the first word here and the test there must change together.
std::string usageLine(const CommandEntry& e) {
    std::string s = "Användning: tallux-cli " + std::string(e.usage);
    if (e.details) s += "\n" + e.details();
    return s;
}

}  // namespace

// The first occurrence wins when the option is repeated. An absent option and one with an empty
// value look the same to the caller; flag() tells them apart only for the form without '='.
std::string CommandRun::option(std::string_view name) const {
    const auto v = values(args, name);
    return v.empty() ? std::string() : v.front();
}

void CommandPorts::reportLine(std::string_view utf8) { report().line(utf8ToAnsi(utf8)); }

bool CommandPorts::chooseFiles(std::string_view, const std::vector<std::string>& given,
                               std::vector<std::string>& paths) {
    // Paths are appended to what the caller already has in the list, and the result tells whether
    // the list as a whole holds anything.
    for (const auto& f : given) paths.push_back(utf8ToAnsi(f));
    return !paths.empty();
}

void CommandPorts::withFiles(std::string_view given, const std::function<void(FileDialog&, std::string&)>& fn) {
    FixedFileDialog dialog(utf8ToAnsi(given));
    std::string folder;
    fn(dialog, folder);
}

int CommandRun::outcome(bool ok, int style, std::string_view utf8) const {
    // The front end gets the first chance to show the message; text is printed only when show()
    // declines, so the outcome is not told twice. Failures go to the host directly, without the
    // prefix that problem() adds.
    if (!ports->show(style, utf8)) {
        if (ok)
            done(utf8);
        else
            host->error(utf8);
    }
    return ok ? 0 : 1;
}

std::string CommandHost::messagePrefix(const CommandEntry& entry) {
    return "tallux-cli " + std::string(entry.name) + ": ";
}

LogListSink& CommandRun::report() const { return ports->report(); }

bool CommandRun::flag(std::string_view name) const { return std::find(args.begin(), args.end(), name) != args.end(); }

// With "--data DIR a.tar.gz --yes" the loop skips DIR as the value of a common option and returns
// just "a.tar.gz". An option of the command that takes a value must be named in valueOptions, or
// its value is returned as a positional argument.
std::vector<std::string> CommandRun::positional(const std::vector<std::string>& valueOptions) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a.rfind("--", 0) == 0) {
            // "--data=DIR" carries its value in the same argument, so the next one must not be
            // skipped.
            if (a.find('=') == std::string::npos &&
                (isCommon(a) || std::find(valueOptions.begin(), valueOptions.end(), a) != valueOptions.end()))
                ++i;
            continue;
        }
        out.push_back(a);
    }
    return out;
}

std::span<const CommandEntry> Catalogue() { return entries(); }

const CommandEntry* FindCommandEntry(std::string_view name) {
    for (const auto& e : entries())
        if (!name.empty() && e.name == name) return &e;
    return nullptr;
}

const CommandEntry* FindCommandEntry(int id) {
    // 0 marks an entry without a menu command and is shared by several entries, so it identifies
    // none.
    if (id == 0) return nullptr;
    for (const auto& e : entries()) {
        if (e.id == id) return &e;
        for (const MenuUse& m : e.menus)
            if (m.id == id) return &e;
    }
    return nullptr;
}

std::string_view MenuSubCommand(const CommandEntry& e, int id) {
    for (const MenuUse& m : e.menus)
        if (m.id == id) return m.sub;
    return {};
}

std::vector<int> MenuIds(const CommandEntry& e) {
    std::vector<int> ids;
    if (e.id != 0) ids.push_back(e.id);
    for (const MenuUse& m : e.menus) ids.push_back(m.id);
    return ids;
}

CommandRegistrar::CommandRegistrar(const CommandEntry& e) { entries().push_back(e); }

int ClubOption(std::string_view text, std::string& message) {
    long v = 0;
    // 0 lies outside the accepted range and can therefore stand for failure; message is touched
    // only then.
    if (wholeNumber(text, 1, 8, v)) return static_cast<int>(v);
    message = "klubbnumret ska vara 1..8";
    return 0;
}

int YearOption(std::string_view text, std::string& message) {
    long v = 0;
    if (wholeNumber(text, 1, 10, v)) return static_cast<int>(v);
    message = "tävlingsåret ska vara 1..10";
    return 0;
}

bool CompetitionKeyOption(std::string_view text, std::string& message) {
    // The length counts bytes. "26-12-22" and "26-12-22A" pass, "26-1-22" does not. Only the shape
    // is tested, not whether month and day exist, so "26-99-99" passes as well.
    bool ok = text.size() >= 8 && text.size() <= 10;
    for (std::size_t i = 0; ok && i < 8; ++i)
        ok = (i == 2 || i == 5) ? text[i] == '-' : (text[i] >= '0' && text[i] <= '9');
    for (std::size_t i = 8; ok && i < text.size(); ++i)
        ok = static_cast<unsigned char>(text[i]) > ' ' && text[i] != 0x7F;
    if (!ok) message = "tävlingsdatum skrivs ÅÅ-MM-DD, med högst två tecken till (\"" + std::string(text) + "\")";
    return ok;
}

bool ReadCommonOptions(const CommandEntry& e, const std::vector<std::string>& args, CommonOptions& out,
                       std::string& message) {
    if (e.needs.data != CommandNeeds::Data::No) {
        const auto v = values(args, "--data");
        if (v.empty() || v.front().empty()) {
            message = usageLine(e);
            return false;
        }
        out.data = v.front();
    }
    // Reads one numeric option into its field and returns false when the run must stop. given()
    // and values() match the same forms, so v.front() exists once given() is true. An option the
    // entry does not take is passed over without its value being looked at.
    auto one = [&](Take take, std::string_view name, int (*read)(std::string_view, std::string&), int& into) {
        if (take == Take::No) return true;
        if (!given(args, name)) {
            if (take == Take::Optional) return true;
            message = usageLine(e);
            return false;
        }
        const auto v = values(args, name);
        into = read(v.front(), message);
        if (into == 0) message += "\n" + usageLine(e);
        return into != 0;
    };
    if (!one(e.needs.club, "--club", &ClubOption, out.club)) return false;
    if (!one(e.needs.year, "--year", &YearOption, out.year)) return false;
    if (e.needs.competitions != Take::No) {
        out.competitions = values(args, "--competition");
        if (out.competitions.empty() && e.needs.competitions == Take::Required) {
            message = usageLine(e);
            return false;
        }
        // An option without a value arrives here as an empty string and fails the length test.
        for (const auto& c : out.competitions)
            if (!CompetitionKeyOption(c, message)) {
                message += "\n" + usageLine(e);
                return false;
            }
    }
    return true;
}

bool AsksForHelp(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--help") != args.end() ||
           std::find(args.begin(), args.end(), "-h") != args.end();
}

namespace {

// The ports of a host that has none of its own: the report and the closing
// line on its output, problems as its errors.
class HostPorts final : public CommandPorts, private LogListSink {
public:
    // Lives on the stack of runChecked, so an entry must not keep its ports beyond the run. The
    // object is its own report sink: lines arriving in Windows-1252 are converted on the way out,
    // while reportLine passes UTF-8 straight through.
    HostPorts(const CommandEntry& e, CommandHost& host) : entry_(e), host_(host) {}
    LogListSink& report() override { return *this; }
    void reportLine(std::string_view utf8) override { host_.output(utf8); }
    void problem(std::string_view utf8) override {
        host_.error(host_.messagePrefix(entry_) + std::string(utf8));
    }
    void done(std::string_view utf8) override { host_.output(utf8); }

private:
    void begin(std::string_view) override {}
    void line(std::string_view ansi) override { host_.output(ansiToUtf8(ansi)); }
    void end() override {}
    const CommandEntry& entry_;
    CommandHost& host_;
};

// Opens what the entry needs and is not open yet; false (the reason told)
// when something is missing.
bool openFor(const CommandEntry& e, CommandRun& run, CommandHost& host, int16_t& rememberedYear) {
    const std::string who = host.messagePrefix(e);
    Workspace* ws = host.openWorkspace(e, run);
    // The front end's open workspace may carry the status of its last
    // store call; a new one must have started cleanly.
    if (!ws || (ws == host.currentWorkspace() ? !ws->store.started() : !ws->started())) return false;
    run.workspace = ws;
    Session& s = ws->session;
    if (!s.clubDbReady()) s.OpenClubDb();
    if (!s.clubDbReady()) {
        host.error(who + host.openProblem(0));
        return false;
    }
    // Without a club there is no year to open, so any year and competitions in the options are
    // left unused from here on.
    if (run.options.club == 0) return true;
    if (!s.membersOpen() || s.currentClub() != run.options.club) s.SelectClub(run.options.club);
    if (!s.membersOpen()) {
        host.error(who + host.openProblem(run.options.club));
        return false;
    }
    // Taken before the year is switched below, and also before the return for entries that open
    // the year themselves, so that runChecked can put it back in both cases.
    rememberedYear = static_cast<int16_t>(s.year());
    if (e.needs.commandOpensYear) return true;
    if (run.options.year != 0 && (run.options.year != s.year() || !s.yearOpen())) {
        // Only an existing year is opened: a command creates no year files.
        s.CloseYearFiles();
        s.club.setTävlingsår(static_cast<int16_t>(run.options.year));
        s.OpenYearFiles(false);
        if (!s.yearOpen()) {
            host.error(who + "klubb " + std::to_string(run.options.club) + " har inga tävlingsfiler för år " +
                       std::to_string(run.options.year));
            return false;
        }
    }
    if (run.options.competitions.empty()) return true;
    if (!s.yearOpen()) {
        host.error(who + "tävlingsårets filer finns inte");
        return false;
    }
    StoreCompetitionSource source(ws->store, s.entryBlock(), s.teamBlock());
    // Record numbers are collected in the order the keys were given. The key is converted first
    // because the records hold Windows-1252 text.
    for (const std::string& d : run.options.competitions) {
        const Text key = utf8ToAnsi(d);
        bool found = false;
        source.VisitCompetitions([&](int32_t recNo, const AnmRec& a) {
            if (TrimRight(a.CompDate()) == key) {
                run.options.competitionRecNos.push_back(recNo);
                found = true;
            }
            return true;
        });
        if (!found) {
            host.error(who + "ingen tävling " + d + " i tävlingsåret");
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

int runChecked(CommandRun& run, CommandHost& host) {
    const CommandEntry& e = run.entry;
    HostPorts own(e, host);
    run.ports = host.ports() ? host.ports() : &own;
    run.host = &host;
    // Entries that only name a directory also come this way, whatever runnerOpens says. The
    // workspace may be null here, and the entry has to cope with that.
    if (!e.needs.runnerOpens || e.needs.data != CommandNeeds::Data::Open) {
        // An entry that opens what it needs itself works in the front end's
        // open directory when it has one.
        if (e.needs.data != CommandNeeds::Data::No) run.workspace = host.currentWorkspace();
        return e.run(run);
    }
    int16_t rememberedYear = 0;
    int status = 1;
    // The restoring below runs even when openFor fails, since it may already have switched the
    // year. With 3 remembered and "--year 5", the club's year is set to 5 and then back to 3,
    // whether or not the files of 5 opened. A rememberedYear of 0 means no club was reached, so
    // there is nothing to restore.
    if (openFor(e, run, host, rememberedYear)) status = e.run(run);
    // A command does not change the club's remembered year.
    if (run.workspace && rememberedYear > 0 && run.workspace->session.membersOpen() &&
        run.workspace->session.year() != rememberedYear) {
        run.workspace->session.CloseYearFiles();
        run.workspace->session.club.setTävlingsår(rememberedYear);
    }
    return status;
}

}  // namespace

int RunCommandEntry(const CommandEntry& e, const std::vector<std::string>& args, CommandHost& host) {
    // Tested before the options are read, so that help is given even when required options are
    // missing.
    if (AsksForHelp(args)) {
        host.output("Användning: tallux-cli " + std::string(e.usage));
        if (!e.summary.empty()) host.output("  " + std::string(e.summary));
        if (e.details) host.output(e.details());
        return 0;
    }
    CommandRun run{e, args, {}, nullptr};
    std::string message;
    // The entry's check sees the common options already filled in, but ports, host and workspace
    // are still null, so it must report through message and not through problem() or done().
    if (!ReadCommonOptions(e, args, run.options, message) || (e.check && !e.check(run, message))) {
        if (message.empty()) message = usageLine(e);
        const bool onlyUsage = message.rfind("Användning", 0) == 0;
        host.error(onlyUsage ? message : "tallux-cli " + std::string(e.name) + ": " + message);
        return 2;
    }
    return runChecked(run, host);
}

// Neither ReadCommonOptions nor the entry's check is called here, so the caller answers for the
// ranges and for required options.
int RunCommandEntry(const CommandEntry& e, const CommonOptions& options, CommandHost& host,
                    std::vector<std::string> args) {
    CommandRun run{e, std::move(args), options, nullptr};
    return runChecked(run, host);
}

}  // namespace tallux
