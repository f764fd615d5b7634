// The catalogue of commands: one entry per command with its number in the
// main window's command table (app/command_ids.h, 0 when none) and the menu
// commands that run one of its sub-commands, its tallux-cli name, usage and
// summary, what it needs open, and its run function. One runner reads the common options (--data,
// --club, --year, --competition) once and strictly, opens what the entry
// needs, runs the entry and puts the club's remembered year back.
//
// Adding a command is adding one entry (a CommandRegistrar beside its run
// function). The desktop finds an entry by its menu number, tallux-cli by
// its name. The commands both front ends have are entries of this folder
// (catalogue_entries.h), so the desktop and tallux-cli run the same
// objects; a run talks to its front end through the workspace's Ui and the
// CommandPorts below.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallux {

class BackupPort;
struct ClubRegisterEnv;
class FileDialog;
class LogListSink;
class MemberImportPreview;
class PickPort;
class Ui;
class Workspace;

// Whether a common option is not taken, may be given or must be given.
enum class Take { No, Optional, Required };

struct CommandNeeds {
    // --data DIR. Open: the workspace is opened on it and the club database
    // must be ready; Name: the directory is only named (the command opens or
    // makes what it needs itself).
    enum class Data { No, Name, Open } data = Data::No;
    Take club = Take::No;          // --club N, 1..8: the club selected, its member file open
    Take year = Take::No;          // --year Y, 1..10: that year slot's files open (an existing slot only)
    Take competitions = Take::No;  // --competition YY-MM-DD[XX], repeated: competitions of the open year
    // The runner opens only what the flags above name when this is set;
    // otherwise it reads and checks the options and the command opens.
    bool runnerOpens = true;
    bool display = false;          // printing or a window: the Qt side of the tool
    // How the command line answers the questions the command asks.
    enum class Yes { Never, WithFlag, Always } yes = Yes::Never;
    // Progress lines: unless --quiet, only with --verbose, or never.
    enum class Progress { Shown, WithVerbose, Hidden } progress = Progress::Shown;
    // Whether a run only reads the files (it then opens every file read-only,
    // so that it works in a write-protected directory, and reads a damaged
    // file as far as it can): null for never, else as the arguments after the
    // command's name say (a sub-command may write where another reads).
    bool (*onlyReads)(const std::vector<std::string>& args) = nullptr;
    // The repair: it opens damaged files to mend them.
    bool repairs = false;
    // The runner reads and checks --year and --competition but leaves the
    // year's files and the competition to the command, which opens them
    // itself (an event list makes the year's files when it has none).
    bool commandOpensYear = false;
};

// onlyReads of a command that never writes.
inline bool AlwaysReads(const std::vector<std::string>&) { return true; }

// The common options, read once.
struct CommonOptions {
    std::string data;                       // UTF-8
    int club = 0;                           // 0: not given
    int year = 0;                           // 0: not given
    std::vector<std::string> competitions;  // the date keys as given (UTF-8)
    std::vector<int32_t> competitionRecNos; // their records, when the runner opened the year
};

struct CommandEntry;
struct CommandRun;
class CommandHost;

