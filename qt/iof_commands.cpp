#include "iof_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "ui/messages.h"
#include "ui/picks.h"
#include "app/context.h"
#include "app/settings.h"
#include "app/command_ids.h"
#include "store/version.h"
#include "exchange/iof_commands.h"
#include "file_dialog_qt.h"
#include "import_log_window.h"
#include "competition_register_dialog.h"
#include "competitions/competition_register.h"
#include "exchange/iof_lists.h"
#include "workspace/competition_store.h"

namespace tallux {

namespace {

// The register window's button for the IOF lists, after its own 101..104.
constexpr int kIofRegisterButton = 105;

// The register's commands pick no competitions: they work on the selected one.
class NoPicks : public PickPort {
public:
    bool runValuePick(ValuePick&) override { return false; }
    bool runMultiPick(MultiPick&) override { return false; }
    bool runFilter(FilterDialog&) override { return false; }
    bool runSort(SortDialog&) override { return false; }
};

// The import/export directory of the settings is where the dialogs start and
// what they leave behind.
template <typename Fn>
void withPath(AppContext& ctx, Fn fn) {
    // fn changes this copy; whatever it holds afterwards is stored, cut to kIxportPathMax
    // characters.
    Text path = ctx.settings.block().importExportPath();
    fn(path);
    ctx.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
}

// Runs fn with the command's target (the file dialogs over `parent`) and, for
// an import, the log window.
template <typename Fn>
void withTarget(AppContext& ctx, PickPort& picks, QWidget* parent, Fn fn) {
    withPath(ctx, [&](Text& path) {
        QtFileDialog dialog(parent);
        QtLogList log(parent);
        IofCommandTarget t{ctx.session, ctx.competitions, ctx.ui, picks, dialog, path, PlainProgramName(), {}};
        fn(t, log);
    });
}

}  // namespace

void AddIofRegisterButton(AppContext& ctx, PickPort* picks, CompetitionRegister& reg,
                          qt::CompetitionRegisterDialog& dialog) {
    AppContext* c = &ctx;
    CompetitionRegister* r = &reg;
    qt::CompetitionRegisterDialog* d = &dialog;
    // The selected line's competition; 0 when none is selected.
    auto selected = [r, c]() -> int32_t {
        if (r->selected() < 0 || r->selected() >= static_cast<int>(r->lines().size())) return 0;
        int32_t recNo = 0;
        const Text key = CompetitionRegister::lineKey(r->lines()[static_cast<std::size_t>(r->selected())]);
        return c->competitions.ReadCompetition(kReadFind, key, recNo).found ? recNo : 0;
    };
    auto raceList = [c, picks, d, r, selected](bool starts) {
        const int32_t recNo = selected();
        if (recNo <= 0) {
            ShowAnsiMessage(c->ui, 0, "Ingen vald");
            return;
        }
        NoPicks none;
        withTarget(*c, picks ? *picks : none, d,
                   [&](IofCommandTarget& t, LogListSink& log) { ImportRaceListCommand(t, recNo, starts, log); });
        r->open();
        d->listChanged();
    };
    auto events = [c, picks, d, r] {
        NoPicks none;
        withTarget(*c, picks ? *picks : none, d,
                   [&](IofCommandTarget& t, LogListSink& log) { ImportEventListCommand(t, log); });
        r->open();
        d->listChanged();
    };
    dialog.addMenuButton(kIofRegisterButton, QStringLiteral("I&OF XML"),
                         {{QStringLiteral("Resultat från IOF XML..."), [raceList] { raceList(false); }},
                          {QStringLiteral("Starttider från IOF XML..."), [raceList] { raceList(true); }},
                          {QStringLiteral("Tävlingar från IOF XML..."), events}});
}

}  // namespace tallux
