#include "print_surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <algorithm>
#include <functional>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cups_library.h"
#include "driver_settings_qt.h"
#include "font_qt.h"
#include "pictures_qt.h"
#include "print/devmode.h"
#include "store/ansi.h"

namespace tallux {

namespace {

// Report text arrives in the ANSI code page, so it passes through UTF-8 on its way to a QString.
QString qtext(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }

// The width is in painter units and not cosmetic, so it grows with the painter's scale: at scale
// 2.0 a line is two device units thick.
const QPen& thinPen() {
    static const QPen pen(Qt::black, 1.0);
    return pen;
}

}  // namespace

// Starts from A4 portrait and changes it only as far as the stored driver settings can be decoded,
// so absent or unreadable settings still give a usable page.
QPageLayout PageLayoutOf(const UtskrInst& settings) {
    const PrinterBlock pb = settings.printer();
    QPageSize page(QPageSize::A4);
    auto orientation = QPageLayout::Portrait;
    DriverSettings s;
    if (pb.harDevMode() && DecodeDriverSettings(pb.devMode(), PrinterBlock::kDevModeSize, s)) {
        // The orientation value counts only when its field bit says that it was set.
        if ((s.fields & DriverSettings::kDmOrientation) && s.orientation == DriverSettings::kLandscape)
            orientation = QPageLayout::Landscape;
        // A measured size goes before the paper code and needs both sides. The values are tenths
        // of a millimetre, so 2100 by 2970 gives 210 by 297 mm; the fuzzy match lets a near size
        // count as the standard one.
        if (s.paperWidth > 0 && s.paperLength > 0) {
            page = QPageSize(QSizeF(s.paperWidth / 10.0, s.paperLength / 10.0), QPageSize::Millimeter, {},
                             QPageSize::FuzzyMatch);
        } else if (const PaperCode* c = PaperByCode(s.paperCode)) {
            page = QPageSize(QSizeF(c->widthTenthsMm / 10.0, c->lengthTenthsMm / 10.0), QPageSize::Millimeter, {},
                             QPageSize::FuzzyMatch);
        }
    }
    // The paper keeps its own width and length here even in landscape; devicePage swaps them
    // later.
    return QPageLayout(page, orientation, QMarginsF(0, 0, 0, 0));
}

// Only the last suffix is split off, so job 2 of "a.b.pdf" becomes "a.b_2.pdf" in the same
// directory. A name without a suffix gets no dot.
QString PdfJobFile(const QString& path, int job) {
    if (job <= 1) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    return info.dir().filePath(info.completeBaseName() + "_" + QString::number(job) + suffix);
}

// ------------------------------------------------------------ fonts

namespace {

// The paper in device units, from its size in millimetres (595 points of
// A4 would give 2479 where the paper holds 2480).
QSize devicePage(const QPageLayout& layout) {
    // A4 is 210 / 25.4 * 300 = 2480.3 by 297 / 25.4 * 300 = 3507.9, rounded to 2480 by 3508.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    QSize s(static_cast<int>(std::lround(mm.width() / 25.4 * kPrintDpi)),
            static_cast<int>(std::lround(mm.height() / 25.4 * kPrintDpi)));
    // QPageSize knows no orientation, so landscape A4 has to be turned into 3508 by 2480 here.
    if (layout.orientation() == QPageLayout::Landscape) s.transpose();
    return s;
}

}  // namespace

struct QtSurfaceBase::SharedFont {
    explicit SharedFont(const FontRequest& r) : request(r), font(QFontFor(r)), metrics(font) {}
    FontRequest request;
    QFont font;
    QFontMetricsF metrics;
    std::mutex mutex;
    std::unordered_map<std::string, int> widths;  // ANSI text -> width in device units
    // A text laid out on a device as drawText lays it out: its glyphs and
    // their places from the text's start on its baseline; alone when it
    // cannot join a run (it needs more than one face, or lays out no line).
    struct Laid {
        bool alone = false;
        QRawFont raw;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QPointF toStart;  // from the layout's line to the text's start on its baseline
    };
    // The texts laid out so far, for devices of the kind laidOn (a PDF file
    // or a printer, and its resolution): the same text on the next page or
    // in the next letter is not shaped again.
    std::unordered_map<std::string, Laid> laid;
    std::tuple<int, int, int> laidOn{-1, 0, 0};
};

