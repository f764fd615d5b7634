// Where the desktop user waits, against the same peers in one run: the
// import from the OK click to the painted log window against the
// command-line import and sqlite3; the member list of the full club filled
// by its presenter against the same widget filled from sqlite3; the start
// with the remembered club open to the first paint against a Qt hello-world
// window. Runs on the offscreen platform.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef TALLUX_BENCH_XDAMAGE
#include <fcntl.h>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <csignal>
#endif

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QTimer>
#include <QTreeWidget>

#include "app/app.h"
#include "app/app_settings.h"
#include "app/app_store.h"
#include "app/club_files.h"
#include "app/context.h"
#include "app/session_commands.h"
#include "app/settings.h"
#include "bench_exchange.h"
#include "exchange/import.h"
#include "help_window.h"
#include "import_log_window.h"
#include "main_window.h"
#include "member_register_dialog.h"
#include "members/member_register.h"
#include "peers.h"
#include "print/printer_catalogue.h"
#include "program_style.h"
#include "qt_ui.h"
#include "store/ansi.h"
#include "workspace/workspace.h"

namespace tallux::bench {

namespace {

// Processes events until the widget has been painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : w_(w) { w->installEventFilter(this); }
    ~PaintWatch() override {
        if (w_) w_->removeEventFilter(this);
    }
    void wait() {
        while (!painted_) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w_ && e->type() == QEvent::Paint) painted_ = true;
        return false;
    }

private:
    QPointer<QWidget> w_;
    bool painted_ = false;
};

// The log window of the desktop import, closed as soon as its text has painted.
class ShownLog : public LogListSink {
public:
    void begin(std::string_view name) override {
        name_ = QString::fromStdString(ansiToUtf8(name));
        lines_.clear();
    }
    void line(std::string_view ansi) override { lines_.emplace_back(ansi); }
    void end() override {
        auto* filter = new Closer;
        qApp->installEventFilter(filter);
        QtLogList::ShowWindow(nullptr, name_, lines_);
        qApp->removeEventFilter(filter);
        delete filter;
        shownLines = lines_.size();
    }
    std::size_t shownLines = 0;

private:
    struct Closer : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                auto* w = qobject_cast<QWidget*>(o);
                auto* text = w ? qobject_cast<QListView*>(w->parentWidget()) : nullptr;
                if (text && text->objectName() == "logText")
                    QTimer::singleShot(0, text->window(), [d = text->window()] { static_cast<QDialog*>(d)->accept(); });
            }
            return false;
        }
    };
    QString name_;
    std::vector<Text> lines_;
};

void BM_DesktopImport(benchmark::State& state) {
    const std::string& file = FullClubFile();
    const std::string dir = (WorkDir() / "desktop-import").string();
    MainWindow window;
    window.show();
    PaintWatch(&window).wait();
    for (auto _ : state) {
        FreshDataDirectory(dir);
        QtUi ui;
        ui.setMainWindow(&window);
        Workspace ws(ui);
        ws.open(dir);
        ws.session.OpenClubDb();
        ShownLog log;
        Stopwatch w;
        bool ok;
        {
            Importer importer(ws.session, ws.members, ws.competitions, ui, log);
            ok = importer.ImportPaths({utf8ToAnsi(file)});
        }
        const double s = w.seconds();
        if (!ok || log.shownLines < 22900) state.SkipWithError("the import refused records");
        state.SetIterationTime(s);
        Record("desktop import", s);
        ws.close();
    }
}
BENCHMARK(BM_DesktopImport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

class NoForms : public MemberDialogs {
public:
    bool runMemberForm(MemberForm&) override { return false; }
};

const std::string& ListData() {
    static const std::string dir = [] {
        const std::string d = (WorkDir() / "list-data").string();
        FreshDataDirectory(d);
        CliImport(d, FullClubFile());
        SqliteLoad((WorkDir() / "list.db").string(), FullClubFile());
        return d;
    }();
    return dir;
}

void BM_MemberList(benchmark::State& state) {
    MainWindow window;
    QtUi ui;
    ui.setMainWindow(&window);
    window.show();
    Workspace ws(ui);
    ws.open(ListData());
    ws.session.OpenClubDb();
    ws.session.SelectClub(1);
    NoForms forms;
    for (auto _ : state) {
        Stopwatch w;
        MemberRegister presenter(ws.session, ws.members, ui, forms);
        presenter.Fill();
        Record("member list: presenter fill", w.seconds());
        qt::MemberRegisterDialog dlg(presenter, &window);
        PaintWatch painted(dlg.list()->viewport());
        dlg.show();
        painted.wait();
        const double s = w.seconds();
        if (dlg.list()->topLevelItemCount() != 1399) state.SkipWithError("the list is not full");
        state.SetIterationTime(s);
        Record("member list", s);
    }
    ws.close();
}
BENCHMARK(BM_MemberList)->Unit(benchmark::kMillisecond)->Iterations(60)->UseManualTime();

void BM_MemberListSqlite(benchmark::State& state) {
    ListData();
    MainWindow window;
    QtUi ui;
    ui.setMainWindow(&window);
    window.show();
    Workspace none(ui);  // no member file: the presenter gives no lines
    NoForms forms;
    sqlite3* db = nullptr;
    sqlite3_open_v2((WorkDir() / "list.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT surname || ' ' || first, class FROM member ORDER BY surname, first", -1, &q,
                       nullptr);
    for (auto _ : state) {
        Stopwatch w;
        MemberRegister presenter(none.session, none.members, ui, forms);
        qt::MemberRegisterDialog dlg(presenter, &window);
        QList<QTreeWidgetItem*> items;
        sqlite3_reset(q);
        while (sqlite3_step(q) == SQLITE_ROW)
            items.push_back(new QTreeWidgetItem(
                QStringList{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)))}));
        dlg.list()->addTopLevelItems(items);
        dlg.list()->setCurrentItem(dlg.list()->topLevelItem(0));
        PaintWatch painted(dlg.list()->viewport());
        dlg.show();
        painted.wait();
        const double s = w.seconds();
        if (dlg.list()->topLevelItemCount() != 1399) state.SkipWithError("the list is not full");
        state.SetIterationTime(s);
        Record("member list sqlite", s);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
}
BENCHMARK(BM_MemberListSqlite)->Unit(benchmark::kMillisecond)->Iterations(60)->UseManualTime();

