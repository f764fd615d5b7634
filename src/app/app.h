// app/: the top of the system: start-up and the main window's logic, the
// settings file, the command table and its commands, file care.
//
// The application object and the main window's logic: the start-up order,
// the command dispatch, refreshing the main window, the information box, the
// context help and the exit order. It talks to the window only through the
// MainView, Ui and Help ports, so all of it runs without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_ports.h"
#include "ui/file_states.h"
#include "app/commands.h"
#include "ui/main_view.h"
#include "ui/ui.h"
#include "store/ansi.h"

namespace tallux {

class InstanceLock;

inline constexpr int kExitOutOfMemory = 8;
inline constexpr int32_t kSettingsMemory = 13327;
inline constexpr int kRowTextMax = 56;

// Record sizes of the work buffers.
inline constexpr int32_t kAnmRecSize = 5318, kMedlRecSize = 1113, kInfoRecSize = 7892, kLagRecSize = 741;

// The record work buffers, allocated once at start: the current record and
// three cache slots of competitions, members and team records, and the
// current club record with its copy.
struct RecordBuffers {
    std::vector<uint8_t> anm, medl, info, lag;
    bool allocated() const { return !anm.empty() && !medl.empty() && !info.empty() && !lag.empty(); }
    void release();
};

// The texts of the application start errors, status -1..-5 and others:
// "Programmet körs redan.  1" for status 1.
Text StartErrorText(int status);
// The message for a record-buffer group that does not fit in memory.
Text OutOfMemoryText(std::string_view recordType, int64_t freeBytes);

class App {
public:
    App(Ui& ui, MainView& view, Help& help, SettingsPort& settings);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The club-database layer and the store, when this build has them.
    void setFileStateOps(FileStateOps* ops) { files_ = ops; }
    void setStore(StorePort* store) { store_ = store; }
    // How the window is asked to close (the exit command).
    void setCloseRequest(std::function<void()> fn) { closeRequest_ = std::move(fn); }
    // Memory probes for the record buffers (the machine's by default).
    void setMemoryProbe(std::function<bool(int32_t)> enough, std::function<int64_t()> freeBytes);

    // Refuses a second instance: 0 when this one is the first, else the
    // application status 1 after the info box "Programmet körs redan.  1".
    static int CheckSingleInstance(InstanceLock& lock, Ui& ui);

    // Start-up from the moment the main window is set up: caption, settings,
    // rows 1-3, the store, the record buffers, the club database and the
    // remembered club, the refreshed window. 0 to run the message loop, or
    // the exit code to end with (8 when memory ran out).
    int start(const std::vector<std::string>& args);

    // A menu command or button. Disabled commands and commands without an
    // operation do nothing. The window is refreshed afterwards unless the
    // command refreshes it itself.
    void command(int id);
    // F1 on a control of the main window.
    void contextHelp(int control);
    // Closing the window (always allowed): files, buffers, store, settings.
    void shutdown();

    void refreshMainWindow();
    // WM_CLOSEFILES and WM_REOPENFILES, around an outside program: close the
    // member file and the club database; open the club database again and
    // select the remembered club with its year, as at start.
    void closeFiles();
    void reopenFiles();
    // Rows 1..6 of the main window; any other row number writes
    // label + ". " + value on the status line. Texts are ANSI, cut to 56.
    void setRow(int row, std::string_view label, std::string_view value);
    void writeSettingRows();   // rows 2 and 3
    void writeDataDirRow();    // row 1
    void showInfoBox();

    bool commandEnabled(int id) const;
    CommandRegistry& commands() { return registry_; }
    FileStates& states() { return states_; }
    const FileStates& states() const { return states_; }
    RecordBuffers& buffers() { return buffers_; }
    SettingsPort& settings() { return settings_; }
    Ui& ui() { return ui_; }
    bool storeInitialised() const { return storeInitialised_; }
    bool networkMode() const { return networkMode_; }
    const std::string& helpFile() const { return helpFile_; }
    static int ContextForControl(int control);

private:
    void registerOwnCommands();
    void restoreRememberedClub();
    void chooseDataDirectory();
    void exitCommand();
    bool allocateBuffers();
    int clubItemIndex(int id) const;  // 0..7 for 111..118 and 141..148, else -1

    Ui& ui_;
    MainView& view_;
    Help& help_;
    SettingsPort& settings_;
    FileStateOps* files_ = nullptr;
    StorePort* store_ = nullptr;
    std::function<void()> closeRequest_;
    std::function<bool(int32_t)> enoughMemory_;
    std::function<int64_t()> freeMemory_;

    CommandRegistry registry_;
    FileStates states_;
    ClubItems clubItems_{};
    RecordBuffers buffers_;
    std::string helpFile_;
    bool storeInitialised_ = false;
    bool networkMode_ = false;
    bool shutDown_ = false;
};

}  // namespace tallux
