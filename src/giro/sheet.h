// The sheet printer: labels, giro forms and pictures printed item by item
// into the cells of label sheets. A sheet is the grid of a label setup
// (margins, cell size, pitch, cells across and down), measured in tenths of
// a millimetre from the printable area's top-left corner. The sheets go
// through the print engine: its fonts 'B', 'N' and 'S' are the label
// setup's, its progress window shows the sheet number and the labels
// printed, and every eighth sheet starts a new print job.
//
// A job: StartSheet, any number of PrintItem (or PrintLabel), EndSheet.
// EndSheet follows every StartSheet, also one that failed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "giro/etikettinst.h"
#include "print/engine.h"
#include "print/utskrinst.h"
#include "store/ansi.h"

namespace tallux {

class Ui;

// A label: eight lines of at most 30 characters (ANSI). A label whose first
// line holds "BITMAP" in any case is a picture label; its second line names
// the picture.
using Label = std::array<Text, 8>;
inline constexpr std::size_t kLabelLineWidth = 30;

// A rectangle of the sheet in tenths of a millimetre, x rightwards and y
// downwards from the printable area's top-left corner.
struct SheetRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SheetRect&) const = default;
};

// The cell of row r and column c (both from 1): the label centred in its
// pitch cell.
SheetRect LabelCell(const EtikettInst& setup, int row, int column);

// Tenths of a millimetre in the engine's device units (300 per inch), and back.
int SheetToDevice(int tenthsMm);
int DeviceToSheet(int deviceUnits);

class SheetPrinter {
public:
    using Draw = std::function<void(const SheetRect& cell)>;

    // The label setup in use is the one given to StartSheet; the pictures
    // come from the source (the program's resources and picture files).
    SheetPrinter(PrintEngine& pr, Ui& ui, PictureSource pictures);

    // Starts a sheet job under the title with the label setup (its copy is
    // restored by EndSheet) and, for the closing pictures, the Avslutningsbild
    // flags of the print setting in use. Asks "Antal kopior:" when the
    // setup's KopiorAvVarje is 0 or less. False when the printer cannot be
    // opened.
    bool StartSheet(std::string_view title, EtikettInst& setup, const UtskrInst& printSetting);
    // Advances to the next cell, once per copy, starting a new sheet where
    // the grid or the page ends, and draws the item there.
    void PrintItem(const Draw& draw);
    // Closing pictures when the setup's Bilder is set, the end of the job,
    // the setup restored (KopiorAvVarje at least 1, AntalIBredd at most 8).
    void EndSheet();

    // The label drawing: a picture label, or the label's lines centred in
    // the cell in the largest font in which they fit.
    void DrawLabel(const Label& label, const SheetRect& cell);
    void PrintLabel(const Label& label) {
        PrintItem([this, &label](const SheetRect& cell) { DrawLabel(label, cell); });
    }

    // A text block (lines split only at its own line breaks) in a box: the
    // largest font in which it fits, centred, or against the right edge;
    // when not even the small font fits, from the box's top-left corner.
    void FitText(std::string_view text, const SheetRect& box, bool rightAligned);

    // The named picture stretched over the cell (resource or bitmap file).
    void PrintPicture(const SheetRect& cell, std::string_view name);

    // The cells of the current sheet still empty.
    int FreeCells() const;
    // Fills the rest of the current sheet with the enabled pictures of the
    // label-sheet picture table; no new sheet is started for them.
    void ClosingPictures();

    PrintEngine& engine() { return pr_; }
    bool open() const { return open_; }
    int sheet() const { return sheet_; }
    int row() const { return row_; }
    int column() const { return column_; }
    int copies() const { return copies_; }
    int labelsPrinted() const { return printed_; }
    // Of them the labels of text (the pictures left out).
    int textLabelsPrinted() const { return textLabels_; }

private:
    // Text measured and drawn in device units.
    struct Block {
        std::vector<Text> lines;
        int width = 0, height = 0;
    };
    Block measure(std::string_view text, int wrapWidth);
    void draw(const Block& b, int x, int y);
    void setupSurface();
    bool fits(const SheetRect& cell) const;

    PrintEngine& pr_;
    Ui& ui_;
    PictureSource pictures_;
    EtikettInst* setup_ = nullptr;
    EtikettInst saved_;
    UtskrInst printSetting_;
    bool open_ = false;
    int copies_ = 1, sheet_ = 1, row_ = 1, column_ = 0, printed_ = 0, textLabels_ = 0;
    bool lastFit_ = true;
};

}  // namespace tallux