class NoPrinters final : public PrinterCatalogue {
public:
    Text defaultPrinter() override { return {}; }
    std::vector<InstalledPrinter> printers() override { return {}; }
};

// The program's start as its main() wires it, with the settings file and the
// data directory in dir; the window shown after the remembered club is open.
struct Program {
    QtUi ui;
    MainWindow window;
    HelpWindow help;
    NoPrinters printers;
    Settings settings{ui, printers};
    SettingsFilePort port;
    Workspace workspace{ui};
    EngineStorePort storePort{workspace.store, ui};
    App app{ui, window, help, port};
    AppContext ctx{app, workspace, settings};
    explicit Program(const std::string& dir) : port(settings, dir) {
        ui.setMainWindow(&window);
        app.setStore(&storePort);
        workspace.session.setDataDirectorySource([this] { return settings.dataDirectory(); });
        workspace.session.setRememberClub([this](int16_t n) { settings.setCurrentClub(n); });
        app.setFileStateOps(&workspace.session);
        InstallFileStateCommands(ctx);
        InstallClubFileCommands(ctx);
        app.setCloseRequest([this] { window.close(); });
        window.onCommand = [this](int id) { app.command(id); };
    }
    bool start() {
        ui.setShowMainBeforeAsking(true);
        const bool ok = app.start({}) == 0;
        ui.setShowMainBeforeAsking(false);
        PaintWatch painted(&window);
        window.show();
        painted.wait();
        return ok;
    }
    ~Program() { app.shutdown(); }
};

// The settings file and the full club beside it, club 1 remembered.
const std::string& StartDir() {
    static const std::string dir = [] {
        const std::string d = (WorkDir() / "start").string();
        FreshDataDirectory(d);
        CliImport(d, FullClubFile());
        Program p(d);
        p.start();
        p.workspace.session.SelectClub(1);
        return d;
    }();
    return dir;
}

// The settings file and an empty club database beside it: the window alone.
const std::string& EmptyStartDir() {
    static const std::string dir = [] {
        const std::string d = (WorkDir() / "start-empty").string();
        FreshDataDirectory(d);
        Program p(d);
        p.start();
        return d;
    }();
    return dir;
}

