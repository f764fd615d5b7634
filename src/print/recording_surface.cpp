/*
 * Stands in for a real output device by recording what is drawn instead of drawing it. Drawing
 * calls append an entry to ops, stamped with the current job and page and shifted by the origin,
 * while the document calls are logged in calls and can be made to fail through outcome. Text
 * measures are computed from the font request alone, so layouts come out the same on every system.
 * pageLines and pageOps read the record back by page.
 */
#include "print/recording_surface.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace tallux {

// Height 0 stands for 40, which gives leading 4, ascent 32, descent 8 and width 20. Descent is
// what ascent leaves over, so the two add up to the height despite rounding: 33 splits into 26 and
// 7.
FontMetrics RecordingSurface::MetricsFor(const FontRequest& r) {
    const int h = r.height == 0 ? 40 : std::abs(r.height);
    FontMetrics m;
    m.height = h;
    m.externalLeading = h / 10;
    m.ascent = h * 4 / 5;
    m.descent = h - m.ascent;
    m.avgCharWidth = r.width > 0 ? r.width : h / 2;
    return m;
}

int RecordingSurface::createFont(const FontRequest& request) {
    fonts.push_back(request);
    // Font numbers start at 1, one above the index in fonts, so metrics can reject 0 and subtracts
    // 1 on lookup.
    return static_cast<int>(fonts.size());
}

bool RecordingSurface::metrics(FontMetrics& out) {
    if (metricsFail || font_ < 1 || font_ > static_cast<int>(fonts.size())) return false;
    out = MetricsFor(fonts[static_cast<std::size_t>(font_ - 1)]);
    return true;
}

int RecordingSurface::textWidth(std::string_view ansi) {
    FontMetrics m;
    if (!metrics(m)) return 0;
    return static_cast<int>(ansi.size()) * m.avgCharWidth;
}

void RecordingSurface::text(int x, int y, std::string_view ansi) {
    FontMetrics m;
    // The result is ignored, so text is recorded even when the metrics fail.
    metrics(m);
    ops.push_back({Op::Text, job_, page_, ox_ + x, oy_ + y, 0, 0, std::string(ansi), m.height});
}

void RecordingSurface::line(int x1, int y1, int x2, int y2) {
    ops.push_back({Op::Line, job_, page_, ox_ + x1, oy_ + y1, ox_ + x2, oy_ + y2, {}, 0});
}

void RecordingSurface::rectangle(int left, int top, int right, int bottom) {
    ops.push_back({Op::Rect, job_, page_, ox_ + left, oy_ + top, ox_ + right, oy_ + bottom, {}, 0});
}

void RecordingSurface::picture(int x, int y, int w, int h, const Bitmap&) {
    // The size is turned into a far corner, as for rectangles: x 10 and width 30 are stored as 10
    // and 40 when the origin is 0. The bitmap itself is not kept.
    ops.push_back({Op::Picture, job_, page_, ox_ + x, oy_ + y, ox_ + x + w, oy_ + y + h, {}, 0});
}

PrintError RecordingSurface::outcome(std::string_view call) {
    auto it = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == call; });
    if (it == counts_.end()) it = counts_.insert(counts_.end(), {std::string(call), 0});
    // fail receives the number of earlier calls of the same name, so 0 means the first; to fail
    // the third "newframe" it must answer to 2.
    const int before = it->second++;
    return fail ? fail(call, before) : PrintError::None;
}

PrintError RecordingSurface::startDoc(std::string_view name) {
    calls.push_back("startdoc " + std::string(name));
    // The job number goes up even when the start is made to fail. The page number is not reset
    // here.
    ++job_;
    return outcome("startdoc");
}

PrintError RecordingSurface::newFrame() {
    calls.push_back("newframe");
    // Whatever is drawn after this belongs to the next page.
    ++page_;
    return outcome("newframe");
}

PrintError RecordingSurface::endDoc() {
    calls.push_back("enddoc");
    return outcome("enddoc");
}

void RecordingSurface::abortDoc() { calls.push_back("abort"); }

std::vector<std::string> RecordingSurface::pageLines(int page) const {
    // The map keeps the rows in order of y, so lines come out from top to bottom whatever order
    // they were drawn in.
    std::map<int, std::vector<const Op*>> rows;
    for (const Op& op : ops)
        if (op.kind == Op::Text && op.page == page) rows[op.y].push_back(&op);
    std::vector<std::string> out;
    for (auto& [y, list] : rows) {
        // Pieces at the same x keep the order they were drawn in. They are joined without spaces,
        // so gaps between columns do not show.
        std::stable_sort(list.begin(), list.end(), [](const Op* a, const Op* b) { return a->x < b->x; });
        std::string line;
        for (const Op* op : list) line += op->text;
        out.push_back(line);
    }
    return out;
}

// The pointers lead into ops, so use them before anything more is drawn.
std::vector<const RecordingSurface::Op*> RecordingSurface::pageOps(int page, Op::Kind kind) const {
    std::vector<const Op*> out;
    for (const Op& op : ops)
        if (op.kind == kind && op.page == page) out.push_back(&op);
    return out;
}

}  // namespace tallux
