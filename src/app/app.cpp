/*
 * Runs the main window's logic behind the ports: start-up, command dispatch, refresh and shutdown.
 * start() takes its steps in a fixed order, from the settings through the store and the work
 * buffers to the remembered club, and returns either 0 or an exit code. Commands pass through
 * command(), which asks the same commandEnabled() that refreshMainWindow() uses for the menu items
 * and buttons, so the window and the dispatcher follow one set of rules. states_ holds what is
 * open at the moment: it is handed to the file layer's calls and read back by the rules and the
 * rows. shutdown() closes everything in turn and does its work once.
 */
#include "app/app.h"

#include <algorithm>
#include <cctype>

#include "app/instance_lock.h"
#include "ui/messages.h"
#include "store/version.h"
#include "store/clock.h"
#include "store/text.h"

namespace tallux {

namespace {

Text cut(std::string_view s, std::size_t n) { return Text(s.substr(0, std::min(s.size(), n))); }

// A number wider than w is kept whole, so the text can grow but no digit is lost: 123 with w 5
// gives two spaces and "123", while 1234567 stays seven digits.
Text padLeft64(int64_t v, int w) {
    Text t = std::to_string(v);
    if (static_cast<int>(t.size()) < w) t.insert(0, static_cast<std::size_t>(w) - t.size(), ' ');
    return t;
}

// The match is made anywhere in a parameter and without regard to case, so "/net" and "/Network"
// both count.
bool hasNetParameter(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        std::string up = a;
        // The unsigned char parameter matters: toupper is undefined for the negative values a
        // plain char can have for letters such as å.
        std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return std::toupper(c); });
        if (up.find("/NET") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// clear() alone keeps the capacity, so shrink_to_fit() follows to ask for the memory back.
// allocated() is false afterwards.
void RecordBuffers::release() {
    anm.clear(), anm.shrink_to_fit();
    medl.clear(), medl.shrink_to_fit();
    info.clear(), info.shrink_to_fit();
    lag.clear(), lag.shrink_to_fit();
}

Text StartErrorText(int status) {
    Text t;
    switch (status) {
        case 1: t = Text("Programmet körs redan."_ansi); break;
        case -1: t = "Ogiltigt fönster."_ansi; break;
        case -2: t = "Minnesbrist."; break;
        case -3: t = "Ogiltig client."; break;
        case -4: t = "Ogiltigt child."; break;
        case -5: t = "Ogiltigt huvudfönster."_ansi; break;
        // An unknown status has no sentence to stand after, so the number comes first and is
        // repeated: 7 gives "  7 error7".
        default: return IntRight(status, 3) + " error" + std::to_string(status);
    }
    return t + IntRight(status, 3);
}

Text OutOfMemoryText(std::string_view recordType, int64_t freeBytes) {
    Text t = "Minnet slut vid allokering av \"";
    t += recordType;
    t += '"';
    // Only this group adds figures. With 90000 bytes free the text ends in `"AnmRec"  5318 x3
    // 90000`; the other groups stop at the closing quote.
    if (recordType == "AnmRec") {
        t += ' ';
        t += IntRight(kAnmRecSize, 5);
        t += " x3 ";
        t += padLeft64(freeBytes, 5);
    }
    return t;
}

// Opens nothing. The file layer and the store stay null until their setters are called, which must
// happen before start() if they are to take part.
App::App(Ui& ui, MainView& view, Help& help, SettingsPort& settings)
    : ui_(ui), view_(view), help_(help), settings_(settings) {
    enoughMemory_ = [](int32_t n) { return EnoughMemory(n); };
    freeMemory_ = [] { return FreeMemoryBytes(); };
    // The help object of the main window: the program name + ".hlp".
    helpFile_ = std::string(kProgramName) + ".hlp";
    registerOwnCommands();
}

App::~App() = default;

// Call this before start(). Both functions must be callable, since they are invoked without a test
// and an empty std::function throws.
void App::setMemoryProbe(std::function<bool(int32_t)> enough, std::function<int64_t()> freeBytes) {
    enoughMemory_ = std::move(enough);
    freeMemory_ = std::move(freeBytes);
}

int App::CheckSingleInstance(InstanceLock& lock, Ui& ui) {
    switch (lock.acquire()) {
        case InstanceLock::Result::Acquired: return 0;
        case InstanceLock::Result::Held:
            ui.messageBox(BoxKind::Info, "info", StartErrorText(1));
            return 1;
        case InstanceLock::Result::Unavailable:
            // The error text is converted to ANSI before the cut, so the limit counts the bytes
            // that are shown and cannot split a UTF-8 character.
            ui.messageBox(BoxKind::Info, "info",
                          cut(Text("Kan ej låsa programmet: "_ansi) + utf8ToAnsi(lock.error()), kMessageTextMax));
            return 1;
    }
    return 1;
}

void App::registerOwnCommands() {
    registry_.add(cmd::kDataDirectory, [this] { chooseDataDirectory(); });
    registry_.add(cmd::kInfo, [this] { showInfoBox(); }, false);
    registry_.add(cmd::kExit, [this] { exitCommand(); }, false);
    registry_.add(cmd::kHelpContents, [this] { help_.showContext(helpFile_, 0); }, false);
    registry_.add(cmd::kHelpOnHelp, [this] { help_.showContext("winhelp.hlp", 0); }, false);
    registry_.add(cmd::kAbout, [this] { help_.showKeyword(helpFile_, "ABOUTIT"); }, false);
}

// All or nothing: when one group does not fit, the groups already made are released too, so the
// buffers are never left half allocated. Each group is probed just before its own allocation,
// which lets the message name the one that failed.
bool App::allocateBuffers() {
    struct Group {
        const char* name;
        std::vector<uint8_t>* buf;
        int32_t size;
    };
    const Group groups[] = {
        {"AnmRec", &buffers_.anm, 4 * kAnmRecSize},
        {"MedlRec", &buffers_.medl, 4 * kMedlRecSize},
        {"InfoRec", &buffers_.info, 2 * kInfoRecSize},
        {"LagRec", &buffers_.lag, 4 * kLagRecSize},
    };
    for (const auto& g : groups) {
        if (!enoughMemory_(g.size)) {
            ShowAnsiMessage(ui_, style::kStatus, OutOfMemoryText(g.name, freeMemory_()));
            buffers_.release();
            return false;
        }
        g.buf->assign(static_cast<std::size_t>(g.size), 0);
    }
    return true;
}

int App::start(const std::vector<std::string>& args) {
    ReadClock();
    // The window is set up: caption, settings, rows 1-3.
    view_.setCaption(ProgramTitle());
    // The settings blocks, the communication block and the default printer
    // record need 13327 bytes.
    if (!enoughMemory_(kSettingsMemory)) {
        ShowAnsiMessage(ui_, style::kInfo, "Minnesbrist!!");
        return kExitOutOfMemory;
    }
    settings_.load(kProgramSlot, true, kShortName);
    writeDataDirRow();
    writeSettingRows();

    // The store.
    settings_.useSlotDirectory();
    networkMode_ = hasNetParameter(args);
    if (store_) {
        // A store that fails to start is reported but does not end the program. storeInitialised_
        // stays false, and shutdown() then leaves the store alone.
        storeInitialised_ = store_->init(args);
        if (!storeInitialised_) ShowMessage(ui_, style::kInfo, msgtext(static_cast<int16_t>(store_->error())));
    }

    if (!allocateBuffers()) return kExitOutOfMemory;

    // The club database and the club of the last run.
    restoreRememberedClub();
    refreshMainWindow();
    return 0;
}

// The remembered number counts only if the database opened and it lies in 1..clubFileLen. With
// three clubs in the file a remembered 5 is written back as 0. The open must come first, because
// the test reads what it left in states_.
void App::restoreRememberedClub() {
    if (files_) {
        files_->openClubDbInto(states_);
        int n = settings_.currentClub();
        if (n > 0 && n <= states_.clubFileLen && states_.clubDbReady)
            files_->selectClubInto(states_, n, false);
        else
            settings_.setCurrentClub(0);
        files_->resetCaches(states_);
    } else {
        settings_.setCurrentClub(0);
    }
}

void App::closeFiles() {
    if (!files_) return;
    files_->closeMemberFileInto(states_);
    files_->closeClubDbInto(states_);
}

void App::reopenFiles() { restoreRememberedClub(); }

int App::clubItemIndex(int id) const {
    if (id >= cmd::kSelectClub1 && id < cmd::kSelectClub1 + cmd::kClubItems) return id - cmd::kSelectClub1;
    if (id >= cmd::kDeleteClub1 && id < cmd::kDeleteClub1 + cmd::kClubItems) return id - cmd::kDeleteClub1;
    return -1;
}

// A command needs an operation first of all. After that the club items go by their live flag, then
// the command table is asked before the button table, and an id found in none of them is disabled.
bool App::commandEnabled(int id) const {
    if (!registry_.has(id)) return false;
    if (int i = clubItemIndex(id); i >= 0) return states_.clubDbReady && clubItems_[static_cast<std::size_t>(i)].live;
    if (const Command* c = FindCommand(id)) return RuleHolds(c->rule, states_);
    if (const Button* b = FindButton(id)) return b->visible && RuleHolds(b->rule, states_);
    return false;
}

void App::command(int id) {
    if (!commandEnabled(id)) return;
    bool refresh = registry_.refreshesAfter(id);
    registry_.run(id);
    // A command may lead to shutdown() before it returns; refreshing then would work on files that
    // are already closed.
    if (refresh && !shutDown_) refreshMainWindow();
}

int App::ContextForControl(int control) {
    switch (control) {
        case cmd::kDataDirectory: return 41000;
        case cmd::kSettings: return 41002;
        case cmd::kInfo:
        case cmd::kEditor:
        case cmd::kExit: return 0;
        default: return 41003;
    }
}

void App::contextHelp(int control) { help_.showContext(helpFile_, ContextForControl(control)); }

// Label and value are cut separately, before the row is chosen, so a status line can reach 56 + 2
// + 56 = 114 bytes.
void App::setRow(int row, std::string_view label, std::string_view value) {
    Text l = cut(label, kRowTextMax), v = cut(value, kRowTextMax);
    if (row >= 1 && row <= 6) {
        view_.setRow(row, l, v);
        return;
    }
    ui_.statusLine(l + ". " + v);
}

void App::writeDataDirRow() { setRow(1, "", settings_.dataDirectoryText()); }

void App::writeSettingRows() {
    setRow(2, "", settings_.printName());
    setRow(3, "", settings_.labelName());
}

void App::refreshMainWindow() {
    // The command just run may have opened or closed files itself.
    if (files_) files_->sync(states_);
    // 1. The club items of Välj and Radera.
    if (states_.clubDbReady && files_) {
        clubItems_ = files_->readClubItems(states_);
    } else {
        // Without a club database every item becomes a placeholder that is not live, which keeps
        // commandEnabled() false for the items of both menus.
        for (auto& it : clubItems_) it = ClubItem{"vakant", false};
    }
    for (int i = 0; i < cmd::kClubItems; ++i) {
        const auto& item = clubItems_[static_cast<std::size_t>(i)];
        // Both menus show the same club at the same offset. The club number counts from 1, hence i
        // + 1 in the check mark.
        for (int base : {int(cmd::kSelectClub1), int(cmd::kDeleteClub1)}) {
            int id = base + i;
            view_.setCommandText(id, item.text);
            view_.setCommandEnabled(id, commandEnabled(id));
            view_.setCommandChecked(id, states_.clubDbReady && states_.currentClub == i + 1);
        }
    }
    // 2. The year items.
    for (int y = 1; y <= cmd::kYearItems; ++y) {
        int id = cmd::kSelectYear1 + y - 1;
        view_.setCommandEnabled(id, commandEnabled(id));
        if (states_.yearOpen) view_.setCommandChecked(id, states_.year == y);
    }
    // 3. Every other command and button by its rule.
    for (const auto& c : CommandTable()) {
        if (c.rule == Rule::ClubItem || c.rule == Rule::YearItem) continue;
        view_.setCommandEnabled(c.id, commandEnabled(c.id));
    }
    for (const auto& b : ButtonTable())
        if (!FindCommand(b.id)) view_.setCommandEnabled(b.id, commandEnabled(b.id));
    // 4. Row 6: the club.
    Text club;
    if (states_.membersOpen)
        club = states_.clubName;
    else if (states_.clubDbReady)
        club = "<klubb ej vald>";
    else
        club = "<filer saknas>";
    setRow(6, "Klubb:", club);
    // 5. Row 5: the competition year.
    Text year = states_.yearOpen ? IntRight(states_.year, 2) : Text("<ej valt/använt>"_ansi);
    // This test comes last on purpose of order: without members it replaces the year even when one
    // is open.
    if (!states_.membersOpen || states_.members <= 0) year = "<inga medlemmar inmatade>";
    setRow(5, "Tävlingsår:"_ansi, year);
}

void App::showInfoBox() {
    ui_.messageBox(BoxKind::Info, InfoBoxCaption(),
                   InfoBoxText(states_, settings_.dataDirectoryText(), settings_.programName()));
}

// The files belong to the old directory, so they are closed before it changes. The club database
// is opened again whether or not a directory was chosen, but no club is selected here.
void App::chooseDataDirectory() {
    if (files_) {
        files_->closeMemberFileInto(states_);
        files_->closeClubDbInto(states_);
    }
    settings_.chooseDataDirectory();
    writeDataDirRow();
    if (files_) files_->openClubDbInto(states_);
}

void App::exitCommand() {
    help_.quit();
    if (closeRequest_) closeRequest_();
}

void App::shutdown() {
    if (shutDown_) return;
    // Set before anything is closed, so a second call returns at once and command() skips its
    // refresh.
    shutDown_ = true;
    if (files_) {
        files_->closeMemberFileInto(states_);
        files_->closeClubDbInto(states_);
    }
    buffers_.release();
    if (store_ && storeInitialised_) {
        store_->shutdown();
        storeInitialised_ = false;
    }
    // Must come before save(), or the directory in use would be missing from the settings written.
    settings_.storeDataDirectoryForSlot();
    settings_.save();
}

}  // namespace tallux