// A started copy of this program (below, ChildMain) tells its parent on
// standard output when its window has painted with everything it shows; the
// time from the start of the process to that message is the start.
double StartProcess(const std::vector<std::string>& args, int& paints) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::vector<std::string> all{"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    Stopwatch w;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return -1;
    ::close(fds[1]);
    char c = 0;
    const bool told = ::read(fds[0], &c, 1) == 1;
    const double s = w.seconds();
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    paints = c - '0';
    return told && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// Each start is paired with a start of the hello-world just before it, so a
// machine that is faster or slower for a while moves both alike.
void startBenchmark(benchmark::State& state, const char* name, std::vector<std::string> args) {
    int paints = 0;
    const bool paired = std::string_view(name) != "hello world";
    for (auto _ : state) {
        double helloTime = 0;
        if (paired) {
            int helloPaints = 0;
            const double h = StartProcess({"--child", "hello"}, helloPaints);
            if (h < 0) {
                state.SkipWithError("the started hello-world failed");
                break;
            }
            Record("hello world", h);
            helloTime = h;
        }
        const double s = StartProcess(args, paints);
        if (s < 0) {
            state.SkipWithError("the started program failed");
            break;
        }
        state.SetIterationTime(s);
        Record(name, s);
        if (paired) Record(std::string(name) + " / hello world", s / helloTime);
    }
    state.counters["paints"] = paints;
}

void BM_StartWithClub(benchmark::State& state) {
    startBenchmark(state, "start with club", {"--child", "start", StartDir()});
}
BENCHMARK(BM_StartWithClub)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

// The order before: the window shown first, the club opened after it.
void BM_StartWithClubShownFirst(benchmark::State& state) {
    startBenchmark(state, "start with club, shown first", {"--child", "start-late", StartDir()});
}
BENCHMARK(BM_StartWithClubShownFirst)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

// The window with no club to open: what the window itself costs.
void BM_StartNoClub(benchmark::State& state) {
    startBenchmark(state, "start without club", {"--child", "start-empty", EmptyStartDir()});
}
BENCHMARK(BM_StartNoClub)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

void BM_StartHelloWorld(benchmark::State& state) { startBenchmark(state, "hello world", {"--child", "hello"}); }
BENCHMARK(BM_StartHelloWorld)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

#ifdef TALLUX_BENCH_XDAMAGE
// ------------------------------------------------------------ the shipped program

// An X server of its own (Xvfb on a free display) for the run, and a
// connection that watches its screen through XDamage: the first drawing a
// started program does on the screen is its first paint.
class DamageWatch {
public:
    DamageWatch() {
        for (int n = 90; n < 140 && !c_; ++n) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            display_ = ":" + std::to_string(n);
            std::vector<std::string> args{"/usr/bin/Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t fa;
            posix_spawn_file_actions_init(&fa);
            posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
            const int err = posix_spawn(&server_, argv[0], &fa, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&fa);
            if (err != 0) return;
            for (int i = 0; i < 200 && !c_; ++i) {
                ::usleep(20000);
                xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
                if (xcb_connection_has_error(c)) xcb_disconnect(c);
                else c_ = c;
            }
            if (!c_) stopServer();
        }
        if (!c_) return;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
        if (!ext || !ext->present) {
            fail();
            return;
        }
        damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
        auto* v = xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr);
        std::free(v);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~DamageWatch() { fail(); }
    bool ok() const { return c_ != nullptr; }
    const std::string& display() const { return display_; }

    // Starts the program with the environment given added, and returns the
    // seconds from its start to its first drawing on the screen; -1 when it
    // drew nothing within 20 s or could not be started. The program is
    // ended afterwards.
    double firstPaint(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& cwd) {
        const xcb_damage_damage_t damage = xcb_generate_id(c_);
        xcb_damage_create(c_, damage, root_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_aux_sync();
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);
        xcb_damage_subtract(c_, damage, XCB_NONE, XCB_NONE);
        xcb_aux_sync();
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);

        std::vector<std::string> all = args;
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) {
            const std::string_view v(*e);
            if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0)
                continue;
            envs.emplace_back(v);
        }
        envs.push_back("DISPLAY=" + display_);
        envs.push_back("QT_QPA_PLATFORM=xcb");
        envs.insert(envs.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const std::string here = fs::current_path().string();
        fs::current_path(cwd);
        Stopwatch w;
        pid_t pid = 0;
        const int err = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
        fs::current_path(here);
        posix_spawn_file_actions_destroy(&fa);
        double seen = -1;
        if (err == 0) {
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            while (seen < 0 && w.seconds() < 20) {
                xcb_generic_event_t* e = xcb_poll_for_event(c_);
                if (!e) {
                    ::poll(&p, 1, 100);
                    continue;
                }
                if ((e->response_type & 0x7F) == damageEvent_) seen = w.seconds();
                std::free(e);
            }
            ::kill(pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(10000);
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
        xcb_damage_destroy(c_, damage);
        xcb_aux_sync();
        return seen;
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    void fail() {
        if (c_) xcb_disconnect(c_);
        c_ = nullptr;
        stopServer();
    }
    void stopServer() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
        server_ = 0;
    }
    std::string display_;
    pid_t server_ = 0;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
};

DamageWatch& Screen() {
    static DamageWatch w;
    return w;
}

// The shipped program beside the settings file of the full club, as a user
// has it: the settings file beside the program names the club to open.
std::string ShippedProgramDir() {
    static const std::string dir = [] {
        const std::string d = StartDir();
        std::error_code ec;
        fs::copy_file(TALLUX_DESKTOP, fs::path(d) / "tallux", fs::copy_options::overwrite_existing, ec);
        return ec ? std::string() : d;
    }();
    return dir;
}

// Interleaved pairs: a Qt hello-world (a program of its own, linked with
// Qt's widgets only) on the same X server, then the shipped tallux with the
// full club remembered. TALLUX_BENCH_DESKTOP_OTHER=PATH starts another
// build's tallux from the same folder in the same rounds (a third start each
// round), so that two builds are compared under the same load.
void BM_ShippedStartToFirstPaint(benchmark::State& state) {
    DamageWatch& screen = Screen();
    const std::string dir = ShippedProgramDir();
    if (!screen.ok() || dir.empty()) {
        state.SkipWithError("no Xvfb with XDamage, or the program could not be put beside its settings");
        return;
    }
    for (auto _ : state) {
        const double h = screen.firstPaint({TALLUX_HELLO_WORLD}, {}, dir);
        // Its automatic backups at exit go to the benchmark's scratch folder.
        const double s = screen.firstPaint({(fs::path(dir) / "tallux").string()},
                                           {"XDG_DATA_HOME=" + (WorkDir() / "xdg-data").string()}, dir);
        if (h < 0 || s < 0) {
            state.SkipWithError("a started program drew nothing");
            break;
        }
        state.SetIterationTime(s);
        Record("shipped tallux, first paint", s);
        Record("hello world, first paint", h);
        if (const char* other = std::getenv("TALLUX_BENCH_DESKTOP_OTHER")) {
            const fs::path copy = fs::path(dir) / "tallux-other";
            std::error_code ec;
            if (!fs::exists(copy)) fs::copy_file(other, copy, ec);
            const double o = screen.firstPaint({copy.string()},
                                               {"XDG_DATA_HOME=" + (WorkDir() / "xdg-data").string()}, dir);
            if (o > 0) Record("other build's tallux, first paint", o);
        }
    }
}
BENCHMARK(BM_ShippedStartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
#endif

// Counts the paints of a window.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// Paints that are still to come settle: events are handled until none is
// pending for a few milliseconds.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
}

void tellParent(int paints) {
    const char c = static_cast<char>('0' + std::min(paints, 9));
    if (::write(1, &c, 1) != 1) std::_Exit(3);
}

}  // namespace

