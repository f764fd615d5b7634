// The line-oriented report engine every printed report is written through:
// page geometry and margins, the three report fonts, the line position,
// breaks to the next column or page with the footer and the continuation
// heading, print jobs of 25 pages, closing pictures, the progress window
// "Utskrift" with its Cancel button and the printer error messages.
//
// A report: prinit, then prstatus, the heading in font 'B', and for each
// item prlines before its lines, prtab/prtext/prline to write them and
// praborted to stop; then prpictures and prexit. prexit follows every
// prinit, also one that failed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "print/bitmap.h"
#include "print/surface.h"
#include "print/utskrinst.h"
#include "store/ansi.h"

namespace tallux {

class Ui;

// Where the engine gets its surfaces and shows its progress window.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    // The printer named by the settings (with their driver settings), or the
    // preview's surface; nullptr when none can be opened.
    virtual std::unique_ptr<Surface> openSurface(const UtskrInst& settings, bool preview,
                                                 std::string_view docName) = 0;
    // The report is done with the surface: a printer's is closed, the
    // preview's pages are shown.
    virtual void releaseSurface(std::unique_ptr<Surface> surface, bool preview) = 0;
    // The window the report was started from, disabled while it prints.
    virtual void enableParent(bool /*on*/) {}
    // The progress window "Utskrift" (controls 500..508 and Cancel).
    virtual bool dialogOpen() { return false; }
    virtual void dialogText(int /*control*/, std::string_view /*ansi*/) {}
    // Dispatches waiting window events; true once Cancel was pressed (the
    // window is then gone).
    virtual bool dialogCancelled() { return false; }
    virtual void dialogClose() {}
    // True when the last openSurface that gave nothing has already told the
    // user why (a queue that takes no jobs) or the user chose not to print
    // (the save dialog of the PDF printer was cancelled).
    virtual bool openTold() { return false; }
    // The name of the report about to open, when its command writes several
    // documents (Anmälningsbrev: date and name of the competition).
    virtual void nextPartName(std::string_view /*ansi*/) {}
};

// Where closing pictures come from: the program's picture resources by
// name and picture files by path; an empty bitmap when there is none.
struct PictureSource {
    std::function<Bitmap(std::string_view name)> resource;
    std::function<Bitmap(std::string_view path)> file;
};

class PrintEngine {
public:
    static constexpr int kStackDepth = 11;
    static constexpr int kPagesPerJob = 25;
    // Controls of the progress window.
    static constexpr int kDeviceText = 500, kPageText = 501, kDocName = 502, kProgressText = 503,
                         kStatusLine1 = 504;

    PrintEngine(Ui& ui, PrintHost& host, PictureSource pictures = {});
    ~PrintEngine();
    PrintEngine(const PrintEngine&) = delete;
    PrintEngine& operator=(const PrintEngine&) = delete;

    // Whether the report fonts 'N' and 'S' of a setting whose face is
    // proportional are drawn in a monospaced twin of the same character cell
    // and the same average character width, so that what prtab places at a
    // character position stands in one column down the page (on by default;
    // the sheet printer, which measures its texts, turns it off).
    void setFixedPitchColumns(bool on) { fixedColumns_ = on; }
    // The face of that twin: a sans-serif face gets a sans-serif monospace,
    // the others a serif one.
    static Text MonospacedFaceFor(const FontRequest& request);

    // The footer text of every page (Fottext of the print setting in use).
    void setFootText(std::string_view ansi) { footText_ = Text(ansi.substr(0, 64)); }

    bool prinit(std::string_view title, const UtskrInst& settings);
    void prexit(bool withoutFooter);

    void prfont(char kind);
    void prfontsame();
    void prfontpop();

    void prlines(std::string_view title, double n);
    bool prfits(bool breakIfFull, double n);
    void prtext(std::string_view s);
    void prline(std::string_view s);
    void prtab(int c);
    void prgoto(int c, int l);
    void prmovex(int x);
    void prmovexy(int x, int y);
    void prrule();
    void prmark();
    void prunderline();
    void prpushpos();
    void prpoppos();
    int prgetx() const { return x_; }
    int prgety() const { return y_; }
    int prtextwidth(std::string_view s);
    int prcolchars() const;
    int prcolwidth() const { return colWidth(); }
    void prpictures();
    bool praborted();
    void prprogress(int32_t i, int32_t n);
    void prstatus(int k, std::string_view text);
    Surface* prdc() { return surface_.get(); }
    // The sheet printer's page eject: the page is ejected and, when newJob
    // is not empty, the print job is ended and the next one started under
    // that name. The font stack and the origin are the caller's.
    void prnewsheet(std::string_view newJob);