// What a run asks of its front end besides the workspace's Ui (messages,
// questions, the directory and file choosers, progress).
class CommandPorts {
public:
    virtual ~CommandPorts() = default;
    // The command's report, a list of lines (Windows-1252, as the log lists
    // keep them): standard output on the command line, the log window on
    // the desktop.
    virtual LogListSink& report() = 0;
    // One line of it as UTF-8 (a report made in UTF-8, as the check's).
    virtual void reportLine(std::string_view utf8);
    // What went wrong (UTF-8, one line, without the command's name):
    // "tallux-cli NAME: ..." on standard error; the desktop's status line.
    virtual void problem(std::string_view utf8) = 0;
    // The line a successful run ends with (UTF-8, "Klubb 1: 12 medlemmar"):
    // standard output; the desktop has shown the outcome in its own windows
    // and shows nothing more.
    virtual void done(std::string_view utf8) = 0;
    // Whether a question of the run was answered no without asking anyone
    // (the command line without --yes), so that the command says how to
    // answer yes.
    virtual bool refusedUnasked() { return false; }
    // The files a command reads (their paths in Windows-1252, as the import
    // takes them): on the command line the ones given (UTF-8), on the
    // desktop those chosen in its pick dialog, which starts where the last
    // one left off. False when there is none (the dialog cancelled).
    virtual bool chooseFiles(std::string_view title, const std::vector<std::string>& given,
                             std::vector<std::string>& paths);
    // The command has changed the data files (reason: "import", for the
    // automatic backup's name). The command line closes the files and makes
    // its automatic backup, as the desktop does after its menu command.
    virtual void changed(std::string_view /*reason*/) {}
    // The desktop's pick dialogs (the members to number, the competitions
    // of a list); null on the command line, where a run picks what its
    // options name.
    virtual PickPort* picks() { return nullptr; }
    // Runs fn with the file dialog of a file the run writes or reads and
    // the folder it starts in (Windows-1252): on the command line a dialog
    // that answers with the file given (--out, FIL; UTF-8); on the desktop
    // its file dialog, starting in the import/export folder of the
    // settings, which becomes the chosen file's folder.
    virtual void withFiles(std::string_view given, const std::function<void(FileDialog&, std::string& folder)>& fn);
    // Shows a message of the run's outcome (UTF-8) in that style (a box,
    // the status line) and returns true, where the front end shows it so;
    // false where it prints it instead (the command line).
    virtual bool show(int /*style*/, std::string_view /*utf8*/) { return false; }
    // The preview of a sheet of members, where the user accepts its changes
    // before anything is written (the desktop's); null on the command line,
    // which prints the changes and writes them unless told to only look.
    virtual MemberImportPreview* memberImportPreview() { return nullptr; }
    // The club form of a new club with the club the settings remember (the
    // desktop's: the whole club record is filled there, and a cancelled form
    // selects the remembered club again); null on the command line, which
    // names the new club with --name.
    virtual ClubRegisterEnv* clubForm() { return nullptr; }
    // The backup and restore of the run's data directory (app/backup_entries.h):
    // the desktop's outside programs, folder question and open files; the
    // command line's arguments. Null where the front end has none.
    virtual BackupPort* backups(CommandRun& /*run*/) { return nullptr; }
};

// One run of an entry.
struct CommandRun {
    const CommandEntry& entry;
    std::vector<std::string> args;  // the arguments after the command's name
    CommonOptions options;
    Workspace* workspace = nullptr; // opened as the entry needs, or null
    // The value of "--name VALUE" / "--name=VALUE", empty when absent.
    std::string option(std::string_view name) const;
    bool flag(std::string_view name) const;
    // The arguments that are neither options nor option values (the common
    // options and valueOptions take a value).
    std::vector<std::string> positional(const std::vector<std::string>& valueOptions = {}) const;
    CommandPorts* ports = nullptr;  // set by the runner, never null in a run
    CommandHost* host = nullptr;    // the front end that runs it
    // The ports' parts, for the run functions.
    LogListSink& report() const;
    void problem(std::string_view utf8) const { ports->problem(utf8); }
    void done(std::string_view utf8) const { ports->done(utf8); }
    // A message the run ends with: shown in that style where the front end
    // shows messages, else the closing line when ok, or as it stands on
    // standard error. ok gives the exit status (0 or 1).
    int outcome(bool ok, int style, std::string_view utf8) const;
};

// A menu command that runs an entry with one of its sub-commands (the first
// argument of its command line): Klubb ▸ Exportera ▸ Medlemmar is export
// members.
struct MenuUse {
    int id;                // cmd:: number of the menu command
    std::string_view sub;  // "members"
};

