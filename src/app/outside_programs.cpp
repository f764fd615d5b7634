/*
 * Starts programs outside this one for backup and text editing, and makes, restores and prunes the
 * program's own backup archives. A program is looked up on the PATH read at construction and
 * started through the runner; a result below 32 is a failure, which the text functions turn into a
 * message for an info box or the status line. When no outside backup program is found, ranOutside
 * returns false and hands the current directory over through keptDirectory_, which reopenFiles
 * later sets back. OwnBackup and OwnRestore neither close nor reopen the data files, so that is
 * left to their caller, while AutomaticBackup does it itself when told the files are open. Texts
 * for the user and the settings block are ANSI, paths and arguments UTF-8, so conversions stand
 * where the two meet.
 */
#include "app/outside_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "ui/messages.h"
#include "app/settings.h"
#include "store/version.h"
#include "workspace/session.h"
#include "store/opjournal.h"
#include "store/text.h"

namespace tallux {

namespace fs = std::filesystem;

namespace {

// Styles 1 and 201: the text as given, on the status line or in
// an info box.
constexpr int kStatusStyle = style::kStatus + style::kAsFilled;
constexpr int kInfoStyle = style::kInfo + style::kAsFilled;
constexpr std::size_t kCommandLineMax = 159;
constexpr std::size_t kTargetMax = 64;

// Counts bytes, which in ANSI text are characters; a text shorter than n comes back whole.
Text cut(std::string_view s, std::size_t n) { return Text(s.substr(0, std::min(s.size(), n))); }

// Empty when getcwd fails, which KeepCurrentDirectory takes as nothing to set back.
std::string currentDir() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Sets the current directory back at the end of a command.
struct KeepCurrentDirectory {
    // Taken when the object is made, unless another directory is given in braces, as reopenFiles
    // does.
    std::string dir = currentDir();
    ~KeepCurrentDirectory() {
        // A directory that went away meanwhile leaves the next command where it is.
        if (!dir.empty()) [[maybe_unused]] int rc = ::chdir(dir.c_str());
    }
};

// The fallback serves only a variable that is not set. One set to an empty text gives the empty
// text, so callers that want a default for that case too must test for it.
std::string envOr(const char* name, std::string fallback = {}) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}

// Words of $VISUAL, split at blanks (no shell is involved).
std::vector<std::string> words(std::string_view s) {
    // Runs of blanks give no empty words, and quotes have no meaning: "ed  -w" gives "ed" and
    // "-w", while a quoted name with a blank in it is split in two.
    std::vector<std::string> out;
    std::string w;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) out.push_back(w), w.clear();
        } else {
            w += c;
        }
    }
    // The last word has no blank after it to push it.
    if (!w.empty()) out.push_back(w);
    return out;
}