    // Several reports as one document (the full entry report: a report for
    // each member): while bound, prexit ends the report's last page but keeps
    // the print job, the surface and the progress window, and the next
    // prinit goes on with them on a new page; unbind ends the job, and the
    // preview then shows every page at once. After a Cancel the reports that
    // follow open nothing.
    void bindReports();
    void unbindReports();
    bool bound() const { return bound_; }
    class Binder {
    public:
        explicit Binder(PrintEngine& pr) : pr_(pr) { pr_.bindReports(); }
        ~Binder() { pr_.unbindReports(); }
        Binder(const Binder&) = delete;
        Binder& operator=(const Binder&) = delete;

    private:
        PrintEngine& pr_;
    };
    // The name of the next report's document when a command writes several
    // (an entry letter for each competition); the host may name its file
    // after it. It holds for one prinit.
    void setPartName(std::string_view ansi) { partName_ = Text(ansi); }

    // Places one picture of w x h pixels so that `across` of them fill a
    // column; false when it finds no place below the current text line.
    bool prplacepicture(int across, const Bitmap& bitmap);

    // State, for the reports and the tests.
    bool open() const { return surface_ != nullptr; }
    bool preview() const { return preview_; }
    // The user the print tells what went wrong.
    Ui& ui() { return ui_; }
    int pageWidth() const { return pageWidth_; }
    int pageHeight() const { return pageHeight_; }
    int leftMargin() const { return left_; }
    int topMargin() const { return top_; }
    int columns() const { return columns_; }
    int column() const { return col_; }
    int page() const { return page_; }
    double usedHeight() const { return used_; }
    int fontDepth() const { return savefontc_; }
    char fontKind() const;
    const FontMetrics& fontMetrics() const { return metrics_; }
    const Text& title() const { return title_; }
    const Text& docName() const { return docName_; }
    const Text& deviceText() const { return deviceText_; }

private:
    struct FontEntry {
        char kind = 'N';
        int previous = 0;  // the font selected before the push
    };
    int colWidth() const { return pageWidth_ / columns_; }
    int colLeft() const { return colWidth() * (col_ - 1); }
    int fontFor(char kind) const;
    void select(int font);
    void prnextcol(std::string_view title);
    void prnewpage(bool drawFooter, bool continues, std::string_view title);
    void setOrigin();
    int createReportFont(const FontDesc& desc, double scale, bool columns);
    // A printer call's outcome told to the user under its step name.
    void report(PrintError e, std::string_view step);
    PrintError call(PrintError (Surface::*fn)());
    PrintError startDoc();
    void pump();
    void cancelled();

    Ui& ui_;
    PrintHost& host_;
    PictureSource pictures_;
    Text footText_;

    std::unique_ptr<Surface> surface_;
    std::unique_ptr<Surface> held_;  // a bound document between its reports
    bool bound_ = false, heldDialog_ = false, boundAborted_ = false;
    bool fixedColumns_ = true;
    Text partName_;
    UtskrInst settings_;
    bool preview_ = false;
    bool dialog_ = false;
    bool handler_ = false;
    bool aborted_ = false;
    Text title_, docName_, deviceText_;

    int pageWidth_ = 1000, pageHeight_ = 1414, left_ = 0, top_ = 0;
    int columns_ = 1, col_ = 1;
    int x_ = 0, y_ = 0;
    double used_ = 0;
    int page_ = 1;

    std::array<int, 3> fonts_{};  // 'B', 'N', 'S'
    std::array<int, 3> heldFonts_{};
    int current_ = 0;
    FontMetrics metrics_{};
    FontMetrics small_{};
    std::array<FontEntry, kStackDepth + 1> fontStack_{};
    int savefontc_ = 0;
    struct Pos {
        int x = 0, y = 0;
    };
    std::array<Pos, kStackDepth> posStack_{};
    int posCount_ = 0;
    Pos mark_{};
    int picFree_ = 0, picRowHeight_ = 0, picBottom_ = 0;
};

}  // namespace tallux