// The started copy: "hello" a Qt hello-world label; "start DIR" the program
// as its main() starts it, with the club of the settings file in DIR opened
// before the window is shown; "start-late DIR" the window shown first.
int ChildMain(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argv[2];
    if (mode == "hello") {
        QLabel hello(QStringLiteral("Hello world"));
        PaintCount count(&hello);
        hello.show();
        PaintWatch(&hello).wait();
        settle();
        tellParent(count.paints);
        return 0;
    }
    if (argc < 4) return 2;
    qt::InstallProgramStyle();
    Program p(argv[3]);
    PaintCount count(&p.window);
    if (mode == "start" || mode == "start-empty") {
        if (!p.start()) return 1;
    } else {
        PaintWatch painted(&p.window);
        p.window.show();
        painted.wait();
        if (p.app.start({}) != 0) return 1;
        settle();
    }
    settle();
    if (mode != "start-empty" && !p.workspace.session.membersOpen()) return 1;
    tellParent(count.paints);
    return 0;
}

namespace {

}  // namespace

}  // namespace tallux::bench

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--child") return tallux::bench::ChildMain(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace tallux::bench;
    PrintExchangeRatios();
    std::printf("member list: the presenter's fill %.2f ms of %.2f ms\n", Median("member list: presenter fill") * 1e3,
                Median("member list") * 1e3);
    PrintRatios({{"desktop import / command-line import", {"desktop import", "cli import"}},
                 {"member list / sqlite3-filled widget", {"member list", "member list sqlite"}},
                 {"start with a club / hello world", {"start with club", "hello world"}},
                 {"start, window shown first / hello world", {"start with club, shown first", "hello world"}},
                 {"start without a club / hello world", {"start without club", "hello world"}},
                 {"shipped tallux / hello world, first paint (X)",
                  {"shipped tallux, first paint", "hello world, first paint"}},
                 {"other build's tallux / hello world, first paint",
                  {"other build's tallux, first paint", "hello world, first paint"}}});
    std::printf("\n%-44s %7s\n", "ratio (median of start pairs)", "ratio");
    for (const char* n : {"start with club", "start with club, shown first", "start without club"})
        if (double r = Median(std::string(n) + " / hello world"); r > 0)
            std::printf("%-44s %6.2fx\n", (std::string(n) + " / hello world").c_str(), r);
    // TALLUX_BENCH_KEEP=1 leaves the data directories for profiling the started copies.
    if (qEnvironmentVariableIsEmpty("TALLUX_BENCH_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(WorkDir(), ec);
    } else {
        std::printf("data kept in %s\n", WorkDir().c_str());
    }
    return 0;
}