namespace {

// The fonts set up in this process: a report's fonts (and every entry
// letter's, label's and form's) are resolved, measured and loaded once.
std::shared_ptr<QtSurfaceBase::SharedFont> sharedFont(const FontRequest& r) {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<QtSurfaceBase::SharedFont>> fonts;
    const std::lock_guard<std::mutex> lock(mutex);
    for (const auto& f : fonts)
        if (f->request == r) return f;
    fonts.push_back(std::make_shared<QtSurfaceBase::SharedFont>(r));
    return fonts.back();
}

// The texts whose widths a font keeps; beyond it the widths start over.
constexpr std::size_t kKeptWidths = 50000;
// The texts whose layout a font keeps (some hundred bytes each): every
// field of a full club's member list; beyond it the layouts start over.
constexpr std::size_t kKeptLayouts = 20000;

}  // namespace

QtSurfaceBase::QtSurfaceBase(const QPageLayout& layout) : layout_(layout), size_(devicePage(layout)) {}

int QtSurfaceBase::createFont(const FontRequest& request) {
    shared_.push_back(sharedFont(request));
    fonts_.push_back(shared_.back()->font);
    metrics_.push_back(shared_.back()->metrics);
    return static_cast<int>(fonts_.size());
}

// Takes any number unchecked; font() tests the range at each use, and a bad handle then measures
// as nothing and draws no text.
void QtSurfaceBase::selectFont(int font) { current_ = font; }

// The pointer goes into fonts_, so a later createFont may invalidate it. Use it at once.
const QFont* QtSurfaceBase::font() const {
    if (current_ < 1 || current_ > static_cast<int>(fonts_.size())) return nullptr;
    return &fonts_[static_cast<std::size_t>(current_ - 1)];
}

// Leaves the output untouched when no font is selected.
bool QtSurfaceBase::metrics(FontMetrics& out) {
    if (!font()) return false;
    const QFontMetricsF& fm = metrics_[static_cast<std::size_t>(current_ - 1)];
    out.ascent = static_cast<int>(std::lround(fm.ascent()));
    out.descent = static_cast<int>(std::lround(fm.descent()));
    // Summed from the rounded parts so that the three values agree: 30.4 and 8.4 give 30 + 8 = 38,
    // where rounding the sum would give 39.
    out.height = out.ascent + out.descent;
    out.externalLeading = std::max(0, static_cast<int>(std::lround(fm.leading())));
    out.avgCharWidth = static_cast<int>(std::lround(fm.averageCharWidth()));
    return out.height > 0;
}

int QtSurfaceBase::textWidth(std::string_view ansi) {
    if (!font()) return 0;
    SharedFont& f = *shared_[static_cast<std::size_t>(current_ - 1)];
    const std::lock_guard<std::mutex> lock(f.mutex);
    const std::string key(ansi);
    if (const auto it = f.widths.find(key); it != f.widths.end()) return it->second;
    const int w = static_cast<int>(std::lround(f.metrics.horizontalAdvance(qtext(ansi))));
    if (f.widths.size() >= kKeptWidths) f.widths.clear();
    f.widths.emplace(key, w);
    return w;
}

// ------------------------------------------------------------ paged devices

PagedSurface::~PagedSurface() {
    if (painter_.isActive()) painter_.end();
}

// Drawing and newFrame both come through here, which makes the page break lazy: newFrame only
// closes the page, and the device gets its new page at the next call. A job therefore ends without
// an extra blank sheet.
QPainter* PagedSurface::page() {
    if (!painter_.isActive() || !device_) return nullptr;
    if (!pageOpen_) {
        // Beginning the painter has already supplied the first page, so three frames need just two
        // newPage calls.
        if (frames_ > 0) device_->newPage();
        pageOpen_ = true;
    }
    return &painter_;
}