// The files "Databibliotek\*.*" stands for: the data directory's own data
// files with their operation journal, and the settings file when it lies
// there too; full paths in name order. Whatever else shares the directory
// (the program's own files when the data lie beside it) is no business of
// the backup.
std::vector<std::string> dataFilesOf(const std::string& dir, const std::string& settingsFile) {
    // The settings file's directory is compared by identity on disk, not by spelling, so a link or
    // another way of writing the same directory still counts. The file is then listed under dir
    // like the others. Errors land in ec and mean that the file is left out.
    std::vector<std::string> out;
    for (const auto& n : DataFiles(dir)) out.push_back(dir + "/" + n);
    std::error_code ec;
    if (const std::string j = store::opJournalPath(dir); fs::is_regular_file(j, ec)) out.push_back(j);
    if (!settingsFile.empty() && fs::exists(settingsFile, ec) &&
        fs::equivalent(fs::path(settingsFile).parent_path(), dir, ec))
        out.push_back(dir + "/" + fs::path(settingsFile).filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Turns the errno of a failed start into the result numbers that RunProgramFailureText and
// RunCommandReason have texts for. A missing file, ENOENT, gives 2 and so "Kan ej finna filen" on
// the status line.
int StartResultForErrno(int e) {
    switch (e) {
        case ENOMEM:
        case EAGAIN: return 0;
        case ENOENT: return 2;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG: return 3;
        case EACCES:
        case EPERM:
        case EISDIR: return 11;
        case ENOEXEC:
        case ELIBBAD: return 14;
        default: return kStartOtherFailure;
    }
}

// The suffixes are the outer loop, so their order outweighs that of the directories: with ".exe"
// before ".com" and the path "/a:/b", /b/x.exe is found before /a/x.com. Only regular files count,
// and whether the file may be executed is not tested. Empty when nothing is found.
std::string FindOnPath(std::string_view name, const std::vector<std::string>& suffixes, std::string_view pathList) {
    std::vector<std::string> dirs;
    std::size_t start = 0;
    // The end itself is included, so a trailing colon gives one last empty entry, and an empty
    // list gives exactly one.
    while (start <= pathList.size()) {
        std::size_t end = pathList.find(':', start);
        if (end == std::string_view::npos) end = pathList.size();
        std::string d(pathList.substr(start, end - start));
        // An empty entry in PATH stands for the current directory.
        dirs.push_back(d.empty() ? std::string(".") : d);
        start = end + 1;
    }
    for (const auto& suffix : suffixes) {
        for (const auto& d : dirs) {
            const std::string candidate = d + "/" + std::string(name) + suffix;
            struct stat st{};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                std::error_code ec;
                fs::path full = fs::absolute(candidate, ec);
                // The full path stays valid if the current directory changes before the program is
                // started; if it cannot be made, the candidate is returned as it was found.
                return ec ? candidate : full.lexically_normal().string();
            }
        }
    }
    return {};
}

// The wording for RunProgram's info box. The result is ANSI, so the command line must already be
// converted, and literals with Swedish letters carry _ansi.
Text RunProgramFailureText(int result, std::string_view commandLine) {
    switch (result) {
        case 0: return "Minnet slut";
        case 2: return Text("Filen för ej funnen \""_ansi) + Text(commandLine) + "\"";
        case 3: return Text("Biblioteket ej funnet \"") + Text(commandLine) + "\"";
        case 5: return Text("Försök att dynamiskt länka till task"_ansi);
        case 6: return "Lib requires separate data segments";
        case 10: return "Fel windowsversion";
        case 11: return "Fel exe-format eller error i exe-filen";
        case 12: return "OS/2 application";
        case 13: return "DOS 4.0 applikation";
        case 14: return Text("Okänt exe-filformat"_ansi);
        case 15: return "Fel windowsformat (real-mode)";
        case 16: return Text("Försök att ladda samma program som redan körs"_ansi);
        case 17: return Text("Försök att ladda DLL som redan körs"_ansi);
        case 18: return "Protected mode only";
        default: return Text("Okänt fel "_ansi) + IntZeroPad(result, 3);
    }
}

// The shorter wording for RunCommand's status line: only 0, 2 and 3 have texts of their own, and
// any other result is shown by its number, so 14 ends up as "Error nr: " and 14.
Text RunCommandReason(int result, std::string_view commandLine) {
    switch (result) {
        case 0: return "Systemminnet slut, fel i exe-filen";
        case 2: return Text("Kan ej finna filen \"") + Text(commandLine) + "\"";
        case 3: return Text("Kan ej finna biblioteket \"") + Text(commandLine) + "\"";
        default: return Text("Error nr: ") + IntRight(result, 3);
    }
}

// Empty documents are passed over: "a.txt", "" and "b.txt" give "lumeditw a.txt b.txt". Names are
// not quoted, which does no harm in StartEditor, since the line is only shown in messages there
// and the arguments go separately.
Text EditorCommandLine(const std::vector<Text>& documents) {
    Text line = "lumeditw";
    for (const auto& d : documents)
        if (!d.empty()) line += " " + d;
    return cut(line, kCommandLineMax);
}

// An XDG_DATA_HOME that is empty counts as not set. With HOME=/home/x the result is
// /home/x/.local/share/tallux/backups; without HOME it lies under /tmp.
std::string DefaultBackupFolder() {
    std::string base = envOr("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = envOr("HOME");
        base = home.empty() ? std::string("/tmp") : home + "/.local/share";
    }
    return base + "/tallux/backups";
}

// ------------------------------------------------------------ OutsidePrograms

OutsidePrograms::OutsidePrograms(App& app, Settings& settings, Ui& ui, ProgramRunner& runner, ArchiveChooser& chooser)
    : app_(app), settings_(settings), ui_(ui), runner_(runner), chooser_(chooser) {
    // Read once, so later changes to the environment do not reach a running program.
    path_ = envOr("PATH", "/usr/local/bin:/usr/bin:/bin");
    visual_ = envOr("VISUAL");
    programDir_ = ProgramDirectory();
    now_ = [] { return SystemClockSource().now(); };
}

// An empty setting means the default folder, worked out anew at each call.
std::string OutsidePrograms::backupFolder() const {
    std::string f = settings_.block().backupFolder();
    return f.empty() ? DefaultBackupFolder() : f;
}

// Zero or a negative number in the settings counts as not set, so pruning always gets a positive
// number from the settings or the default.
int OutsidePrograms::keptBackups() const {
    int n = settings_.block().keptBackups();
    return n > 0 ? n : kDefaultKeptBackups;
}

// Empty when no settings file is in use; dataFilesOf and OwnRestore take that as having no
// settings file to handle.
std::string OutsidePrograms::settingsFile() const { return settings_.fileInUse() ? settings_.filePath() : std::string(); }

std::string OutsidePrograms::dataDirectory() const { return settings_.dataDirectory(); }

void OutsidePrograms::infoBox(const std::string& utf8) { ui_.messageBox(BoxKind::Info, "info", utf8ToAnsi(utf8)); }

// The command line is only for the message; what is started is program with args. A failure opens
// an info box, unlike RunCommand, which writes it on the status line.
bool OutsidePrograms::RunProgram(std::string_view commandLine, const std::string& program,
                                 const std::vector<std::string>& args) {
    const int result = runner_.start(program, args);
    if (result >= 32) return true;
    ShowAnsiMessage(ui_, kInfoStyle, cut(RunProgramFailureText(result, utf8ToAnsi(commandLine)), kMessageTextMax));
    return false;
}

bool OutsidePrograms::RunCommand(std::string_view commandLine, const std::string& program,
                                 const std::vector<std::string>& args) {
    const int result = runner_.start(program, args);
    if (result >= 32) return true;
    // The lead text and the reason are joined before the cut, so a long command line loses its end
    // and not the reason's beginning.
    Text t = Text("Fel vid körning av program. "_ansi) + RunCommandReason(result, utf8ToAnsi(commandLine));
    ShowAnsiMessage(ui_, kStatusStyle, cut(t, kMessageTextMax));
    return false;
}

// The preset is the last answer, or the backup folder when that was empty, with a slash at its
// end. Since an empty answer is remembered too, the next question starts from the backup folder
// again.
std::string OutsidePrograms::askTarget(std::string_view programName, bool restore) {
    Text preset = settings_.block().backupMal();
    if (preset.empty()) preset = backupFolder();
    if (!preset.empty() && preset.back() != '/') preset += '/';
    const std::string title = std::string(programName) + (restore ? " från.." : " till..");
    const std::string answer = ui_.askDirectory(utf8ToAnsi(title), preset);
    // The answer, unchanged and also when empty, is remembered.
    settings_.block().setBackupMal(answer);
    return answer;
}

void OutsidePrograms::DosBackupRestore(bool restore) { BackupOrRestore(*this, restore); }

// True when the command is finished, with status 0 or 1. False when the program's own backup or
// restore should go on; status is then left untouched, and the files are still open.
bool OutsidePrograms::ranOutside(bool restore, int& status) {
    KeepCurrentDirectory keep;
    const std::string name = restore ? "restore" : "backup";
    const std::string program = FindOnPath(name, {".pif", ".exe", ".com", ""}, path_);
    if (program.empty()) {
        // No such program here: the program's own backup and restore, told
        // at once when their libraries are missing.
        if (std::string missing = BackupLibrariesMissing(); !missing.empty()) {
            infoBox((restore ? "Återställningen görs inte: " : "Säkerhetskopian görs inte: ") + missing);
            status = 1;
            return true;
        }
        // The current directory is set back once the files are open again
        // (a restored settings file makes the data directory current).
        keptDirectory_ = keep.dir;
        // An empty dir keeps the destructor from changing directory here; reopenFiles does it
        // instead.
        keep.dir.clear();
        return false;
    }
    status = 0;
    // Closed before the question, so from here on the way out must pass reopenFiles below, also
    // when the answer is empty.
    app_.closeFiles();
    const std::string answer = askTarget(name, restore);
    std::string target = cut(answer, kTargetMax);
    if (!target.empty() && target.back() == '/') target.pop_back();
    if (!target.empty()) {
        const std::string dir = dataDirectory();
        std::vector<std::string> args;
        std::string commandLine = program + " ";
        if (restore) {
            args.push_back(target);
            commandLine += target + " " + dir + "/*.*";
        } else {
            commandLine += dir + "/*.*" + " " + target;
        }
        // The files are passed one by one because no shell expands the "*.*" of the message line.
        // Restore takes the target first and then the files, backup the files first and then the
        // target.
        for (const auto& f : dataFilesOf(dir, settingsFile())) args.push_back(f);
        if (!restore) args.push_back(target);
        if (!RunProgram(commandLine, program, args)) status = 1;
        // Modal: the files stay closed until the user has answered.
        ShowAnsiMessage(ui_, kInfoStyle, "backup/restore klar!");
    }
    // keep is destroyed after this call, so a directory made current while reopening is set back
    // too.
    app_.reopenFiles();
    return true;
}

// Leaves the data files closed also when the answer is empty; reopenFiles must follow in either
// case. Slashes at the end are removed, but "/" alone stays.
std::string OutsidePrograms::closeAndChooseFolder(bool restore) {
    app_.closeFiles();
    std::string target = askTarget(restore ? "restore" : "backup", restore);
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    return target;
}

void OutsidePrograms::reopenFiles() {
    app_.reopenFiles();
    // Made after the files are open and destroyed at the end of the function, which is when the
    // directory changes. Clearing the member, whose content is unspecified after the move, makes a
    // second call leave the directory alone.
    KeepCurrentDirectory keep{std::move(keptDirectory_)};
    keptDirectory_.clear();
}

void OutsidePrograms::WindowsBackup() {
    KeepCurrentDirectory keep;
    const std::string program = FindOnPath("mwbackup", {".exe", ".com", ""}, path_);
    if (program.empty()) {
        ShowAnsiMessage(ui_, kInfoStyle, Text("Kan ej finna filen \"") + "mwbackup" + Text(".com/exe\" på PATH"_ansi));
        return;
    }
    // Files are closed only once the program is found, so the early return above has nothing to
    // reopen.
    app_.closeFiles();
    const std::string setup = programDir_ + "/" + std::string(kShortName) + ".set";
    const std::string commandLine = fs::path(program).filename().string() + " " + setup;
    RunProgram(commandLine, program, {setup});
    ShowAnsiMessage(ui_, kStatusStyle, "backup/restore klar!");
    app_.reopenFiles();
}

// Tries lumeditw first, then the command in $VISUAL with the documents after its own arguments,
// and last xdg-open, once per document. The seven document settings may have gaps; empty ones are
// skipped.
void OutsidePrograms::StartEditor() {
    std::vector<Text> docs;
    for (int i = 1; i <= 7; ++i)
        if (Text d = settings_.dokument(i); !d.empty()) docs.push_back(d);
    // Documents are texts of the settings block (ANSI); as arguments they
    // are file-system names.
    std::vector<std::string> args;
    for (const auto& d : docs) args.push_back(ansiToUtf8(d));
    const Text line = EditorCommandLine(docs);
    const std::string editor = FindOnPath("lumeditw", {"", ".exe"}, path_);
    if (!editor.empty()) {
        RunCommand(ansiToUtf8(line), editor, args);
        return;
    }
    // No lumeditw: the desktop's text editor.
    if (std::vector<std::string> v = words(visual_); !v.empty()) {
        const std::string program = v.front();
        std::vector<std::string> vargs(v.begin() + 1, v.end());
        vargs.insert(vargs.end(), args.begin(), args.end());
        std::string vline = visual_;
        for (const auto& a : args) vline += " " + a;
        RunCommand(ansiToUtf8(cut(utf8ToAnsi(vline), kCommandLineMax)), program, vargs);
        return;
    }
    // Tried although the search did not find it, so that a failed start gives the user a reason on
    // the status line.
    if (args.empty()) {
        // Nothing to open and no editor to start.
        RunCommand(ansiToUtf8(line), "lumeditw", {});
        return;
    }
    // Stops at the first failure, since each further one would write over the status line.
    for (const auto& a : args)
        if (!RunCommand("xdg-open " + a, "xdg-open", {a})) break;
}

BackupResult OutsidePrograms::OwnBackup(const std::string& folder) {
    settings_.SaveSettings();  // the archive holds the settings as they are now
    BackupResult r = WriteBackup(dataDirectory(), settingsFile(), folder, now_());
    infoBox(r.message);
    return r;
}

// Lets the user choose an archive, checks it, asks, and only then replaces files. Returning before
// the restore gives a result that is not ok; its message is empty when the user chose nothing or
// did not answer Yes.
BackupResult OutsidePrograms::OwnRestore(const std::string& folder) {
    BackupResult r;
    std::vector<ArchiveInfo> list = ListArchives(folder);
    if (list.empty()) {
        r.message = "Det finns inga säkerhetskopior från TALLUX i \"" + folder + "\".";
        infoBox(r.message);
        return r;
    }
    const int pick = chooser_.chooseArchive(folder, list);
    if (pick < 0 || pick >= static_cast<int>(list.size())) return r;
    const ArchiveInfo& a = list[static_cast<std::size_t>(pick)];
    // Checked before the question, so a damaged archive is turned down while the present files are
    // still untouched. An archive already listed as unreadable gives its own problem without being
    // opened again.
    if (std::string problem = a.readable ? VerifyArchive(a.path) : a.problem; !problem.empty()) {
        r.message = "Arkivet \"" + a.fileName + "\" återställs inte: " + problem + ". Inga filer har ändrats.";
        infoBox(r.message);
        return r;
    }
    const std::string dir = dataDirectory();
    std::string clubs;
    for (std::size_t i = 0; i < a.clubs.size(); ++i) clubs += (i ? ", " : "") + a.clubs[i];
    if (!clubs.empty()) clubs = " (" + clubs + ")";
    const std::string question =
        DataFiles(dir).empty()
            ? "Säkerhetskopian från " + a.created + clubs + " läggs in i \"" + dir + "\". Fortsätta?"
            : "Filerna i \"" + dir + "\" ersätts med säkerhetskopian från " + a.created + clubs +
                  ". De nuvarande filerna flyttas undan. Fortsätta?";
    if (ui_.messageBox(BoxKind::YesNo, "??", utf8ToAnsi(question)) != BoxAnswer::Yes) return r;

    // Copied before the restore, because patch needs this run's values while the archive's
    // settings are being put in place. The lambda refers to these locals, so it must not outlive
    // this function.
    const std::string settings = settingsFile();
    const int slot = settings_.programSlot();
    const Text backupMal = settings_.block().backupMal();
    const std::string folderSetting = settings_.block().backupFolder();
    const int kept = settings_.block().keptBackups();
    // The restored settings keep this run's data directory and backup places.
    auto patch = [&](std::vector<uint8_t>& image) {
        // An image of another size is left as it is; the block copies below rely on there being
        // enough bytes.
        if (image.size() != kSettingsFileSize) return;
        SettingsBlock b;
        std::copy_n(image.begin(), SettingsBlock::kSize, b.bytes().begin());
        b.setProgramBibliotek(slot, dir);
        b.setDatabibliotek(dir);
        b.setBackupMal(backupMal);
        b.setBackupFolder(folderSetting);
        b.setKeptBackups(kept);
        std::copy_n(b.bytes().begin(), SettingsBlock::kSize, image.begin());
    };
    // The settings file put aside is the one of this moment.
    if (!settings.empty()) settings_.SaveSettings();
    r = RestoreBackup(a.path, dir, settings, now_(), patch);
    // Without restored settings the ones in memory still hold, so nothing is loaded. Otherwise
    // they are read from the same slot that patch filled with this run's data directory, and the
    // rows that show them are written again.
    if (r.ok && r.settingsRestored) {
        // The restored settings become this run's.
        settings_.LoadSettings(slot, true, kShortName, fs::path(settings).parent_path().string());
        app_.writeDataDirRow();
        app_.writeSettingRows();
    }
    infoBox(r.message);
    return r;
}

// Reports success on the status line and failure in an info box. With no data files it returns a
// result that is not ok and says nothing.
BackupResult OutsidePrograms::AutomaticBackup(const std::string& reason, bool filesAreOpen) {
    BackupResult r;
    const std::string dir = dataDirectory();
    const std::string folder = backupFolder();
    if (DataFiles(dir).empty()) return r;
    // From here to the reopening at the end there is no return; one added between would leave the
    // files closed.
    if (filesAreOpen) app_.closeFiles();
    if (SameAsNewestAutomatic(folder, dir, settingsFile())) {
        // Data equal to the newest automatic copy counts as success with skipped set, so repeated
        // commands do not push older, different copies out of the kept number.
        r.ok = true;
        r.skipped = true;
    } else {
        r = WriteBackup(dir, settingsFile(), folder, now_(), true, reason);
        // Older copies are pruned only after a new one is written, so a failed backup costs none
        // of them.
        if (r.ok) {
            PruneAutomaticBackups(folder, dir, keptBackups());
            ShowAnsiMessage(ui_, kStatusStyle,
                            cut(utf8ToAnsi("Automatisk säkerhetskopia: " + fs::path(r.path).filename().string()),
                                kMessageTextMax));
        }
        else
            infoBox("Den automatiska säkerhetskopian kunde inte göras. " + r.message);
    }
    if (filesAreOpen) app_.reopenFiles();
    return r;
}

// The commands keep a plain pointer to programs, which must therefore live as long as the registry
// can run them.
void InstallBackupCommands(AppContext& ctx, OutsidePrograms& programs) {
    CommandRegistry& reg = ctx.app.commands();
    OutsidePrograms* p = &programs;
    reg.add(cmd::kBackupDos6, [p] { p->WindowsBackup(); });
    reg.add(cmd::kRestoreDos6, [p] { p->WindowsBackup(); });
    reg.add(cmd::kEditor, [p] { p->StartEditor(); }, false);
    // The club commands must have consecutive numbers from kDeleteClub1, one for each of the
    // kMaxClubs clubs: c = 2 is the third club's.
    for (int c = 0; c < blocks::kMaxClubs; ++c) reg.after(cmd::kDeleteClub1 + c, [p] { p->AutomaticBackup("radera"); });
    reg.after(cmd::kRebuildFiles, [p] { p->AutomaticBackup("indexbygg"); });
    reg.after(cmd::kCreateClubDb, [p] { p->AutomaticBackup("skapa nya"); });
    reg.after(cmd::kImport, [p] { p->AutomaticBackup("import"); });
    reg.after(cmd::kImportMembersSheet, [p] { p->AutomaticBackup("import"); });
}

}  // namespace tallux
