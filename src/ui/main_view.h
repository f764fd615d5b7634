// What the system asks of the main window: its six rows, the status line and
// the state of every menu command. RefreshMainWindow writes through this.
#pragma once

#include <string_view>

namespace tallux {

class MainView {
public:
    virtual ~MainView() = default;
    // Row 1..6: a non-empty label shows the row's label with that text, a
    // non-empty value shows the value (texts are ANSI, at most 56 characters).
    virtual void setRow(int row, std::string_view label, std::string_view value) = 0;
    virtual void setCommandEnabled(int command, bool enabled) = 0;
    virtual void setCommandChecked(int command, bool checked) = 0;
    virtual void setCommandText(int command, std::string_view ansi) = 0;
    virtual void setCaption(std::string_view ansi) = 0;
};

// The help window. context 0 opens the contents; keyword opens the page that
// carries that key word.
class Help {
public:
    virtual ~Help() = default;
    virtual void showContext(std::string_view helpFile, int context) = 0;
    virtual void showKeyword(std::string_view helpFile, std::string_view keyword) = 0;
    virtual void quit() = 0;  // the help file is no longer needed
};

}  // namespace tallux
