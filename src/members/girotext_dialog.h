// The club's giro text dialog DLG_GIROTEXT ("girotext"): the nine free text
// lines printed on the club's giro forms, 30 characters each, edited as one
// multi-line field whose lines are kept with CR LF.
#pragma once

#include <string_view>
#include <vector>

#include "ui/entry_screen.h"
#include "store/ansi.h"

namespace tallux {

struct InfoRec;

class GirotextDialog : public EntryScreen {
public:
    static constexpr int kText = 101;
    static constexpr int kLines = 9;
    static constexpr int kLineWidth = 30;
    // The characters of the nine lines together; the line breaks between them
    // are not counted, so nine full lines fit.
    static constexpr int kMaxChars = kLines * kLineWidth;

    explicit GirotextDialog(const InfoRec& club);

    // The edit field: lines 1..8 each followed by CR LF, then line 9.
    const Text& editText() const { return text_; }
    void setEditText(std::string_view ansi) { text_ = Text(ansi); }

    // The lines of the edit field (split at CR LF, LF or CR).
    static std::vector<Text> SplitLines(std::string_view text);

    // Each line is a line of the exchange file: the message naming a
    // character that a line cannot carry there (a comma, or "*" or ";" first),
    // empty when every line is fine.
    static Text LineRefusal(std::string_view editText);

    // OK: all nine lines cleared, then line k of the field becomes giro text
    // line k, cut to 30 characters.
    void storeInto(InfoRec& club) const;

protected:
    // More than nine lines with text would lose the rest: refused.
    OkResult validate() override;

private:
    Text text_;
};

class GirotextPort {
public:
    virtual ~GirotextPort() = default;
    virtual bool runGirotext(GirotextDialog& dialog) = 0;
};

// Runs the dialog on the club's giro text; the lines change only on OK.
bool EditGirotext(GirotextPort& port, InfoRec& club);

}  // namespace tallux
