// The main window's command table: every menu command and button with its
// number, its place in the menu, its text (with the & mnemonic), its
// accelerator and the file state it needs. The menu MNU_MAINW and the
// accelerator table ACC_MAINW are built from this one table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_ids.h"
#include "ui/file_states.h"

namespace tallux {

// Which file state a command needs.
enum class Rule {
    Always,   // "-": always enabled
    A,        // the club database is ready
    B,        // a club is selected and its member file is open
    M,        // B and the member file holds at least one member
    Y,        // the year files are open and the member file holds at least one member
    C,        // the year files are open and the entry file holds at least one competition
    ClubItem, // Klubb ▸ Välj / Radera: enabled while the item holds a live club
    YearItem, // Klubb ▸ Tävlingsår: enabled while the year files or the member file are open
};

// The letter of the enabling column ("A", "B", "M", "Y", "C", "-"), or
// "item" for the per-item rules.
std::string_view RuleLetter(Rule r);

struct Command {
    int id;
    // Submenus from the menu bar down, separated by '|' (ANSI), e.g. "Klubb|Filvård|Backup".
    std::string_view path;
    // The item's text with its & mnemonic (ANSI). The club items start as "vakant".
    std::string_view text;
    // The accelerator shown beside the text: "Alt+X", "F1" or empty.
    std::string_view accel;
    Rule rule;
};

// Every menu command in menu order.
std::span<const Command> CommandTable();
const Command* FindCommand(int id);

// Display name of a submenu (ANSI, with its & mnemonic where it has one).
std::string_view SubmenuTitle(std::string_view name);

// Buttons of the main window.
struct Button {
    int id;
    std::string_view text;  // ANSI
    bool visible;
    Rule rule;
};
std::span<const Button> ButtonTable();
const Button* FindButton(int id);

// ACC_MAINW: exactly these keys.
struct Accelerator {
    std::string_view key;  // "Alt+X"
    int command;
};
std::span<const Accelerator> AcceleratorTable();

// Whether the rule's file state holds. The per-item rules answer for the
// state part only (ClubItem: the club database is ready; YearItem: the year
// files or the member file are open).
bool RuleHolds(Rule r, const FileStates& s);

// Which commands have an operation in this build. A command without a handler
// stays disabled whatever its rule says.
class CommandRegistry {
public:
    using Handler = std::function<void()>;
    // refreshAfter: whether the main window is refreshed after the command
    // (the club and year choices refresh it themselves, and only when
    // something changed).
    void add(int id, Handler h, bool refreshAfter = true);
    void remove(int id);
    bool has(int id) const { return handlers_.count(id) != 0; }
    bool refreshesAfter(int id) const;
    // Runs the command's handler; false when there is none.
    bool run(int id) const;
    // Something to do after the command's handler each time it has run
    // (kept when the handler is replaced).
    void after(int id, Handler h);

private:
    struct Entry {
        Handler handler;
        bool refreshAfter;
    };
    std::map<int, std::vector<Handler>> after_;
    std::map<int, Entry> handlers_;
};

// The commands of the table and the shown buttons that have no handler in
// the registry, in table order: each would stay disabled whatever the file
// state. The desktop names them at start; none should be.
std::vector<int> CommandsWithoutHandler(const CommandRegistry& registry);

}  // namespace tallux
