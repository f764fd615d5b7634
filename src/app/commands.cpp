/*
 * Keeps the main window's commands, buttons and shortcut keys as constant tables, and binds their
 * numbers to handlers at run time. The number is the one key shared by the tables, the lookups and
 * the registry, so it must agree wherever it is repeated. RuleHolds judges a file state handed to
 * it and knows nothing of handlers, while CommandRegistry knows nothing of rules: run starts a
 * handler without testing the rule, so that test belongs to the caller. CommandsWithoutHandler
 * joins the two sides by walking the tables and asking the registry about each number.
 */
#include "app/commands.h"

#include <algorithm>
#include <array>

namespace tallux {

namespace {

using R = Rule;

// Menu order. Klubb ▸ Välj and Klubb ▸ Radera list the eight clubs; their
// texts are rewritten from the club database at every refresh.
constexpr auto kCommands = std::to_array<Command>({
    {111, "Klubb|Välj"_ansi, "vakant", "", R::ClubItem},
    {112, "Klubb|Välj"_ansi, "vakant", "", R::ClubItem},
    {113, "Klubb|Välj"_ansi, "vakant", "", R::ClubItem},
    {114, "Klubb|Välj"_ansi, "vakant", "", R::ClubItem},
    {115, "Klubb|Välj"_ansi, "vakant", "", R::ClubItem},
    {116, "Klubb|Välj"_ansi, "vakant", "", R::ClubItem},
    {117, "Klubb|Välj"_ansi, "vakant", "", R::ClubItem},
    {118, "Klubb|Välj"_ansi, "vakant", "", R::ClubItem},
    {121, "Klubb|Tävlingsår"_ansi, "0&1", "", R::YearItem},
    {122, "Klubb|Tävlingsår"_ansi, "0&2", "", R::YearItem},
    {123, "Klubb|Tävlingsår"_ansi, "0&3", "", R::YearItem},
    {124, "Klubb|Tävlingsår"_ansi, "0&4", "", R::YearItem},
    {125, "Klubb|Tävlingsår"_ansi, "0&5", "", R::YearItem},
    {126, "Klubb|Tävlingsår"_ansi, "0&6", "", R::YearItem},
    {127, "Klubb|Tävlingsår"_ansi, "0&7", "", R::YearItem},
    {128, "Klubb|Tävlingsår"_ansi, "0&8", "", R::YearItem},
    {129, "Klubb|Tävlingsår"_ansi, "0&9", "", R::YearItem},
    {130, "Klubb|Tävlingsår"_ansi, "1&0", "", R::YearItem},
    {135, "Klubb", "&Ny", "", R::A},
    {140, "Klubb", "&Ändra"_ansi, "", R::B},
    {161, "Klubb|Importera", "I&mportera", "", R::A},
    {162, "Klubb|Importera", "&Radera alla medlemmar", "", R::M},
    {175, "Klubb|Importera", "Resultat från &IOF XML"_ansi, "", R::C},
    {165, "Klubb|Importera", "Medlemmar från &kalkylblad"_ansi, "", R::M},
    {1751, "Klubb|Importera", "&Starttider från IOF XML"_ansi, "", R::C},
    {1752, "Klubb|Importera", "&Brickor från IOF XML"_ansi, "", R::M},
    {1753, "Klubb|Importera", "&Tävlingar från IOF XML"_ansi, "", R::Y},
    {171, "Klubb|Exportera", "&Klubben", "", R::B},
    {172, "Klubb|Exportera", "&Medlemmar", "", R::M},
    {173, "Klubb|Exportera", "&Tävlingar"_ansi, "", R::C},
    {174, "Klubb|Exportera", "Anmälningar som &IOF XML"_ansi, "", R::C},
    {176, "Klubb|Exportera", "Medlemmar som &CSV-fil", "", R::M},
    {177, "Klubb|Exportera", "Medlemmar som E&xcel-fil (.xlsx)", "", R::M},
    {1741, "Klubb|Exportera", "Medlemmar som I&OF XML", "", R::M},
    {151, "Klubb|Filvård"_ansi, "&Kopiera", "", R::B},
    {152, "Klubb|Filvård"_ansi, "&Indexbygg", "", R::B},
    {153, "Klubb|Filvård"_ansi, "&Skapa nya", "", R::Always},
    {156, "Klubb|Filvård"_ansi, "K&ontrollera", "", R::Always},
    {1541, "Klubb|Filvård|Backup"_ansi, "dosver &5", "Alt+C", R::B},
    {1542, "Klubb|Filvård|Backup"_ansi, "dosver &6", "", R::B},
    {1551, "Klubb|Filvård|Restore"_ansi, "dosver &5", "", R::Always},
    {1552, "Klubb|Filvård|Restore"_ansi, "dosver &6", "", R::Always},
    {141, "Klubb|Radera", "vakant", "", R::ClubItem},
    {142, "Klubb|Radera", "vakant", "", R::ClubItem},
    {143, "Klubb|Radera", "vakant", "", R::ClubItem},
    {144, "Klubb|Radera", "vakant", "", R::ClubItem},
    {145, "Klubb|Radera", "vakant", "", R::ClubItem},
    {146, "Klubb|Radera", "vakant", "", R::ClubItem},
    {147, "Klubb|Radera", "vakant", "", R::ClubItem},
    {148, "Klubb|Radera", "vakant", "", R::ClubItem},
    {2599, "Klubb", "&Avsluta", "Alt+X", R::Always},
    {310, "Register", "&Medlemmar", "", R::B},
    {320, "Register", "&Tävlingar"_ansi, "Alt+T", R::Y},
    {330, "Register", "&Giroblanketter", "", R::Always},
    {340, "Register", "Medlems&avgifter", "", R::M},
    {4011, "Utskrifter|Medlemmar|Medlemslista", "&Alla uppgifter", "", R::M},
    {4012, "Utskrifter|Medlemmar|Medlemslista", "&Viktiga uppgifter", "", R::M},
    {402, "Utskrifter|Medlemmar", "&Etiketter", "", R::M},
    {403, "Utskrifter|Medlemmar", "&Giro medlemsavg", "", R::M},
    {404, "Utskrifter|Medlemmar", "&Klasskontroll", "", R::M},
    {405, "Utskrifter|Medlemmar", "&Anmälningsblankett"_ansi, "", R::M},
    {406, "Utskrifter|Medlemmar", "&Skapa anmälningsblankett"_ansi, "", R::M},
    {407, "Utskrifter|Medlemmar", "&Full anmälningsrapport"_ansi, "", R::C},
    {408, "Utskrifter|Medlemmar", "&Antal anmälningar"_ansi, "", R::C},
    {4091, "Utskrifter|Medlemmar|Märkestagning"_ansi, "&Venturaformat", "", R::C},
    {4092, "Utskrifter|Medlemmar|Märkestagning"_ansi, "&Utskriftsenhet", "", R::C},
    {411, "Utskrifter|Tävlingar"_ansi, "Anmälnings&brev"_ansi, "Alt+B", R::C},
    {412, "Utskrifter|Tävlingar"_ansi, "&Inbjudningar", "", R::C},
    {413, "Utskrifter|Tävlingar"_ansi, "&Anmälningar"_ansi, "Alt+A", R::C},
    {414, "Utskrifter|Tävlingar"_ansi, "&Resultat", "", R::C},
    {4151, "Utskrifter|Tävlingar|Resultatbörs"_ansi, "&Venturaformat", "", R::C},
    {4152, "Utskrifter|Tävlingar|Resultatbörs"_ansi, "&Utskriftsenhet", "", R::C},
    {4153, "Utskrifter|Tävlingar|Resultatbörs"_ansi, "&Htmlformat", "", R::C},
    {416, "Utskrifter|Tävlingar"_ansi, "&Statistik anmälningar"_ansi, "", R::C},
    {417, "Utskrifter|Tävlingar"_ansi, "&Etiketter", "Alt+E", R::C},
    {418, "Utskrifter|Tävlingar"_ansi, "&Giro tävling"_ansi, "", R::C},
    {419, "Utskrifter|Tävlingar"_ansi, "Gi&ro medlem", "", R::C},
    {901, "Hjälp"_ansi, "&Innehåll"_ansi, "F1", R::Always},
    {905, "Hjälp"_ansi, "&Hjälp om hjälp"_ansi, "", R::Always},
    {999, "Hjälp"_ansi, "&Om...", "", R::Always},
});

// 2599 is also a menu command, so both entries lead to the same handler. The two hidden buttons
// can still be found through FindButton, but CommandsWithoutHandler passes over them.
constexpr auto kButtons = std::to_array<Button>({
    {2501, "Databibliotek", true, R::Always},
    {2502, "Inställningar"_ansi, true, R::Always},
    {2503, "Info", true, R::Always},
    {2504, "Editor", true, R::Always},
    {2505, "user1", false, R::Always},
    {2506, "user2", false, R::Always},
    {2599, "Avsluta", true, R::Always},
});

// Each key repeats the accel text of its command in kCommands, so a changed shortcut has to be
// changed in both tables. The F1 of 901 stands only in the command table.
constexpr auto kAccelerators = std::to_array<Accelerator>({
    {"Alt+X", 2599},
    {"Alt+T", 320},
    {"Alt+B", 411},
    {"Alt+A", 413},
    {"Alt+E", 417},
    {"Alt+C", 1541},
});

// The menu bar's own entries carry a mnemonic; the submenus below them are
// shown by name.
struct Title {
    // One segment of a command path, in ANSI like the paths, since SubmenuTitle compares the bytes
    // exactly.
    std::string_view name;
    std::string_view title;
};
constexpr auto kTitles = std::to_array<Title>({
    {"Klubb", "&Klubb"},
    {"Register", "&Register"},
    {"Utskrifter", "&Utskrifter"},
    {"Hjälp"_ansi, "&Hjälp"_ansi},
});

}  // namespace

// ClubItem and YearItem share "item" because the rule alone does not settle whether a single club
// or year entry is enabled.
std::string_view RuleLetter(Rule r) {
    switch (r) {
        case Rule::Always: return "-";
        case Rule::A: return "A";
        case Rule::B: return "B";
        case Rule::M: return "M";
        case Rule::Y: return "Y";
        case Rule::C: return "C";
        case Rule::ClubItem:
        case Rule::YearItem: return "item";
    }
    // Reached only by a value outside the enumeration. With no default label in the switch,
    // compilers can warn when a new rule is left out.
    return "?";
}

std::span<const Command> CommandTable() { return kCommands; }

// The pointer leads into the constant table and stays valid for the whole run; an unknown number
// gives null, so test it before use.
const Command* FindCommand(int id) {
    auto it = std::find_if(kCommands.begin(), kCommands.end(), [id](const Command& c) { return c.id == id; });
    return it == kCommands.end() ? nullptr : &*it;
}

// Expects one segment, not a whole path: "Klubb" gives "&Klubb", while "Klubb|Radera" matches
// nothing and comes back as it was.
std::string_view SubmenuTitle(std::string_view name) {
    for (const auto& t : kTitles)
        if (t.name == name) return t.title;
    // This view refers to the caller's own text, which must outlive the result.
    return name;
}

std::span<const Button> ButtonTable() { return kButtons; }

const Button* FindButton(int id) {
    auto it = std::find_if(kButtons.begin(), kButtons.end(), [id](const Button& b) { return b.id == id; });
    return it == kButtons.end() ? nullptr : &*it;
}

std::span<const Accelerator> AcceleratorTable() { return kAccelerators; }

// Y and C differ in which count they need. With the year files open, 12 members and 0
// competitions, Y holds and C does not, so 320 can be enabled while the competition printouts are
// not.
bool RuleHolds(Rule r, const FileStates& s) {
    switch (r) {
        case Rule::Always: return true;
        case Rule::A: return s.clubDbReady;
        case Rule::B: return s.membersOpen;
        case Rule::M: return s.membersOpen && s.members > 0;
        case Rule::Y: return s.yearOpen && s.members > 0;
        case Rule::C: return s.yearOpen && s.competitions > 0;
        case Rule::ClubItem: return s.clubDbReady;
        case Rule::YearItem: return s.yearOpen || s.membersOpen;
    }
    return false;
}

// Registering a number again replaces both the handler and its refresh flag; the follow-ups in
// after_ are kept apart and stay.
void CommandRegistry::add(int id, Handler h, bool refreshAfter) {
    handlers_[id] = Entry{std::move(h), refreshAfter};
}

// Follow-ups stay in after_ and run again once a new handler is added for the number.
void CommandRegistry::remove(int id) { handlers_.erase(id); }

// A number with no handler answers false, as nothing ran that could call for a refresh.
bool CommandRegistry::refreshesAfter(int id) const {
    auto it = handlers_.find(id);
    return it != handlers_.end() && it->second.refreshAfter;
}

bool CommandRegistry::run(int id) const {
    auto it = handlers_.find(id);
    // An empty function counts as registered for has, yet cannot be called, so it is refused here
    // as well.
    if (it == handlers_.end() || !it->second.handler) return false;
    // Copy: a handler may replace its own registration.
    Handler h = it->second.handler;
    h();
    // Looked up only after the handler has returned, so a follow-up the handler itself adds
    // already runs this time.
    if (auto a = after_.find(id); a != after_.end()) {
        // The list is copied because a follow-up may call after for the same number, which could
        // move the vector during the loop. One added that way waits for the next run.
        const auto follow = a->second;
        for (const auto& f : follow)
            if (f) f();
    }
    // Says that a handler was called, not that its work succeeded, since handlers return nothing.
    return true;
}

// Follow-ups run in the order they were added, and adding the same one twice makes it run twice.
void CommandRegistry::after(int id, Handler h) { after_[id].push_back(std::move(h)); }

std::vector<int> CommandsWithoutHandler(const CommandRegistry& registry) {
    std::vector<int> out;
    for (const Command& c : CommandTable())
        if (!registry.has(c.id)) out.push_back(c.id);
    for (const Button& b : ButtonTable())
        if (b.visible && !registry.has(b.id) && !FindCommand(b.id)) out.push_back(b.id);
    return out;
}

}  // namespace tallux
