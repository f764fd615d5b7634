/*
 * Places items one after another in the cells of label sheets and draws texts and pictures in
 * them. StartSheet keeps a pointer to the caller's setup and a copy of it, and opens the job;
 * PrintItem then moves the shared position (sheet_, row_, column_) forward and hands the cell to a
 * drawing callback. The callback, such as DrawLabel, converts the cell to device units and tries
 * the fonts from 'B' down to 'S'. EndSheet closes the job and writes the copy back, so the setup
 * object must live until then.
 */
#include "giro/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "print/pictures.h"
#include "print/print_picture.h"
#include "print/surface.h"
#include "store/text.h"
#include "ui/messages.h"
#include "ui/ui.h"

namespace tallux {

namespace {

int rounded(double v) { return static_cast<int>(std::lround(v)); }

constexpr double kDevicePerTenth = 300.0 / 254.0;
constexpr int kMaxAcross = 8;
// Eight lines of 30 characters, each with CR LF, make 8 * 32 = 256, so a full label just fits.
constexpr std::size_t kLabelTextMax = 256;

// Splits a text at its own line breaks (CR LF, or a lone CR or LF).
std::vector<Text> splitLines(std::string_view text) {
    std::vector<Text> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

}  // namespace

SheetRect LabelCell(const EtikettInst& s, int row, int column) {
    // Half the difference between pitch and label goes on each side. With margin 50, pitch 700 and
    // width 660 the gap is 20, so column 2 runs from 50 + 700 + 20 = 770 to 50 + 1400 - 20 = 1430.
    const double gapX = (s.delningXLed() - s.bredd()) / 2.0, gapY = (s.delningYLed() - s.hojd()) / 2.0;
    SheetRect r;
    r.left = rounded(s.vanstermarginal() + (column - 1) * static_cast<double>(s.delningXLed()) + gapX);
    r.right = rounded(s.vanstermarginal() + column * static_cast<double>(s.delningXLed()) - gapX);
    r.top = rounded(s.toppmarginal() + (row - 1) * static_cast<double>(s.delningYLed()) + gapY);
    r.bottom = rounded(s.toppmarginal() + row * static_cast<double>(s.delningYLed()) - gapY);
    return r;
}

int SheetToDevice(int tenthsMm) { return rounded(tenthsMm * kDevicePerTenth); }
int DeviceToSheet(int deviceUnits) { return rounded(deviceUnits / kDevicePerTenth); }

SheetPrinter::SheetPrinter(PrintEngine& pr, Ui& ui, PictureSource pictures)
    : pr_(pr), ui_(ui), pictures_(std::move(pictures)) {}

void SheetPrinter::setupSurface() {
    if (Surface* s = pr_.prdc()) s->setOrigin(0, 0);
}

bool SheetPrinter::StartSheet(std::string_view title, EtikettInst& setup, const UtskrInst& printSetting) {
    setup_ = &setup;
    saved_ = setup;
    printSetting_ = printSetting;
    copies_ = setup.kopiorAvVarje();
    if (copies_ <= 0) {
        const auto answer = ui_.askNumber("Antal kopior:", 1);
        copies_ = answer && *answer > 0 ? std::min<int32_t>(*answer, 999) : 1;
    }
    sheet_ = 1;
    row_ = 1;
    // PrintItem steps before it draws, so column 0 puts the first item in column 1.
    column_ = 0;
    printed_ = 0;
    textLabels_ = 0;
    lastFit_ = true;
    // The printer and fonts are the label setup's; the rest of the block
    // (the closing pictures) is the print setting's.
    UtskrInst u = printSetting;
    std::memcpy(u.bytes().data(), setup.bytes().data() + EtikettInst::kPrinter, PrinterBlock::kSize);
    u.printer().setKolumner(1);
    // The labels measure their texts; their faces stay as they are set.
    pr_.setFixedPitchColumns(false);
    open_ = pr_.prinit(title.substr(0, 31), u);
    pr_.setFixedPitchColumns(true);
    if (open_) setupSurface();
    return open_;
}

bool SheetPrinter::fits(const SheetRect& cell) const {
    const Surface* s = const_cast<PrintEngine&>(pr_).prdc();
    if (!s) return false;
    return cell.top <= DeviceToSheet(s->height()) && cell.left <= DeviceToSheet(s->width());
}

void SheetPrinter::PrintItem(const Draw& draw) {
    if (!setup_ || !open_) return;
    // The capped count goes back into the setup so that FreeCells reckons with the same columns;
    // EndSheet undoes it.
    const int columns = std::min<int>(setup_->antalIBredd(), kMaxAcross);
    setup_->setAntalIBredd(static_cast<int16_t>(columns));
    const int rows = setup_->antalIHojdled();
    for (int k = 0; k < copies_; ++k) {
        if (pr_.praborted()) break;
        SheetRect cell;
        for (;;) {
            // With 3 columns and 8 rows, the step after row 8, column 3 gives column 4, hence
            // column 1 of row 9, hence row 1 of a new sheet. When the cell just tried lay off the
            // page, lastFit_ is false and both tests pass at once, so the loop goes straight to a
            // new sheet.
            ++column_;
            bool fresh = false;
            if (column_ > columns || !lastFit_) {
                column_ = 1;
                ++row_;
            }
            if (row_ > rows || !lastFit_) {
                ++sheet_;
                const Text status = "Ark nr:" + IntRight(sheet_, 3);
                pr_.prstatus(2, status);
                pr_.prfontpop();
                // sheet_ is already raised here, so sheets 2, 10, 18 and so on pass the status
                // text and the others an empty one.
                pr_.prnewsheet((sheet_ - 1) % 8 == 1 ? std::string_view(status) : std::string_view());
                setupSurface();
                pr_.prfont('N');
                row_ = 1;
                fresh = true;
            }
            cell = LabelCell(*setup_, row_, column_);
            lastFit_ = fits(cell);
            // A cell that does not fit even on a fresh sheet never will:
            // it is printed where it is rather than sheets ejected forever.
            if (lastFit_ || pr_.praborted() || (fresh && row_ == 1 && column_ == 1)) break;
        }
        // A cell accepted although it does not fit must not force another new sheet for the next
        // item.
        lastFit_ = true;
        if (pr_.praborted()) break;
        draw(cell);
    }
}

void SheetPrinter::EndSheet() {
    // The pictures come before the setup is restored, as they still need the capped column count,
    // and before prexit ends the job.
    if (open_ && setup_ && setup_->bilder()) ClosingPictures();
    pr_.prexit(true);
    open_ = false;
    if (!setup_) return;
    *setup_ = saved_;
    if (setup_->kopiorAvVarje() <= 0) setup_->setKopiorAvVarje(1);
    if (setup_->antalIBredd() > kMaxAcross) setup_->setAntalIBredd(kMaxAcross);
}

// Measures in the font now set, so callers choose the font first and draw the block before popping
// it.
SheetPrinter::Block SheetPrinter::measure(std::string_view text, int wrapWidth) {
    Block b;
    Surface* s = pr_.prdc();
    if (!s) return b;
    for (const Text& line : splitLines(text)) {
        if (wrapWidth <= 0) {
            b.lines.push_back(line);
            continue;
        }
        // Word wrap at blanks; a word longer than the width stays whole.
        Text current;
        std::size_t i = 0;
        bool any = false;
        // The test includes the line's end, so an empty line passes once with an empty word and
        // keeps its place in the block's height.
        while (i <= line.size()) {
            std::size_t j = line.find(' ', i);
            if (j == Text::npos) j = line.size();
            const Text word = line.substr(i, j - i);
            const Text tried = current.empty() && !any ? word : current + " " + word;
            if (any && s->textWidth(tried) > wrapWidth) {
                b.lines.push_back(current);
                current = word;
            } else {
                current = tried;
            }
            any = true;
            i = j + 1;
        }
        b.lines.push_back(current);
    }
    const int lineHeight = pr_.fontMetrics().height;
    for (const Text& l : b.lines) b.width = std::max(b.width, s->textWidth(l));
    b.height = lineHeight * static_cast<int>(b.lines.size());
    return b;
}

void SheetPrinter::draw(const Block& b, int x, int y) {
    Surface* s = pr_.prdc();
    if (!s) return;
    const int lineHeight = pr_.fontMetrics().height;
    for (std::size_t i = 0; i < b.lines.size(); ++i)
        if (!b.lines[i].empty()) s->text(x, y + lineHeight * static_cast<int>(i), b.lines[i]);
}

void SheetPrinter::DrawLabel(const Label& label, const SheetRect& cell) {
    pr_.prstatus(1, label[0]);
    if (UpperText(label[0]).find("BITMAP") != Text::npos) {
        PrintPicture(cell, label[1]);
        ++printed_;
        return;
    }
    Text text;
    for (const Text& line : label)
        if (!line.empty()) text += line.substr(0, kLabelLineWidth) + "\r\n";
    // A blank label is not counted, but the cell PrintItem gave it stays used.
    if (text.empty()) return;
    text = text.substr(0, kLabelTextMax);
    ++printed_;
    ++textLabels_;
    pr_.prstatus(3, "Antal :" + IntRight(printed_, 3));
    // A break left at the end would give measure an extra empty line and push the text to a
    // smaller font or off centre.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);

    const int left = SheetToDevice(cell.left), top = SheetToDevice(cell.top);
    const int width = SheetToDevice(cell.right) - left, height = SheetToDevice(cell.bottom) - top;
    // Only the height decides, as measure has wrapped the text to the width. In a cell 300 high,
    // three lines of 120 need 360 and fail in 'B'; lines of 90 need 270 in 'N' and start 15 below
    // the top.
    for (char kind : {'B', 'N', 'S'}) {
        pr_.prfont(kind);
        const Block b = measure(text, width);
        if (b.height <= height) {
            draw(b, left + rounded((width - b.width) / 2.0), top + rounded((height - b.height) / 2.0));
            pr_.prfontpop();
            return;
        }
        pr_.prfontpop();
    }
    // Not centred: the negative margin would push the first lines above the cell.
    pr_.prfont('S');
    draw(measure(text, width), left, top);
    pr_.prfontpop();
}

void SheetPrinter::FitText(std::string_view text, const SheetRect& box, bool rightAligned) {
    // A text's final line break ends its last line; it starts no empty one
    // that would make the text need a smaller font.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
        text.remove_suffix(2);
    else if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (text.empty()) return;
    const int left = SheetToDevice(box.left), top = SheetToDevice(box.top);
    const int width = SheetToDevice(box.right) - left, height = SheetToDevice(box.bottom) - top;
    for (char kind : {'B', 'N', 'S'}) {
        pr_.prfont(kind);
        const Block b = measure(text, 0);
        if (b.width <= width && b.height <= height) {
            const int y = top + rounded((height - b.height) / 2.0);
            if (rightAligned) {
                // Each line against the right edge.
                Surface* s = pr_.prdc();
                const int lineHeight = pr_.fontMetrics().height;
                for (std::size_t i = 0; i < b.lines.size(); ++i)
                    if (!b.lines[i].empty())
                        s->text(left + width - s->textWidth(b.lines[i]), y + lineHeight * static_cast<int>(i),
                                b.lines[i]);
            } else {
                draw(b, left + rounded((width - b.width) / 2.0), y);
            }
            pr_.prfontpop();
            return;
        }
        pr_.prfontpop();
    }
    pr_.prfont('S');
    draw(measure(text, 0), left, top);
    pr_.prfontpop();
}

void SheetPrinter::PrintPicture(const SheetRect& cell, std::string_view name) {
    Surface* s = pr_.prdc();
    if (!s) return;
    ::tallux::PrintPicture(*s, SheetToDevice(cell.left), SheetToDevice(cell.top), SheetToDevice(cell.right),
                           SheetToDevice(cell.bottom), name, pictures_, ui_);
}

int SheetPrinter::FreeCells() const {
    if (!setup_) return 0;
    const int across = setup_->antalIBredd();
    // In a grid 3 across and 8 down, standing at row 2, column 1, it is 24 - (3 + 1) = 20.
    return across * setup_->antalIHojdled() - ((row_ - 1) * across + column_);
}

void SheetPrinter::ClosingPictures() {
    copies_ = 1;
    for (int i = 0; i < kLabelSheetPictures; ++i) {
        if (FreeCells() <= 0) break;
        if (pr_.praborted()) continue;
        if (i >= 1 && !printSetting_.avslutningsbild(i)) continue;
        const std::string_view name = LabelSheetPicture(i);
        if (name.empty()) continue;
        Label l;
        l[0] = "BITMAP";
        l[1] = Text(name);
        // Goes the way of a picture label, so it adds to printed_ but not to textLabels_.
        PrintLabel(l);
    }
}

}  // namespace tallux