void PagedSurface::text(int x, int y, std::string_view ansi) {
    const QFont* f = font();
    QPainter* p = page();
    if (!f || !p || ansi.empty()) return;
    const QFontMetricsF& fm = metrics_[static_cast<std::size_t>(current_ - 1)];
    const QPointF at(origin_.x() + x, origin_.y() + y + fm.ascent());
    if (!run_.pieces.empty() && (run_.font != current_ || run_.baseline != at.y())) flushRun();
    run_.font = current_;
    run_.baseline = at.y();
    run_.pieces.emplace_back(at, std::string(ansi));
}

void PagedSurface::flushRun() {
    if (run_.pieces.empty()) return;
    Run run;
    std::swap(run, run_);
    if (!painter_.isActive() || !device_ || run.font < 1 || run.font > static_cast<int>(fonts_.size())) return;
    const QFont& f = fonts_[static_cast<std::size_t>(run.font - 1)];
    QPainter& p = painter_;
    p.setFont(f);
    p.setPen(thinPen());
    // One text alone, and underlined or struck-out texts (whose lines must
    // not run through the gaps), are drawn as they are. So are the texts of
    // a font narrowed or widened to a width: the file gives each glyph's
    // place as a step from the one before, which the stretch makes inexact,
    // so that a run would move a later text by a millionth of a point.
    auto oneByOne = [&] {
        for (const auto& [at, text] : run.pieces) p.drawText(at, qtext(text));
    };
    const int stretch = f.stretch();
    if (run.pieces.size() == 1 || f.underline() || f.strikeOut() ||
        (stretch != QFont::AnyStretch && stretch != QFont::Unstretched))
        return oneByOne();
    // Each text laid out on its own, as drawText lays it out, and its glyphs
    // put where its start is; a text that needs a second face (a letter the
    // font lacks) leaves the whole line to drawText. A text is laid out once
    // for the font: the fields of a report repeat from page to page and from
    // letter to letter.
    SharedFont& shared = *shared_[static_cast<std::size_t>(run.font - 1)];
    const std::lock_guard<std::mutex> lock(shared.mutex);
    const std::tuple<int, int, int> on(device_->devType(), device_->logicalDpiX(), device_->logicalDpiY());
    if (shared.laidOn != on || shared.laid.size() >= kKeptLayouts) {
        shared.laid.clear();
        shared.laidOn = on;
    }
    std::optional<QFont> deviceFont;
    auto layOut = [&](const std::string& ansi) {
        SharedFont::Laid l;
        if (!deviceFont) deviceFont.emplace(f, device_);
        QTextLayout layout(qtext(ansi), *deviceFont, device_);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            l.alone = true;
            return l;
        }
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1) {
            l.alone = true;
            return l;
        }
        const QGlyphRun& g = runs.front();
        l.raw = g.rawFont();
        l.glyphs = g.glyphIndexes();
        l.positions = g.positions();
        l.toStart = QPointF(0, line.y() + line.ascent());
        return l;
    };
    const QRawFont* raw = nullptr;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    for (const auto& [at, text] : run.pieces) {
        auto it = shared.laid.find(text);
        if (it == shared.laid.end()) it = shared.laid.emplace(text, layOut(text)).first;
        const SharedFont::Laid& l = it->second;
        if (l.alone) return oneByOne();
        if (glyphs.isEmpty()) raw = &l.raw;
        else if (l.raw != *raw) return oneByOne();
        const QPointF shift = at - l.toStart;
        for (qsizetype i = 0; i < l.glyphs.size(); ++i) {
            glyphs.push_back(l.glyphs[i]);
            positions.push_back(l.positions[i] + shift);
        }
    }
    if (glyphs.isEmpty()) return;
    QGlyphRun all;
    all.setRawFont(*raw);
    all.setGlyphIndexes(glyphs);
    all.setPositions(positions);
    p.drawGlyphRun(QPointF(0, 0), all);
}

