/*
 * Prints messages as UTF-8 lines on the given stream and answers boxes at once, so batch work does
 * not wait for a user. The stream is borrowed: nothing here closes it.
 */
#include "exchange/console_ui.h"

#include <string>

#include "store/ansi.h"

namespace tallux {

void ConsoleUi::statusLine(std::string_view ansi) {
    if (ansi.empty()) return;
    std::fprintf(out_, "%s\n", ansiToUtf8(ansi).c_str());
}

BoxAnswer ConsoleUi::messageBox(BoxKind kind, std::string_view, std::string_view ansi) {
    std::fprintf(out_, "%s\n", ansiToUtf8(ansi).c_str());
    switch (kind) {
        case BoxKind::YesNo: return BoxAnswer::Yes;
        // With nobody there to correct the cause, Retry could repeat without end.
        case BoxKind::AbortRetryIgnore: return BoxAnswer::Abort;
        default: return BoxAnswer::Ok;
    }
}

bool ConsoleUi::progressOpen(int, std::string_view title, bool) {
    if (showProgress) std::fprintf(out_, "%s\n", ansiToUtf8(title).c_str());
    // True even with progress hidden, so callers carry on.
    return true;
}

void ConsoleUi::progressLine(int, std::string_view ansi) {
    if (showProgress) std::fprintf(out_, "  %s\n", ansiToUtf8(ansi).c_str());
}

void ConsoleUi::textOutput(std::string_view ansi) { std::fprintf(out_, "%s\n", ansiToUtf8(ansi).c_str()); }

}  // namespace tallux