struct CommandEntry {
    int id;                     // cmd:: number of the menu command, 0 when none
    std::string_view name;      // "check"; empty for a command of the desktop only
    std::string_view usage;     // "check --data KATALOG" (UTF-8, without "tallux-cli ")
    std::string_view summary;   // one line, Swedish (UTF-8)
    CommandNeeds needs;
    std::function<int(CommandRun&)> run;  // the exit status
    // The command's own options, read before anything is opened: false with
    // the message (UTF-8; its usage when empty) makes the run exit 2.
    std::function<bool(CommandRun&, std::string& message)> check = {};
    // More lines of the usage (UTF-8, without a last newline), after the
    // usage line of --help and of a wrong option: the reports of print, the
    // sub-commands of fees. Null when the usage line says it all.
    std::string (*details)() = nullptr;
    // The menu commands that run one of its sub-commands, besides id.
    std::vector<MenuUse> menus = {};
};

// What the runner needs of its front end.
class CommandHost {
public:
    virtual ~CommandHost() = default;
    // A message of the command (UTF-8, one line), on standard error.
    virtual void error(std::string_view utf8) = 0;
    // The usage and help text, on standard output.
    virtual void output(std::string_view utf8) = 0;
    // Starts a workspace on the directory, its Ui set up as the entry wants;
    // null (the reason told) when the store could not start. It lives until
    // the host is destroyed.
    virtual Workspace* openWorkspace(const CommandEntry& entry, CommandRun& run) = 0;
    // Why the club database (club 0) or club N of that workspace is not
    // open (UTF-8), in the front end's words.
    virtual std::string openProblem(int club) = 0;
    // The ports of the runs (null: the runner's own, over error and output).
    virtual CommandPorts* ports() { return nullptr; }
    // The workspace the front end keeps open (the desktop's), handed to an
    // entry that names its directory only; null on the command line, where
    // such an entry opens what it needs itself.
    virtual Workspace* currentWorkspace() { return nullptr; }
    // What a message of the entry starts with: "tallux-cli NAME: " on the
    // command line.
    virtual std::string messagePrefix(const CommandEntry& entry);
};

// Every entry, in the order they were added.
std::span<const CommandEntry> Catalogue();
const CommandEntry* FindCommandEntry(std::string_view name);
// The entry a menu command runs: by its id or one of its menus.
const CommandEntry* FindCommandEntry(int id);
// The sub-command menu command id runs of the entry; empty when it runs the
// entry itself.
std::string_view MenuSubCommand(const CommandEntry& e, int id);
// Every menu command that runs the entry (id first, then its menus).
std::vector<int> MenuIds(const CommandEntry& e);

struct CommandRegistrar {
    explicit CommandRegistrar(const CommandEntry& e);
};

// The strict readers of the common options: the value, or 0 with the one
// message of that mistake (UTF-8, without the command's name).
int ClubOption(std::string_view text, std::string& message);
int YearOption(std::string_view text, std::string& message);
// A competition's date key as its date field holds it: YY-MM-DD with up to
// two characters after it (10 in all).
bool CompetitionKeyOption(std::string_view text, std::string& message);

// Reads the common options the entry takes; false with the message (UTF-8)
// and whether it is the usage that is wrong.
bool ReadCommonOptions(const CommandEntry& e, const std::vector<std::string>& args, CommonOptions& out,
                       std::string& message);

// --help or -h among the arguments.
bool AsksForHelp(const std::vector<std::string>& args);

// Runs the entry: its usage for --help (0); 2 with one message for a wrong
// option; 1 when what it needs cannot be opened; else the entry's status.
int RunCommandEntry(const CommandEntry& e, const std::vector<std::string>& args, CommandHost& host);
// Runs the entry with options already known (the desktop's open directory,
// club and year) and its arguments (a menu's sub-command): what the host's
// workspace already has open is kept as it is, anything else the entry needs
// is opened as above.
int RunCommandEntry(const CommandEntry& e, const CommonOptions& options, CommandHost& host,
                    std::vector<std::string> args = {});

}  // namespace tallux
