// The desktop's answers to what the system asks of the user: the main
// window's status line, message boxes, the progress windows, the number
// prompt, the directory chooser and the text output window.
#pragma once

#include <QPointer>
#include <QVector>

#include "ui/progress_throttle.h"
#include "ui/ui.h"

class QPlainTextEdit;
class QWidget;

namespace tallux {

class MainWindow;
class ProgressWindow;

class QtUi : public Ui {
public:
    QtUi() = default;
    ~QtUi() override;
    void setMainWindow(MainWindow* w) { main_ = w; }
    // At start-up the main window is shown once its club is open, so it
    // paints once; a box or a window that comes before shows it first.
    void setShowMainBeforeAsking(bool on) { showMainFirst_ = on; }

    void statusLine(std::string_view ansi) override;
    BoxAnswer messageBox(BoxKind kind, std::string_view caption, std::string_view ansi) override;
    bool progressOpen(int lines, std::string_view title, bool cancel) override;
    void progressLine(int line, std::string_view ansi) override;
    bool progressCancelled() override;
    void progressClose() override;
    std::optional<int32_t> askNumber(std::string_view prompt, int32_t value) override;
    std::string askDirectory(std::string_view title, std::string_view preset) override;
    void textOutput(std::string_view ansi) override;

    // The window a dialog is parented to: the innermost active window of the
    // program, else the main window.
    QWidget* activeWindow() const;
    ProgressWindow* progressWindow(int level) const;  // 1..3, nullptr when none
    int progressLevel() const { return static_cast<int>(progress_.size()); }

private:
    struct Level {
        QPointer<ProgressWindow> window;
        QPointer<QWidget> owner;
        bool cancelled = false;
        bool shown = false;       // the window is on the screen, its owner disabled
        QPointer<QWidget> focus;  // the owner's field or list that had the focus
        void release();           // the owner enabled again, its focus given back
    };
    void mainShown();
    // The open progress windows show their latest lines now (at most about
    // ten times a second while a loop reports).
    void showProgress();
    MainWindow* main_ = nullptr;
    bool showMainFirst_ = false;
    QVector<Level> progress_;
    ProgressThrottle throttle_;
    QPointer<QPlainTextEdit> output_;
};

}  // namespace tallux