void PagedSurface::line(int x1, int y1, int x2, int y2) {
    flushRun();
    if (QPainter* p = page()) {
        p->setPen(thinPen());
        p->drawLine(origin_ + QPoint(x1, y1), origin_ + QPoint(x2, y2));
    }
}

void PagedSurface::rectangle(int left, int top, int right, int bottom) {
    flushRun();
    if (QPainter* p = page()) {
        p->setPen(thinPen());
        p->setBrush(Qt::white);
        p->drawRect(QRect(origin_ + QPoint(left, top), QSize(right - left - 1, bottom - top - 1)));
        p->setBrush(Qt::NoBrush);
    }
}

void PagedSurface::picture(int x, int y, int w, int h, const Bitmap& bitmap) {
    flushRun();
    if (QPainter* p = page()) p->drawImage(QRect(origin_ + QPoint(x, y), QSize(w, h)), ImageFromBitmap(bitmap));
}

// Refuses a second job while one is being painted. The job number runs on through the surface's
// life, which is how the next job of a PDF gets its own file name.
PrintError PagedSurface::startDoc(std::string_view name) {
    if (painter_.isActive()) return PrintError::General;
    ++job_;
    device_ = beginJob(job_, qtext(name));
    if (!device_ || !painter_.begin(device_)) {
        // With no device page() returns nullptr, so drawing calls after a failed start do nothing.
        device_ = nullptr;
        return failure();
    }
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    frames_ = 0;
    pageOpen_ = false;
    return PrintError::None;
}

PrintError PagedSurface::newFrame() {
    flushRun();
    if (!page()) return PrintError::General;  // a page nothing was drawn on is ejected too
    pageOpen_ = false;
    ++frames_;
    return PrintError::None;
}

PrintError PagedSurface::endDoc() {
    if (!painter_.isActive()) return PrintError::General;
    flushRun();
    const bool ended = painter_.end();
    device_ = nullptr;
    const PrintError e = finishJob();
    return e == PrintError::None && !ended ? failure() : e;
}

void PagedSurface::abortDoc() {
    run_ = Run();
    dropJob();
    if (painter_.isActive()) painter_.end();
    device_ = nullptr;
    afterDrop();
}

// ------------------------------------------------------------ PDF file

PdfSurface::PdfSurface(QString path, const QPageLayout& layout) : PagedSurface(layout), path_(std::move(path)) {}

PdfSurface::~PdfSurface() = default;

// The PDF file being written: beside its name until it is whole, and the
// system's error of the first write that failed. QPdfWriter writes a PDF in
// many small pieces (a few bytes each) and does not look at what a write
// returns; they are gathered here and go to the system a buffer at a time,
// and the first error of any of them, of the close or of the rename is kept.
// A file with an error is never put in place: what was written beside it goes.
//
// The file is not synced to disk before its rename. A printout is not the
// register's data: it is made again from the register at any time, and the
// whole file, closed without an error, renamed over its name is the usual
// form of a file put in place whole. What the program sees fail (a full
// disk, a file-size limit, a device error) still fails the print and leaves
// no part of the file.
class PdfOut : public QIODevice {
public:
    explicit PdfOut(QString file) : file_(std::move(file)) {}
    ~PdfOut() override { cancelWriting(); }

    QString fileName() const { return file_; }
    int writeError() const { return error_; }

