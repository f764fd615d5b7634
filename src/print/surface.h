// What the report engine draws on: a printer, a PDF file, the preview or a
// test's recording. Positions and sizes are device units of the surface
// (300 per inch on paper), measured from the origin the engine sets; texts
// are ANSI (Windows-1252) and are drawn with the top of the character cell
// at the given y.
#pragma once

#include <memory>
#include <string_view>

#include "print/bitmap.h"
#include "print/font.h"

namespace tallux {

struct FontMetrics {
    int height = 0;           // ascent + descent
    int externalLeading = 0;  // room between lines
    int ascent = 0;
    int descent = 0;
    int avgCharWidth = 0;
    int lineHeight() const { return height + externalLeading; }
};

// How a printer call ended; the kinds the engine tells the user apart.
enum class PrintError {
    None,
    General,       // a general printer error
    AppAborted,    // the program cancelled the job (Cancel in the progress window)
    UserAborted,   // the user cancelled the job in the print queue
    OutOfDisk,     // no room for spooling
    OutOfMemory,   // no memory for spooling
};

class Surface {
public:
    virtual ~Surface() = default;

    // The whole page in device units.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Where (0, 0) of the following output lies on the page.
    virtual void setOrigin(int x, int y) = 0;

    // Fonts: a handle (1, 2, ...) for a request; select makes it current.
    virtual int createFont(const FontRequest& request) = 0;
    virtual void selectFont(int font) = 0;
    // The metrics of the selected font; false when they cannot be read.
    virtual bool metrics(FontMetrics& out) = 0;
    virtual int textWidth(std::string_view ansi) = 0;

    virtual void text(int x, int y, std::string_view ansi) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // The outline of the rectangle, right and bottom edges excluded.
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    virtual void picture(int x, int y, int w, int h, const Bitmap& bitmap) = 0;

    // The print job: start under a name, eject a page, end; abort drops the job.
    virtual PrintError startDoc(std::string_view name) = 0;
    virtual PrintError newFrame() = 0;
    virtual PrintError endDoc() = 0;
    virtual void abortDoc() = 0;
    // Whether a long report reaches this surface as print jobs of 25 pages
    // (and a sheet print as a job every eight sheets), or as one job. A PDF
    // file and the preview are one document, and a CUPS queue takes a long
    // job as well as short ones.
    virtual bool splitsLongJobs() const { return true; }
};

}  // namespace tallux
