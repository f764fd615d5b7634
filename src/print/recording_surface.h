// A surface that draws nothing and remembers everything, with fixed font
// metrics, so that the engine's page breaks, footers, headings, columns and
// positions can be checked exactly. A font of height h (the default 40)
// measures: height h, external leading h / 10, ascent 4h / 5, descent the
// rest, every character h / 2 wide (or the width asked for).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/surface.h"

namespace tallux {

class RecordingSurface final : public Surface {
public:
    struct Op {
        enum Kind { Text, Line, Rect, Picture } kind;
        int job = 0;   // 1 for the first print job
        int page = 0;  // 0 for the first page, counted over all jobs
        int x = 0, y = 0, x2 = 0, y2 = 0;  // origin included
        std::string text;                  // ANSI
        int fontHeight = 0;                // of the selected font
    };

    RecordingSurface(int width = 2480, int height = 3508) : width_(width), height_(height) {}

    static FontMetrics MetricsFor(const FontRequest& r);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setOrigin(int x, int y) override { ox_ = x; oy_ = y; }
    int createFont(const FontRequest& request) override;
    void selectFont(int font) override { font_ = font; }
    bool metrics(FontMetrics& out) override;
    int textWidth(std::string_view ansi) override;
    void text(int x, int y, std::string_view ansi) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void picture(int x, int y, int w, int h, const Bitmap& bitmap) override;
    PrintError startDoc(std::string_view name) override;
    PrintError newFrame() override;
    PrintError endDoc() override;
    void abortDoc() override;

    // A printer call's outcome: given the call's name ("startdoc",
    // "newframe", "enddoc") and how many of it came before, the error to
    // answer with (None by default).
    std::function<PrintError(std::string_view call, int before)> fail;
    // Font metrics that cannot be read.
    bool metricsFail = false;

    std::vector<Op> ops;
    std::vector<std::string> calls;  // "startdoc NAME", "newframe", "enddoc", "abort"
    std::vector<FontRequest> fonts;
    int pages() const { return page_; }
    // The texts drawn on a page, top to bottom and left to right, joined
    // into lines of the same y.
    std::vector<std::string> pageLines(int page) const;
    std::vector<const Op*> pageOps(int page, Op::Kind kind) const;

private:
    PrintError outcome(std::string_view call);
    int width_, height_;
    int ox_ = 0, oy_ = 0;
    int font_ = 0;
    int job_ = 0;
    int page_ = 0;
    std::vector<std::pair<std::string, int>> counts_;
};

}  // namespace tallux
