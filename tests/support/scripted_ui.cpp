/*
 * Records what is asked of the user interface and answers from the queues, one answer per
 * question. Prompts are recorded before their queue is looked at, so an unanswered one still shows
 * up.
 */
#include "scripted_ui.h"

namespace tallux::test {

void ScriptedUi::statusLine(std::string_view ansi) { statusLines.emplace_back(ansi); }

BoxAnswer ScriptedUi::messageBox(BoxKind kind, std::string_view caption, std::string_view ansi) {
    boxes.push_back({kind, std::string(caption), std::string(ansi)});
    if (!boxAnswers.empty()) {
        BoxAnswer a = boxAnswers.front();
        boxAnswers.pop_front();
        return a;
    }
    // With the queue empty, a question gets an answer that lets the caller go on; Info leaves the
    // switch and ends as Ok.
    switch (kind) {
        case BoxKind::YesNo:
        case BoxKind::YesNoDestroys: return BoxAnswer::Yes;
        case BoxKind::AbortRetryIgnore: return BoxAnswer::Retry;
        case BoxKind::Info: break;
    }
    return BoxAnswer::Ok;
}

bool ScriptedUi::progressOpen(int, std::string_view title, bool) {
    progressTitles.emplace_back(title);
    ++progressDepth;
    return true;
}

void ScriptedUi::progressLine(int, std::string_view ansi) { progressLines.emplace_back(ansi); }

bool ScriptedUi::progressCancelled() {
    // With cancelAfterLines at 2, one recorded line gives false and two give true. Lines are
    // counted across windows, not per window.
    return cancelAfterLines > 0 && static_cast<int>(progressLines.size()) >= cancelAfterLines;
}

void ScriptedUi::progressClose() {
    // An extra close leaves the depth at 0 instead of making it negative.
    if (progressDepth > 0) --progressDepth;
}

std::optional<int32_t> ScriptedUi::askNumber(std::string_view prompt, int32_t) {
    numberPrompts.emplace_back(prompt);
    if (numberAnswers.empty()) return std::nullopt;
    auto a = numberAnswers.front();
    numberAnswers.pop_front();
    return a;
}

std::string ScriptedUi::askDirectory(std::string_view title, std::string_view preset) {
    directoryPrompts.push_back({std::string(title), std::string(preset)});
    if (directoryAnswers.empty()) return {};
    std::string a = directoryAnswers.front();
    directoryAnswers.pop_front();
    return a;
}

void ScriptedUi::textOutput(std::string_view ansi) { textLines.emplace_back(ansi); }

}  // namespace tallux::test