    // Opens the file beside its name (with the permissions of the file it
    // will replace); false with errno set when it cannot be made.
    bool openForWrite() {
        const QByteArray target = QFile::encodeName(file_);
        struct stat old {};
        const bool exists = ::stat(target.constData(), &old) == 0;
        if (exists && ::access(target.constData(), W_OK) != 0) return false;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".%06x", static_cast<unsigned>(QRandomGenerator::global()->bounded(0x1000000)));
            temp_ = target + suffix;
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) return false;
        }
        if (fd_ < 0) return false;
        if (exists) ::fchmod(fd_, old.st_mode & 07777);
        buffer_.reserve(kBuffer);
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Puts the file in place when every write, the close and the rename
    // went well; otherwise removes it and keeps the error.
    bool commit() {
        if (fd_ < 0) return false;
        flushBuffer();
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) keep(errno);
        QIODevice::close();
        if (error_ == 0 && std::rename(temp_.constData(), QFile::encodeName(file_).constData()) != 0) keep(errno);
        if (error_ != 0) {
            ::unlink(temp_.constData());
            return false;
        }
        temp_.clear();
        return true;
    }

    void cancelWriting() {
        if (fd_ < 0) return;
        ::close(std::exchange(fd_, -1));
        ::unlink(temp_.constData());
        temp_.clear();
        if (isOpen()) QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (error_ != 0 || fd_ < 0) return -1;
        if (buffer_.size() + static_cast<std::size_t>(len) > kBuffer) {
            flushBuffer();
            if (error_ != 0) return -1;
        }
        if (static_cast<std::size_t>(len) >= kBuffer) {
            writeOut(data, static_cast<std::size_t>(len));
        } else {
            buffer_.append(data, static_cast<std::size_t>(len));
        }
        return error_ != 0 ? -1 : len;
    }

private:
    static constexpr std::size_t kBuffer = 64 * 1024;

    void keep(int error) {
        if (error_ == 0) error_ = error != 0 ? error : EIO;
    }
    void flushBuffer() {
        if (!buffer_.empty() && error_ == 0) writeOut(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    void writeOut(const char* data, std::size_t len) {
        while (len > 0) {
            const ssize_t n = ::write(fd_, data, len);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                keep(n < 0 ? errno : EIO);
                return;
            }
            data += n;
            len -= static_cast<std::size_t>(n);
        }
    }

    QString file_;
    QByteArray temp_;
    std::string buffer_;
    int fd_ = -1;
    int error_ = 0;
};

namespace {

// A PDF file of this program (its creator is TALLUX).
bool ourPdf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(8);
    if (!head.startsWith("%PDF-")) return false;
    f.seek(std::max<qint64>(0, f.size() - 64 * 1024));
    const QByteArray tail = f.readAll();
    // QPdfWriter writes the creator as UTF-16 with a byte-order mark.
    return tail.contains("/Creator (TALLUX)") || tail.contains(QByteArray("\xFE\xFF\0T\0A\0L\0L\0U\0X", 14));
}

}  // namespace

QPagedPaintDevice* PdfSurface::beginJob(int job, const QString& name) {
    const QString file = PdfJobFile(path_, job);
    out_ = std::make_unique<PdfOut>(file);
    if (!out_->openForWrite()) {
        failed(file, errno);
        out_.reset();
        return nullptr;
    }
    writer_ = std::make_unique<QPdfWriter>(out_.get());
    writer_->setResolution(kPrintDpi);
    writer_->setPageLayout(layout_);
    writer_->setTitle(name);
    writer_->setCreator("TALLUX");
    return writer_.get();
}

PrintError PdfSurface::failed(const QString& file, int error) {
    failed_ = file;
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    const bool full = error == ENOSPC || error == EFBIG || error == EDQUOT ||
                      (disk.isValid() && disk.bytesAvailable() < 1024 * 1024);
    failure_ = full ? PrintError::OutOfDisk : PrintError::General;
    failureText_ = error == EFBIG   ? QString::fromUtf8("filen blev större än vad som får skrivas")
                   : full           ? QString::fromUtf8("disken är full")
                   : error != 0     ? QString::fromLocal8Bit(std::strerror(error))
                                    : QString::fromUtf8("skrivfel");
    return failure_;
}

