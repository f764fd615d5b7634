/*
 * Turns a report's calls into drawing on one Surface, keeping a running position (x_, y_) in
 * device units that text, tabs and rules advance. A separate count, used_, holds the height spoken
 * for in the current column; prlines and prfits test it, and a break goes through prnextcol to
 * prnewpage when the columns run out. Printer calls pass through call or startDoc, which look for
 * a Cancel first, and their results go to report. prinit opens or takes over a surface and pushes
 * a base font, and prexit pops it and then releases or holds the surface.
 */
#include "print/engine.h"

#include <algorithm>
#include <cmath>

#include "workspace/termination.h"
#include "ui/messages.h"
#include "print/pictures.h"
#include "store/clock.h"
#include "store/text.h"

namespace tallux {

namespace {

// The key for both add and remove, so the handler prinit registers is the one prexit and the
// destructor take away.
constexpr const char* kTerminationName = "print engine";

int rounded(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

PrintEngine::PrintEngine(Ui& ui, PrintHost& host, PictureSource pictures)
    : ui_(ui), host_(host), pictures_(std::move(pictures)) {}

// The handler captures this, so it has to go before the object does. A surface can still be here
// if prexit was not run, or in held_ if a bound document was not unbound.
PrintEngine::~PrintEngine() {
    if (handler_) TerminationHandlers::instance().remove(kTerminationName);
    if (surface_) host_.releaseSurface(std::move(surface_), preview_);
    if (held_) host_.releaseSurface(std::move(held_), preview_);
}

// ------------------------------------------------------------ fonts

int PrintEngine::fontFor(char kind) const {
    if (kind == 'B') return fonts_[0];
    if (kind == 'S') return fonts_[2];
    return fonts_[1];
}

// Nesting past kStackDepth has no entry of its own, so the deepest kept kind is given; with
// nothing pushed the answer is 'N'.
char PrintEngine::fontKind() const { return savefontc_ > 0 ? fontStack_[std::min(savefontc_, kStackDepth)].kind : 'N'; }

// metrics_ follows the selected font, and every tab, line step and break is computed from it. When
// the surface gives no metrics, those of the font before stay in use. Font 0 is recorded as
// current but leaves the surface and metrics_ as they are.
void PrintEngine::select(int font) {
    current_ = font;
    if (!surface_ || font == 0) return;  // no font selected before the first push
    surface_->selectFont(font);
    FontMetrics m;
    if (surface_->metrics(m)) {
        metrics_ = m;
    } else {
        ShowAnsiMessage(ui_, 0, "Kan ej finna textinformation om denna font!");
    }
}

void PrintEngine::prfont(char kind) {
    // Entries are used from 1 to kStackDepth, which is why the array has one element more than the
    // depth. Each entry keeps the font to go back to, so current_ must be read before select
    // changes it.
    ++savefontc_;
    // Nesting deeper than the stack is counted but not kept.
    if (savefontc_ <= kStackDepth) fontStack_[savefontc_] = {kind, current_};
    select(fontFor(kind));
}

void PrintEngine::prfontsame() { prfont(savefontc_ > 0 ? fontKind() : 'N'); }

void PrintEngine::prfontpop() {
    if (savefontc_ <= 0) return;  // a pop without a push changes nothing
    // A level that was counted but not kept has no font to return to; only the count goes down.
    if (savefontc_ <= kStackDepth) select(fontStack_[savefontc_].previous);
    --savefontc_;
}

// ------------------------------------------------------------ positions

void PrintEngine::prtext(std::string_view s) {
    if (!surface_) return;
    surface_->text(x_, y_, s);
    x_ += surface_->textWidth(s);
}

// The next line starts one character in from the column's left edge and one line height down, both
// measured in the font now selected.
void PrintEngine::prline(std::string_view s) {
    prtext(s);
    prgoto(1, -1);
}

// Zero or more is a character position from the column's left edge; a negative number is a step to
// the right from where the position stands. With an average width of 10, prtab(3) in the first
// column gives x 30, while prtab(-3) adds 30 to x.
void PrintEngine::prtab(int c) {
    if (c >= 0)
        x_ = colLeft() + c * metrics_.avgCharWidth;
    else
        x_ += -c * metrics_.avgCharWidth;
}

// Lines follow the same sign rule as prtab: l = 4 is four line heights from the top of the page
// area, l = -4 is four further down. The height is that of the current font, so the same l lands
// elsewhere after a font change.
void PrintEngine::prgoto(int c, int l) {
    prtab(c);
    if (l >= 0)
        y_ = rounded(l * static_cast<double>(metrics_.lineHeight()));
    else
        y_ += rounded(-l * static_cast<double>(metrics_.lineHeight()));
}

// The sign rule of prtab in device units: prmovex(-5) moves 5 to the right, not to the left.
void PrintEngine::prmovex(int x) {
    if (x >= 0)
        x_ = colLeft() + x;
    else
        x_ += -x;
}

void PrintEngine::prmovexy(int x, int y) {
    prmovex(x);
    if (y >= 0)
        y_ = y;
    else
        y_ += -y;
}

// Positions past the stack's depth are counted but not stored, so pushes and pops stay paired;
// popping such a level leaves the position alone.
void PrintEngine::prpushpos() {
    if (posCount_ < kStackDepth) posStack_[posCount_] = {x_, y_};
    ++posCount_;
}

void PrintEngine::prpoppos() {
    if (posCount_ <= 0) return;
    --posCount_;
    if (posCount_ < kStackDepth) {
        x_ = posStack_[posCount_].x;
        y_ = posStack_[posCount_].y;
    }
}

void PrintEngine::prmark() { mark_ = {x_, y_}; }

// Draws three lines, 2 units apart, from the marked x to the current x, one ascent below the lower
// of the two positions. prmark has to come before the text. Afterwards y_ is back at the mark
// while x_ stays at the end of the text.
void PrintEngine::prunderline() {
    const int y0 = std::max(y_, mark_.y) + metrics_.ascent;
    if (surface_)
        for (int d : {0, 2, 4}) surface_->line(mark_.x, y0 + d, x_, y0 + d);
    y_ = mark_.y;
}

int PrintEngine::prtextwidth(std::string_view s) { return surface_ ? surface_->textWidth(s) : 0; }

int PrintEngine::prcolchars() const {
    // Before a font has given its metrics the average width is 0, and the test keeps the division
    // from failing.
    return metrics_.avgCharWidth > 0 ? colWidth() / metrics_.avgCharWidth : 0;
}

void PrintEngine::prrule() {
    prfont('S');
    // Runs inside the current column, one unit short of each edge: with a column width of 500 and
    // column 2, from 999 to 501.
    if (surface_) surface_->line(colWidth() * col_ - 1, y_, colWidth() * (col_ - 1) + 1, y_);
    y_ += metrics_.descent;
    // y_ and used_ move together, otherwise later break tests would miss the height of the rule.
    used_ += metrics_.descent;
    prtab(1);
    prfontpop();
    // Repeated after the pop because the position of character 1 depends on the width of the font
    // now restored.
    prtab(1);
}

// ------------------------------------------------------------ breaks

void PrintEngine::prlines(std::string_view title, double n) {
    prfontsame();
    const double h = metrics_.lineHeight();
    const double footer = 3.0 * small_.lineHeight();
    if (used_ + n * h + footer >= pageHeight_ - 1) prnextcol(title);
    used_ += n * h;
    prfontpop();
}

// The same limit as prlines, but nothing is reserved when the lines fit. The result tells how
// things stood before any break, so it is false also when a new column or page has just been
// started.
bool PrintEngine::prfits(bool breakIfFull, double n) {
    const double h = metrics_.lineHeight();
    const double footer = 3.0 * small_.lineHeight();
    const bool fits = pageHeight_ - 1 > used_ + n * h + footer;
    if (!fits && breakIfFull) {
        prnextcol("");
        used_ = 2.0 * small_.lineHeight() + metrics_.descent;
    }
    return fits;
}

void PrintEngine::prnextcol(std::string_view title) {
    // The column must be counted up before prgoto, since the left edge is worked out from col_. On
    // the same page no footer or heading is drawn and the title is not used; two blank lines are
    // reserved and written instead.
    ++col_;
    if (col_ > columns_) {
        col_ = 1;
        prnewpage(true, true, title);
        return;
    }
    prgoto(0, 0);
    used_ = 0;
    prlines("", 2);
    prline("");
    prline("");
}

// Ends the current page, and with continues also opens the next one with its heading. Without
// continues it is the last page of a report: the base font is popped, and the job is ended unless
// reports are bound.
void PrintEngine::prnewpage(bool drawFooter, bool continues, std::string_view title) {
    prfont('S');
    const int h = metrics_.lineHeight();
    // With a page height of 1000 and a small line of 20, the footer rule stands at 940 and its two
    // centred lines at 960 and 980.
    const int footerY = pageHeight_ - 3 * h;
    if (drawFooter && surface_) {
        surface_->line(pageWidth_ - 1, footerY, 1, footerY);
        Text first;
        if (!title.empty()) first = "\"" + Text(title) + "\" ";
        if (continues) first += "forts... ";
        x_ = (pageWidth_ - surface_->textWidth(first)) / 2;
        y_ = footerY + h;
        prtext(first);
        ReadClock();
        const Text second = footText_ + " " + DateText(14);
        x_ = (pageWidth_ - surface_->textWidth(second)) / 2;
        y_ = footerY + 2 * h;
        prtext(second);
    }
    prfontpop();
    // Decided while page_ is still the number of the page being ended, so a job is closed after
    // pages 25, 50 and so on.
    const bool split = continues && page_ % kPagesPerJob == 0 && surface_ && surface_->splitsLongJobs();
    if (!continues) prfontpop();  // the base font of prinit
    if (preview_) {
        // The preview's own page break; no printer is involved.
        if (surface_) surface_->newFrame();
    } else {
        report(call(&Surface::newFrame), "newframe");
    }
    if (split) {
        report(call(&Surface::endDoc), "enddoc");
        report(startDoc(), "startdoc pagebreak");
    }
    if (!continues) {
        if (!bound_) report(call(&Surface::endDoc), "enddoc");
        return;
    }
    // The origin is set again for each continued page, after the page and any new job have been
    // started, and before anything is drawn on it.
    setOrigin();
    prfont('S');
    used_ = 0;
    ++page_;
    if (dialog_) host_.dialogText(kPageText, "Sida: " + IntRight(page_, 3));
    prgoto(0, 0);
    prlines("", 2);
    Text heading = "forts.. ";
    if (!title.empty()) heading += "\"" + Text(title) + "\"";
    heading += " sida: " + IntRight(page_, 3);
    // Centres by character count: in a column of 80 characters a heading of 30 starts at character
    // 25.
    prtab((prcolchars() - static_cast<int>(heading.size())) / 2);
    prline(heading);
    prrule();
    prline("");
    prfontpop();
    prtab(1);
}

void PrintEngine::prnewsheet(std::string_view newJob) {
    if (!surface_) return;
    if (preview_) {
        surface_->newFrame();
    } else {
        report(call(&Surface::newFrame), "newframe");
    }
    if (!newJob.empty() && surface_->splitsLongJobs()) {
        docName_ = Text(newJob.substr(0, 32));
        report(call(&Surface::endDoc), "enddoc");
        report(startDoc(), "startdoc pagebreak");
    }
    ++page_;
    if (dialog_) host_.dialogText(kPageText, "Sida: " + IntRight(page_, 3));
}

void PrintEngine::setOrigin() {
    if (surface_) surface_->setOrigin(left_, top_);
}

// ------------------------------------------------------------ printer calls

PrintError PrintEngine::call(PrintError (Surface::*fn)()) {
    if (!surface_ || preview_) return PrintError::None;
    pump();
    if (aborted_) return PrintError::AppAborted;
    return ((*surface_).*fn)();
}

PrintError PrintEngine::startDoc() {
    if (!surface_ || preview_) return PrintError::None;
    pump();
    if (aborted_) return PrintError::AppAborted;
    return surface_->startDoc(docName_);
}

// An error without a text of its own still gives the message that names the step.
void PrintEngine::report(PrintError e, std::string_view step) {
    if (preview_) return;
    switch (e) {
        case PrintError::None:
            return;
        case PrintError::AppAborted:
            ShowAnsiMessage(ui_, 0, "Applikationen har avbrutit utskriften");
            return;
        default:
            break;
    }
    ShowAnsiMessage(ui_, 200, "error vid " + Text(step));
    if (e == PrintError::General) ShowAnsiMessage(ui_, 200, "Generellt skrivarfel");
    if (e == PrintError::OutOfDisk) ShowAnsiMessage(ui_, 200, "Diskutrymmet för litet skrivarfel"_ansi);
    if (e == PrintError::OutOfMemory) ShowAnsiMessage(ui_, 200, "Minnet för litet skrivarfel"_ansi);
}

// The abort procedure: waiting window events are dispatched, and a Cancel
// in the progress window stops the print.
void PrintEngine::pump() {
    if (dialog_ && !aborted_ && host_.dialogCancelled()) cancelled();
}

// Enables the parent and gives up the window at once, so prexit and unbindReports leave both alone
// when aborted_ is set.
void PrintEngine::cancelled() {
    aborted_ = true;
    dialog_ = false;  // the window is gone
    host_.enableParent(true);
    if (surface_) surface_->abortDoc();
}

bool PrintEngine::praborted() {
    pump();
    return aborted_;
}

void PrintEngine::prprogress(int32_t i, int32_t n) {
    if (preview_ || !surface_) return;
    // Must come before the test of dialog_, because a Cancel found here clears it.
    pump();
    if (dialog_) host_.dialogText(kProgressText, IntRight(i, 4) + " [" + IntRight(n, 4) + "]");
}

void PrintEngine::prstatus(int k, std::string_view text) {
    if (preview_ || !surface_ || k < 1 || k > 5) return;
    pump();
    if (dialog_) host_.dialogText(kStatusLine1 + k - 1, text);
}

// ------------------------------------------------------------ start and end

Text PrintEngine::MonospacedFaceFor(const FontRequest& r) {
    const Text face = UpperText(r.face);
    const bool sans = (r.pitchAndFamily & 0xF0) == kFamilySwiss || face.find("ARIAL") != Text::npos ||
                      face.find("SANS") != Text::npos || face.find("SWIS") != Text::npos ||
                      face.find("HELVETICA") != Text::npos || face.find("VERDANA") != Text::npos;
    return sans ? Text("DejaVu Sans Mono") : Text("Liberation Mono");
}

// A font of the settings; a proportional one that carries columns becomes
// its monospaced twin: the same cell, the same average character width.
int PrintEngine::createReportFont(const FontDesc& desc, double scale, bool columns) {
    const FontRequest r = FontRequestOf(desc, scale);
    const int font = surface_->createFont(r);
    if (!columns || !fixedColumns_) return font;
    // The font has to be selected on the surface to be measured. This goes past select, so
    // current_ and metrics_ do not change; prinit selects its base font afterwards.
    surface_->selectFont(font);
    FontMetrics m;
    if (!surface_->metrics(m) || m.avgCharWidth <= 0 || m.height <= 0) return font;
    // Fixed pitch already when a narrow and a wide letter take the same room.
    if (surface_->textWidth("iiiiiiiiii") == surface_->textWidth("MMMMMMMMMM")) return font;
    FontRequest mono = r;
    mono.face = MonospacedFaceFor(r);
    mono.pitchAndFamily = kPitchFixed | kFamilyModern;
    // The measured cell height is used instead of the requested one, which may be negative and
    // then means the character height alone.
    mono.height = m.height;
    mono.width = m.avgCharWidth;
    return surface_->createFont(mono);
}

bool PrintEngine::prinit(std::string_view title, const UtskrInst& settings) {
    settings_ = settings;
    title_ = Text(title.substr(0, 32));
    page_ = 1;
    used_ = 0;
    x_ = y_ = 0;
    const int16_t k = settings_.printer().kolumner();
    // At least one column, since both the font scale and colWidth divide by it. Three columns give
    // fonts a third of their set size.
    columns_ = k < 1 ? 1 : k;
    const double scale = 1.0 / columns_;
    col_ = 1;
    docName_ = ("TALLUX:" + title_).substr(0, 32);
    savefontc_ = 0;
    posCount_ = 0;
    aborted_ = false;
    dialog_ = false;
    current_ = 0;
    metrics_ = small_ = {};
    const PrinterBlock pb = settings_.printer();
    preview_ = pb.forhandstitt();
    deviceText_ = (pb.driver() + "," + pb.device() + "," + pb.utenhet()).substr(0, 160);

    if (bound_ && boundAborted_) {
        // Cancelled earlier in the same document: nothing more is printed.
        partName_.clear();
        // Registered although nothing is open, because prexit follows a failed prinit too and
        // takes the handler away again.
        handler_ = true;
        TerminationHandlers::instance().add(kTerminationName, [this] { prexit(true); });
        return false;
    }
    // A held surface means a bound document is under way: its job, window and fonts are carried
    // on, so no surface is opened and no job started.
    const bool reused = held_ != nullptr;
    if (reused) {
        surface_ = std::move(held_);
        dialog_ = heldDialog_;
    } else {
        if (!partName_.empty()) host_.nextPartName(partName_);
        surface_ = host_.openSurface(settings_, preview_, docName_);
    }
    partName_.clear();
    if (!surface_) {
        if (!host_.openTold()) ShowAnsiMessage(ui_, 200, "Kan ej skapa device context");
    } else {
        host_.enableParent(false);
        if (!preview_ && !reused) {
            dialog_ = host_.dialogOpen();
            if (dialog_) host_.dialogText(kDeviceText, deviceText_);
            report(startDoc(), "startdoc init");
        }
        const int w = surface_->width(), h = surface_->height();
        // Page area and margins are shares of the surface: 2000 x 3000 gives an area of 1800 x
        // 2700 with its origin at 150, 150.
        pageWidth_ = rounded(w * 0.9);
        pageHeight_ = rounded(h * 0.9);
        left_ = rounded(w * 0.075);
        top_ = rounded(h * 0.05);
        setOrigin();
        if (reused) {
            fonts_ = heldFonts_;  // the same settings, the same fonts
        } else {
            PrinterBlock p = settings_.printer();
            // The order B, N, S is the one fontFor relies on. Only N and S may be exchanged for a
            // monospaced twin.
            fonts_ = {createReportFont(p.storFont(), scale, false), createReportFont(p.mellanFont(), scale, true),
                      createReportFont(p.litenFont(), scale, true)};
        }
    }
    handler_ = true;
    TerminationHandlers::instance().add(kTerminationName, [this] { prexit(true); });
    if (surface_) {
        if (dialog_) host_.dialogText(kDocName, docName_);
        // The base font, at depth 1 for the whole report; prnewpage pops it when called without
        // continues.
        prfont('N');
        prgoto(0, 0);
        prfont('S');
        // Font 'S' is selected just to take its metrics: the footer room in prlines and prfits and
        // the lower limit for pictures are based on small_.
        small_ = metrics_;
        picBottom_ = pageHeight_ - 3 * small_.lineHeight();
        picFree_ = colWidth();
        picRowHeight_ = 0;
        prfontpop();
    }
    return surface_ != nullptr;
}

void PrintEngine::prexit(bool withoutFooter) {
    if (handler_) {
        handler_ = false;
        TerminationHandlers::instance().remove(kTerminationName);
    }
    if (surface_) prnewpage(!withoutFooter, false, "");
    // Pushes and pops should balance out here, the base font included; any other depth is told to
    // the user and then reset.
    if (savefontc_ != 0) ShowAnsiMessage(ui_, 200, IntRight(savefontc_, 3) + " savefontc<>0 prexit");
    savefontc_ = 0;
    heldFonts_ = fonts_;
    fonts_ = {};
    current_ = 0;
    if (bound_ && aborted_) boundAborted_ = true;
    // Tested after prnewpage, whose printer calls can themselves discover a Cancel. A cancelled
    // document is not held but released below.
    if (bound_ && surface_ && !aborted_) {
        // The document goes on with the next report.
        host_.enableParent(true);
        heldDialog_ = dialog_;
        dialog_ = false;
        held_ = std::move(surface_);
        return;
    }
    if (!aborted_) {
        host_.enableParent(true);
        if (dialog_) host_.dialogClose();
    }
    dialog_ = false;
    if (surface_) host_.releaseSurface(std::move(surface_), preview_);
}

void PrintEngine::bindReports() {
    bound_ = true;
    boundAborted_ = false;
    heldDialog_ = false;
}

void PrintEngine::unbindReports() {
    bound_ = false;
    boundAborted_ = false;
    // Nothing is held when no report got a surface or when the document was cancelled, and then
    // there is no job to end.
    if (!held_) return;
    // Put back in surface_ because call works on that one. It may also find a late Cancel, which
    // is why aborted_ is tested afterwards.
    surface_ = std::move(held_);
    dialog_ = heldDialog_;
    heldDialog_ = false;
    report(call(&Surface::endDoc), "enddoc");
    if (!aborted_) {
        host_.enableParent(true);
        if (dialog_) host_.dialogClose();
    }
    dialog_ = false;
    host_.releaseSurface(std::move(surface_), preview_);
}

// ------------------------------------------------------------ closing pictures

bool PrintEngine::prplacepicture(int across, const Bitmap& bitmap) {
    if (!surface_ || bitmap.empty()) return false;
    const int s = std::clamp(across, 1, 20);
    const int cw = colWidth();
    const int target = (cw - 2 * s) / s;
    if (target <= 0) return false;
    const double factor = static_cast<double>(target) / bitmap.width;
    const int w = static_cast<int>(bitmap.width * factor);
    const int h = static_cast<int>(bitmap.height * factor);
    for (int c = col_; c <= columns_; ++c) {
        // Saved because the placing below is a trial: when the picture would cover the text, the
        // row is put back as it was before the next column is tried.
        const int free = picFree_, rowHeight = picRowHeight_, bottom = picBottom_;
        if (picFree_ - w - 2 >= 0) {
            picFree_ -= w + 2;
        } else {
            if (picRowHeight_ == 0) picRowHeight_ = h;
            picBottom_ -= picRowHeight_ + 2;
            picRowHeight_ = 0;
            picFree_ = cw - 2 - w;
        }
        picRowHeight_ = std::max(picRowHeight_, h);
        const int x = picFree_ + cw * (c - 1);
        const int y = picBottom_ - h - 2;
        if (y >= y_) {
            surface_->rectangle(x - 1, y - 1, x + w + 1, y + h + 1);
            surface_->picture(x, y, w, h, bitmap);
            return true;
        }
        picFree_ = free;
        picRowHeight_ = rowHeight;
        picBottom_ = bottom;
    }
    return false;
}

// The user's own picture is placed first and so gets the corner at the lower right. A picture that
// finds no place is left out and the next one is still tried.
void PrintEngine::prpictures() {
    if (!surface_) return;
    picFree_ = colWidth();
    picRowHeight_ = 0;
    if (!aborted_ && settings_.bildAktiv() && pictures_.file) {
        const Bitmap own = pictures_.file(settings_.bildfil());
        prplacepicture(settings_.bildSkala(), own);
    }
    for (const ReportPicture& p : ReportPictures()) {
        if (praborted()) break;
        if (p.index >= 21) continue;
        // Entries with an index below 1 have no setting to ask and go on to the name test.
        if (p.index >= 1 && !settings_.avslutningsbild(p.index)) continue;
        if (!p.name[0] || !pictures_.resource) continue;
        const Bitmap b = pictures_.resource(p.name);
        if (b.empty()) continue;
        prstatus(5, p.name);
        prplacepicture(p.across, b);
    }
}

}  // namespace tallux
