/*
 * Edits the club's giro text as one multi-line field. The constructor joins the record's lines,
 * validate() checks the field, and storeInto() splits it again with SplitLines. EditGirotext runs
 * these steps and touches the record only after the port reports OK.
 */
#include "members/girotext_dialog.h"

#include "store/records.h"

namespace tallux {

GirotextDialog::GirotextDialog(const InfoRec& club) : EntryScreen("girotext") {
    setHelpTopic("GIROTEXT");
    addControl(kText, "Girotext, nio rader om högst 30 tecken"_ansi);
    for (int k = 1; k <= kLines; ++k) {
        text_ += club.Girotext(k);
        if (k < kLines) text_ += "\r\n";
    }
}

std::vector<Text> GirotextDialog::SplitLines(std::string_view t) {
    std::vector<Text> lines;
    Text cur;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // CR LF counts as one break; without this skip it would add an empty line.
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    // Text after the last break is a line too, even when empty, so empty input gives one empty
    // line.
    lines.push_back(cur);
    return lines;
}

Text GirotextDialog::LineRefusal(std::string_view t) {
    EntryField line;
    ExchangeText(line, true);
    for (const Text& l : SplitLines(t)) {
        Text why = RefusedCharText(line, l);
        if (!why.empty()) return why;
    }
    return {};
}

OkResult GirotextDialog::validate() {
    if (Text why = LineRefusal(text_); !why.empty())
        return {.close = false, .ctl = kText, .error = kErrChar, .message = why};
    auto lines = SplitLines(text_);
    // Index 9 is the tenth line. Extra lines of spaces only are accepted, as dropping them loses
    // no text.
    for (std::size_t k = kLines; k < lines.size(); ++k)
        if (lines[k].find_first_not_of(' ') != Text::npos)
            return {.close = false, .ctl = kText, .error = 0,
                    .message = Text("Girotexten rymmer högst nio rader"_ansi)};
    return {};
}

void GirotextDialog::storeInto(InfoRec& club) const {
    // Clearing first keeps old lines from surviving when the new text has fewer.
    for (int k = 1; k <= kLines; ++k) club.setGirotext(k, "");
    auto lines = SplitLines(text_);
    for (int k = 1; k <= kLines && k <= static_cast<int>(lines.size()); ++k)
        club.setGirotext(k, std::string_view(lines[k - 1]).substr(0, kLineWidth));
}

bool EditGirotext(GirotextPort& port, InfoRec& club) {
    GirotextDialog dialog(club);
    if (!port.runGirotext(dialog)) return false;
    dialog.storeInto(club);
    return true;
}

}  // namespace tallux