PrintError PdfSurface::finishJob() {
    writer_.reset();  // the last page and the file's tail are written now
    if (!out_) return failure_;
    const QString file = out_->fileName();
    // After a write that failed (QPdfWriter does not tell) or a failed
    // rename the file is not put in place; what was written beside it goes.
    const bool whole = out_->commit();
    const int error = out_->writeError();
    out_.reset();
    if (!whole) {
        failed(file, error);
        return failure_;
    }
    files_ << file;
    if (PdfJobFile(path_, 1) == file) {
        // The parts of an earlier, longer output of the same name.
        for (int job = 2;; ++job) {
            const QString part = PdfJobFile(path_, job);
            if (!QFileInfo::exists(part) || !ourPdf(part) || !QFile::remove(part)) break;
        }
    }
    return PrintError::None;
}

void PdfSurface::afterDrop() {
    writer_.reset();
    if (out_) out_->cancelWriting();
    out_.reset();  // nothing is put in place
}

// ------------------------------------------------------------ CUPS printer

PrinterSurface::PrinterSurface(const QString& queue, const UtskrInst& settings)
    : PagedSurface(PageLayoutOf(settings)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // The layout goes in first as a base for the driver settings; full page and resolution follow
    // them, so the settings cannot change the units the report relies on.
    printer_->setPrinterName(queue);
    printer_->setPageLayout(layout_);
    // The printer's own settings as its setup dialog left them.
    const PrinterBlock pb = settings.printer();
    if (pb.harDevMode()) ApplyDriverSettings(*printer_, pb.devMode(), PrinterBlock::kDevModeSize);
    // The report places its own margins on the whole paper, at 300 units an inch.
    printer_->setFullPage(true);
    printer_->setResolution(kPrintDpi);
    // Read back from the printer, which may hold other paper than was asked for. The size from the
    // base constructor is replaced to match.
    layout_ = QPageLayout(printer_->pageLayout().pageSize(), printer_->pageLayout().orientation(),
                          QMarginsF(0, 0, 0, 0));
    size_ = devicePage(layout_);
}

PrinterSurface::~PrinterSurface() = default;

bool PrinterSurface::ok() const { return printer_->isValid() && !QPrinterInfo::printerInfo(printer_->printerName()).isNull(); }

// One QPrinter serves every job, so the job number is not needed and only the document name
// changes.
QPagedPaintDevice* PrinterSurface::beginJob(int, const QString& name) {
    printer_->setDocName(name);
    return printer_.get();
}

PrintError PrinterSurface::finishJob() {
    switch (printer_->printerState()) {
        case QPrinter::Error: return PrintError::General;
        case QPrinter::Aborted: return PrintError::UserAborted;
        default: break;
    }
    // Qt hands the job to CUPS as the painter ends and keeps no answer; the
    // answer to that last request is CUPS's own (per thread).
    if (cupslib::lastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        refusal_ = QString::fromUtf8(cupslib::lastErrorString());
        return PrintError::General;
    }
    submitted_ = true;
    return PrintError::None;
}

void PrinterSurface::dropJob() { printer_->abort(); }

// ------------------------------------------------------------ preview

PreviewSurface::PreviewSurface(const QPageLayout& layout, const QString& name)
    : QtSurfaceBase(layout), doc_(std::make_shared<PreviewDocument>()) {
    doc_->name = name;
    doc_->layout = layout;
    doc_->size = size_;
}

// Adds a page on the first drawing after a page break. The reference holds only until another page
// is added.
std::vector<PreviewDocument::Op>& PreviewSurface::current() {
    if (!open_) {
        doc_->pages.emplace_back();
        open_ = true;
    }
    return doc_->pages.back();
}

void PreviewSurface::text(int x, int y, std::string_view ansi) {
    if (!font() || ansi.empty()) return;
    // Stores the font's handle, not the font; it is looked up in the document's font list when the
    // page is painted.
    PreviewDocument::Op op{PreviewDocument::Op::Text, {}, {}, {}, qtext(ansi), current_, {}};
    op.at = QPointF(origin_.x() + x, origin_.y() + y + metrics_[static_cast<std::size_t>(current_ - 1)].ascent());
    current().push_back(std::move(op));
}

