/*
 * Edits a label setup through a working copy, so that closing the dialog without OK leaves the
 * caller's setup and name untouched. The constructor shows the copy's numbers and remembers them
 * in opened_; validate() writes back those that differ, adds the flags and then assigns the whole
 * copy. get() and put() tie the control numbers to the setup's fields for both steps.
 */
#include "giro/label_setup_dialog.h"

#include <cstdint>

namespace tallux {

// The cases must match those in put(): a number missing from either would be shown as 0 or lost
// without notice.
int16_t LabelSetupDialog::get(const EtikettInst& e, int ctl) {
    switch (ctl) {
        case kToppmarginal: return e.toppmarginal();
        case kBredd: return e.bredd();
        case kAntalIBredd: return e.antalIBredd();
        case kDelningXLed: return e.delningXLed();
        case kVanstermarginal: return e.vanstermarginal();
        case kHojd: return e.hojd();
        case kAntalIHojdled: return e.antalIHojdled();
        case kDelningYLed: return e.delningYLed();
        case kKopior: return e.kopiorAvVarje();
        default: return 0;
    }
}

void LabelSetupDialog::put(EtikettInst& e, int ctl, int16_t v) {
    switch (ctl) {
        case kToppmarginal: e.setToppmarginal(v); break;
        case kBredd: e.setBredd(v); break;
        case kAntalIBredd: e.setAntalIBredd(v); break;
        case kDelningXLed: e.setDelningXLed(v); break;
        case kVanstermarginal: e.setVanstermarginal(v); break;
        case kHojd: e.setHojd(v); break;
        case kAntalIHojdled: e.setAntalIHojdled(v); break;
        case kDelningYLed: e.setDelningYLed(v); break;
        case kKopior: e.setKopiorAvVarje(v); break;
        default: break;
    }
}

LabelSetupDialog::LabelSetupDialog(EtikettInst& setup, Text& name, PrinterSettingsPorts ports)
    : PrinterSettingsDialog(Caption(), ports), setup_(setup), name_(name), copy_(setup) {
    addBaseFields(name);
    struct Measure {
        int ctl;
        const char* help;
        bool negative;
    };
    const Measure measures[] = {
        {kToppmarginal, "Toppmarginal, tiondels millimeter", true},
        {kBredd, "Etikettens bredd, tiondels millimeter", false},
        {kAntalIBredd, "Antal etiketter i bredd, högst 8", false},
        {kDelningXLed, "Delning i x-led, tiondels millimeter", false},
        {kVanstermarginal, "Vänstermarginal, tiondels millimeter", true},
        {kHojd, "Etikettens höjd, tiondels millimeter", false},
        {kAntalIHojdled, "Antal etiketter i höjdled", false},
        {kDelningYLed, "Delning i y-led, tiondels millimeter", false},
        {kKopior, "Antal kopior av varje etikett; 0 frågar vid utskriften", false},
    };
    // Every stored value fits its field, so a value left alone is never cut.
    for (const Measure& s : measures) addNumber16(s.ctl, utf8ToAnsi(s.help), s.negative ? INT16_MIN : 0, INT16_MAX);
    addFlag(kBilder, "Fyll sista arket med avslutningsbilder"_ansi);
    addFlag(kForhandstitt, "Visa etiketterna och giroblanketterna på skärmen i stället för på skrivaren"_ansi);

    // A setup counts as blank only when all nine numbers are zero; a single nonzero one keeps the
    // other zeros as they are.
    bool blank = true;
    for (int ctl = kFirstNumber; ctl <= kLastNumber; ++ctl)
        if (get(copy_, ctl) != 0) blank = false;
    const auto initial = BlankValues();
    for (int ctl = kFirstNumber; ctl <= kLastNumber; ++ctl) {
        const std::size_t i = static_cast<std::size_t>(ctl - kFirstNumber);
        // Indexed by control number less 102, the order BlankValues() also uses: control 104,
        // labels across, has index 2 and starts at 3. For a blank setup the remembered values are
        // afterwards replaced by INT32_MIN, which no 16-bit field can hold, so validate() sees
        // every field as changed.
        opened_[i] = blank ? initial[i] : get(copy_, ctl);
        setNumber(ctl, opened_[i]);
    }
    // A blank setup takes the numbers shown even when they are left as they are.
    if (blank) opened_.fill(INT32_MIN);
    setFlag(kBilder, copy_.bilder());
    setFlag(kForhandstitt, copy_.printer().forhandstitt());
    showPrinter();
}

OkResult LabelSetupDialog::validate() {
    for (int ctl = kFirstNumber; ctl <= kLastNumber; ++ctl) {
        int32_t v = number(ctl);
        // An untouched number is skipped, so a stored count above 8 labels across survives until
        // the user changes that field; a typed 12 is stored as 8.
        if (v == opened_[static_cast<std::size_t>(ctl - kFirstNumber)]) continue;
        if (ctl == kAntalIBredd && v > 8) v = 8;
        put(copy_, ctl, static_cast<int16_t>(v));
    }
    copy_.setBilder(flag(kBilder));
    copy_.printer().setForhandstitt(flag(kForhandstitt));
    // Takes over the printer settings as well, since block() gives the base dialog the copy's
    // printer block to work on.
    setup_ = copy_;
    name_ = text(kNamn);
    tellName(name_);
    return {};
}

}  // namespace tallux
