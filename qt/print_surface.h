// The report engine's surfaces on the desktop, all at 300 device units per
// inch: a CUPS printer (QPrinter), a PDF file (QPdfWriter, fonts embedded)
// and the preview, which keeps every page to show, print or save later.
//
// A PDF surface writes one file with every page of the report. It is
// written beside its name and put in place only when it is whole, so a full
// disk or a file-size limit leaves no cut file (and an older file of the
// name as it was). The parts NAME_2.pdf, NAME_3.pdf ... that earlier
// versions wrote for long reports are removed when NAME.pdf is written.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/surface.h"
#include "print/utskrinst.h"

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace tallux {

// The page of the print settings: paper and orientation of the driver
// settings (A4 portrait when they hold none), no margins.
QPageLayout PageLayoutOf(const UtskrInst& settings);
// The name earlier versions gave job n (2, 3, ...) of a long PDF output.
QString PdfJobFile(const QString& path, int job);

// Fonts and their metrics, shared by every surface.
class QtSurfaceBase : public Surface {
public:
    explicit QtSurfaceBase(const QPageLayout& layout);
    bool splitsLongJobs() const override { return false; }
    int width() const override { return size_.width(); }
    int height() const override { return size_.height(); }
    void setOrigin(int x, int y) override { origin_ = QPoint(x, y); }
    int createFont(const FontRequest& request) override;
    void selectFont(int font) override;
    bool metrics(FontMetrics& out) override;
    int textWidth(std::string_view ansi) override;

    const std::vector<QFont>& fonts() const { return fonts_; }
    const QPageLayout& layout() const { return layout_; }

    // A font as set up for the surfaces of the process: the same request
    // gives the same font, its metrics and the widths of the texts measured
    // in it so far, whichever report asks.
    struct SharedFont;

protected:
    const QFont* font() const;
    QPageLayout layout_;
    QSize size_;
    QPoint origin_;
    std::vector<QFont> fonts_;
    std::vector<QFontMetricsF> metrics_;
    std::vector<std::shared_ptr<SharedFont>> shared_;
    int current_ = 0;
};

// Draws on a paged device: the printer or a PDF file.
class PagedSurface : public QtSurfaceBase {
public:
    using QtSurfaceBase::QtSurfaceBase;
    ~PagedSurface() override;
    void text(int x, int y, std::string_view ansi) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void picture(int x, int y, int w, int h, const Bitmap& bitmap) override;
    PrintError startDoc(std::string_view name) override;
    PrintError newFrame() override;
    PrintError endDoc() override;
    void abortDoc() override;

    // The painter of the page being drawn (a page ejected before is begun
    // now); nullptr outside a job.
    QPainter* page();

protected:
    // Begins job n (1, 2, ...) under the name; the device or nullptr.
    virtual QPagedPaintDevice* beginJob(int job, const QString& name) = 0;
    // After the painter has ended: how the job went.
    virtual PrintError finishJob() = 0;
    // Drops the job being painted (before the painter ends), and what is
    // left of it afterwards.
    virtual void dropJob() = 0;
    virtual void afterDrop() {}
    virtual PrintError failure() const { return PrintError::General; }

private:
    // The texts drawn one after the other in one font on one baseline (the
    // fields of a line): painted together as one run, each glyph where its
    // own text puts it, when anything else is drawn or the page ends.
    struct Run {
        int font = 0;
        qreal baseline = 0;
        std::vector<std::pair<QPointF, std::string>> pieces;  // ANSI texts
    };
    void flushRun();
    QPainter painter_;
    QPagedPaintDevice* device_ = nullptr;
    Run run_;
    int job_ = 0;
    int frames_ = 0;
    bool pageOpen_ = false;
};

class PdfOut;

class PdfSurface final : public PagedSurface {
public:
    PdfSurface(QString path, const QPageLayout& layout);
    ~PdfSurface() override;
    // The file once it is written whole.
    const QStringList& files() const { return files_; }
    // The file that could not be written whole (and is not there), and why.
    const QString& failedFile() const { return failed_; }
    const QString& failureText() const { return failureText_; }

protected:
    QPagedPaintDevice* beginJob(int job, const QString& name) override;
    PrintError finishJob() override;
    void dropJob() override {}
    void afterDrop() override;
    PrintError failure() const override { return failure_; }

private:
    PrintError failed(const QString& file, int error);
    QString path_;
    QStringList files_;
    QString failed_, failureText_;
    PrintError failure_ = PrintError::General;
    std::unique_ptr<PdfOut> out_;
    std::unique_ptr<QPdfWriter> writer_;
};

class PrinterSurface final : public PagedSurface {
public:
    // The CUPS queue with the paper and driver settings of the print
    // settings; false from ok() when it is not installed.
    PrinterSurface(const QString& queue, const UtskrInst& settings);
    ~PrinterSurface() override;
    bool ok() const;
    QPrinter& printer() { return *printer_; }
    // What CUPS answered when it did not take a job (empty when it took
    // them all), and whether a job reached the queue.
    const QString& refusal() const { return refusal_; }
    bool submitted() const { return submitted_; }

protected:
    QPagedPaintDevice* beginJob(int job, const QString& name) override;
    PrintError finishJob() override;
    void dropJob() override;

private:
    std::unique_ptr<QPrinter> printer_;
    QString refusal_;
    bool submitted_ = false;
};

// What the preview keeps of a report: the page size, the fonts and every
// page's drawing, to be painted on any device of 300 units per inch.
struct PreviewDocument {
    struct Op {
        enum Kind { Text, Line, Rect, Picture } kind;
        QPointF at;   // a text's baseline start
        QRect rect;   // a rectangle or picture
        QLine line;
        QString text;
        int font = 0;
        QImage image;
    };
    QString name;
    QPageLayout layout;
    QSize size;
    std::vector<QFont> fonts;
    std::vector<std::vector<Op>> pages;
    int pageCount() const { return static_cast<int>(pages.size()); }
};
// Paints one page at the painter's scale of device units.
void PaintPreviewPage(QPainter& painter, const PreviewDocument& doc, int page);

class PreviewSurface final : public QtSurfaceBase {
public:
    PreviewSurface(const QPageLayout& layout, const QString& name);
    void text(int x, int y, std::string_view ansi) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void picture(int x, int y, int w, int h, const Bitmap& bitmap) override;
    PrintError startDoc(std::string_view) override { return PrintError::None; }
    PrintError newFrame() override;
    PrintError endDoc() override { return PrintError::None; }
    void abortDoc() override {}

    // The pages drawn (an unfinished last page included).
    std::shared_ptr<PreviewDocument> document();

private:
    std::vector<PreviewDocument::Op>& current();
    std::shared_ptr<PreviewDocument> doc_;
    bool open_ = false;
};

// A PDF file written by paint, put in place only when every byte of it was
// written (an older file of the name stays otherwise); false then.
bool WritePdfWhole(const QString& path, const std::function<bool(QPdfWriter&)>& paint);

// Prints or writes a preview's pages: to a PDF file, or to a printer.
bool WritePreviewPdf(const PreviewDocument& doc, const QString& path);
bool PrintPreview(const PreviewDocument& doc, QPrinter& printer);

}  // namespace tallux