void PreviewSurface::line(int x1, int y1, int x2, int y2) {
    PreviewDocument::Op op{PreviewDocument::Op::Line, {}, {}, {}, {}, 0, {}};
    op.line = QLine(origin_ + QPoint(x1, y1), origin_ + QPoint(x2, y2));
    current().push_back(std::move(op));
}

void PreviewSurface::rectangle(int left, int top, int right, int bottom) {
    PreviewDocument::Op op{PreviewDocument::Op::Rect, {}, {}, {}, {}, 0, {}};
    op.rect = QRect(origin_ + QPoint(left, top), QSize(right - left - 1, bottom - top - 1));
    current().push_back(std::move(op));
}

void PreviewSurface::picture(int x, int y, int w, int h, const Bitmap& bitmap) {
    PreviewDocument::Op op{PreviewDocument::Op::Picture, {}, {}, {}, {}, 0, ImageFromBitmap(bitmap)};
    op.rect = QRect(origin_ + QPoint(x, y), QSize(w, h));
    current().push_back(std::move(op));
}

PrintError PreviewSurface::newFrame() {
    // Called for its effect: a page with nothing drawn on it still enters the document.
    current();
    open_ = false;
    return PrintError::None;
}

std::shared_ptr<PreviewDocument> PreviewSurface::document() {
    // The fonts are copied at this moment, while the document itself is shared: later drawing
    // shows up in it, but later fonts only after another call.
    doc_->fonts = fonts_;
    return doc_;
}

// Ignores a page number out of range. Operations are painted in recorded order, so a rectangle's
// fill covers only what came before it.
void PaintPreviewPage(QPainter& p, const PreviewDocument& doc, int page) {
    if (page < 0 || page >= doc.pageCount()) return;
    p.setPen(thinPen());
    for (const auto& op : doc.pages[static_cast<std::size_t>(page)]) {
        switch (op.kind) {
            case PreviewDocument::Op::Text:
                if (op.font >= 1 && op.font <= static_cast<int>(doc.fonts.size()))
                    p.setFont(doc.fonts[static_cast<std::size_t>(op.font - 1)]);
                p.drawText(op.at, op.text);
                break;
            case PreviewDocument::Op::Line:
                p.drawLine(op.line);
                break;
            case PreviewDocument::Op::Rect:
                p.setBrush(Qt::white);
                p.drawRect(op.rect);
                p.setBrush(Qt::NoBrush);
                break;
            case PreviewDocument::Op::Picture:
                p.drawImage(op.rect, op.image);
                break;
        }
    }
}

namespace {

// Page breaks go between pages only, since begin() opens the first one. On an early return the
// painter's destructor ends the painting.
bool paintAll(const PreviewDocument& doc, QPagedPaintDevice& device, double scale) {
    QPainter p;
    if (!p.begin(&device)) return false;
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.scale(scale, scale);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0 && !device.newPage()) return false;
        PaintPreviewPage(p, doc, i);
    }
    return p.end();
}

}  // namespace

bool WritePdfWhole(const QString& path, const std::function<bool(QPdfWriter&)>& paint) {
    PdfOut out(path);
    if (!out.openForWrite()) return false;
    bool painted = false;
    {
        QPdfWriter w(&out);
        w.setResolution(kPrintDpi);
        w.setCreator("TALLUX");
        painted = paint(w);
    }
    if (painted && out.commit()) return true;
    out.cancelWriting();
    return false;
}

bool WritePreviewPdf(const PreviewDocument& doc, const QString& path) {
    return WritePdfWhole(path, [&doc](QPdfWriter& w) {
        w.setPageLayout(doc.layout);
        w.setTitle(doc.name);
        return paintAll(doc, w, 1.0);
    });
}

bool PrintPreview(const PreviewDocument& doc, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setDocName(doc.name);
    // Maps the recorded units to the printer's: at 600 dpi the scale is 2.0, so x = 300 lands on
    // unit 600, still one inch in.
    if (!paintAll(doc, printer, printer.resolution() / static_cast<double>(kPrintDpi))) return false;
    return printer.printerState() != QPrinter::Error;
}

}  // namespace tallux
