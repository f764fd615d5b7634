/*
 * Decides where a report goes, to the preview, a PDF file or a CUPS queue, and tells the user how
 * it went. openSurface picks the target and returns the surface to draw on; releaseSurface takes
 * it back, reads its result and destroys it. Between them the object keeps the queue name, the
 * files written and the flags for failed and already told. DesktopPrintHost adds the windows
 * through callbacks, which the base class tests before calling, and the progress window with its
 * Cancel button.
 */
#include "print_host.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>


#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdlib>
#include <cstring>

#include "cups_library.h"
#include "preview_window.h"
#include "ui/messages.h"
#include "print/printer_catalogue.h"
#include "print_surface.h"
#include "store/ansi.h"

namespace tallux {

namespace {

// ANSI text of the program to Qt's Unicode; texts for messages go the other way through
// utf8ToAnsi.
QString qtext(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }

// The n-th report of a command in a PDF file: FILE.pdf, FILE-2.pdf, FILE-3.pdf.
QString numberedPdf(const QString& path, int n) {
    if (n <= 1) return path;
    const qsizetype dot = path.lastIndexOf('.');
    const QString suffix = "-" + QString::number(n);
    // The dot counts only after the last slash: "/tmp/lista.pdf" as number 2 is
    // "/tmp/lista-2.pdf", but "/a.b/lista" is "/a.b/lista-2".
    return dot > path.lastIndexOf('/') ? path.left(dot) + suffix + path.mid(dot) : path + suffix;
}

// Letters without their marks (å, ä to a, ö to o, é to e), digits and dashes;
// every other run of characters one dash.
QString plainName(const QString& text) {
    // The decomposed form splits å into a and a ring mark, and the mark is dropped. The letters æ
    // and ø do not decompose, so they are replaced by hand. "Göteborg 10/3" becomes
    // "Goteborg-10-3".
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == '-')) {
            out += c;
        } else if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        } else if (c == QChar(0xE6) || c == QChar(0xC6)) {
            out += c == QChar(0xE6) ? "ae" : "AE";
        } else if (c == QChar(0xF8) || c == QChar(0xD8)) {
            out += c == QChar(0xF8) ? "o" : "O";
        } else if (!out.endsWith('-')) {
            out += '-';
        }
    }
    while (out.startsWith('-')) out.remove(0, 1);
    while (out.endsWith('-')) out.chop(1);
    return out;
}

// What CUPS says of a queue.
struct QueueState {
    // False when CUPS does not give the queue; the other two defaults then let the print go on.
    bool known = false;
    bool accepting = true;
    bool stopped = false;
};

QueueState queueState(const QString& queue) {
    QueueState q;
    const QByteArray name = queue.toUtf8();
    cups_dest_t* dest = cupslib::getNamedDest(name.constData());
    if (!dest) return q;
    q.known = true;
    if (const char* a = cupslib::getOption("printer-is-accepting-jobs", dest->num_options, dest->options))
        q.accepting = std::strcmp(a, "false") != 0 && std::strcmp(a, "0") != 0;
    // The state comes as a number written as text.
    if (const char* st = cupslib::getOption("printer-state", dest->num_options, dest->options))
        q.stopped = std::atoi(st) == IPP_PSTATE_STOPPED;
    // The option texts belong to dest, so they are read before it is freed.
    cupslib::freeDests(1, dest);
    return q;
}

}  // namespace

// Puts the part's plain name before the suffix: "/tmp/brev.pdf" with "Vårtävling" is
// "/tmp/brev-Vartavling.pdf". A part without usable characters adds nothing, and the result ends
// in ".pdf" whatever the suffix was.
QString PartPdfFile(const QString& file, std::string_view partAnsi) {
    const QFileInfo info(file);
    QString base = info.completeBaseName();
    const QString part = plainName(qtext(partAnsi));
    if (!part.isEmpty()) base += "-" + part;
    return info.dir().filePath(base + ".pdf");
}

// "TALLUX:Startlista" gives "Startlista.pdf", the prefix being 7 characters long. A title that
// leaves nothing gives "tallux.pdf".
QString ReportPdfName(std::string_view docNameAnsi) {
    QString title = qtext(docNameAnsi);
    if (title.startsWith("TALLUX:")) title = title.mid(7);
    const QString name = plainName(title);
    return (name.isEmpty() ? QString("tallux") : name) + ".pdf";
}

// The targets are tried in order: preview, the fixed file in pdf_, the built-in PDF driver, the
// printer queue. A null result means that nothing can be drawn; told_ then says whether the user
// already knows why or chose it, so that no second message is needed.
std::unique_ptr<Surface> QtPrintHost::openSurface(const UtskrInst& settings, bool preview, std::string_view docName) {
    told_ = false;
    queue_.clear();
    // The part name holds for one report only; the clear makes sure it is empty, which a move
    // alone does not promise.
    const Text part = std::move(part_);
    part_.clear();
    const QPageLayout layout = PageLayoutOf(settings);
    if (preview) return std::make_unique<PreviewSurface>(layout, qtext(docName));
    // The file of a PDF output: a part (an entry letter) is named after its
    // competition, the second of several reports without one is numbered.
    const auto fileFor = [&](const QString& given) {
        ++pdfReports_;
        if (part.empty()) return numberedPdf(given, pdfReports_);
        QString f = PartPdfFile(given, part);
        // Two letters of one name (a date and name given twice) each keep their own file.
        for (int n = 2; partFiles_.contains(f); ++n) f = numberedPdf(PartPdfFile(given, part), n);
        partFiles_ << f;
        return f;
    };
    // A fixed file goes before whatever printer the setting names.
    if (!pdf_.isEmpty()) return std::make_unique<PdfSurface>(fileFor(pdf_), layout);
    const PrinterBlock pb = settings.printer();
    if (pb.driver() == kPdfDriver) {
        // The built-in PDF printer: its port is the file, or on the desktop
        // the file the user chooses.
        QString file = qtext(UriFromPort(pb.utenhet()));
        // A file URL becomes a plain path, with escapes such as %20 decoded.
        if (file.startsWith("file://")) file = QUrl(file).toLocalFile();
        // partFolder_ is filled once the user has chosen a file for the first letter, so only that
        // one opens the dialog.
        if (askPdfFile && !part.empty() && !partFolder_.isEmpty()) {
            // The further letters of the command go beside the first, each
            // named after its competition.
            file = fileFor(QDir(partFolder_).filePath(ReportPdfName(docName)));
            // Without a confirmReplace callback an existing file is kept and the letter is not
            // written.
            if (QFileInfo::exists(file) && !(confirmReplace && confirmReplace(file))) {
                told_ = true;
                return nullptr;
            }
            return std::make_unique<PdfSurface>(file, layout);
        }
        if (askPdfFile) {
            // With no file in the port the proposal starts in the home directory.
            const QString folder = file.isEmpty() ? QDir::homePath() : QFileInfo(file).absolutePath();
            QString proposed = QDir(folder).filePath(ReportPdfName(docName));
            if (!part.empty()) proposed = PartPdfFile(proposed, part);
            file = askPdfFile(proposed);
            if (file.isEmpty()) {
                told_ = true;  // the user chose not to print
                return nullptr;
            }
            if (!part.empty()) {
                // Remembered for the letters that follow: the folder to write in, and the name
                // that none of them may take again.
                partFolder_ = QFileInfo(file).absolutePath();
                partFiles_ << file;
            }
            return std::make_unique<PdfSurface>(file, layout);
        }
        // No dialog to ask with and no file in the port leaves no target.
        if (file.isEmpty()) return nullptr;
        return std::make_unique<PdfSurface>(fileFor(file), layout);
    }
    const QString queue = qtext(pb.device());
    // Qt must know the queue by this name; an empty name is refused before asking.
    if (queue.isEmpty() || QPrinterInfo::printerInfo(queue).isNull()) return nullptr;
    const QueueState state = queueState(queue);
    if (state.known && !state.accepting) {
        // cupsreject: the queue would refuse the job.
        failed_ = true;
        if (ui_) {
            ShowAnsiMessage(*ui_, 200,
                            utf8ToAnsi("Skrivaren \"" + queue.toStdString() +
                                       "\" tar inte emot utskrifter just nu; ingenting skrevs ut."));
            told_ = true;
        }
        return nullptr;
    }
    auto s = std::make_unique<PrinterSurface>(queue, settings);
    if (!s->ok()) return nullptr;
    // Set only when the surface is usable; releaseSurface needs the name for its messages and for
    // asking the queue's state.
    queue_ = queue;
    return s;
}

void QtPrintHost::tellStopped(std::string_view ansi) {
    if (ui_) ShowAnsiMessage(*ui_, 0, ansi);
}

// The casts find out which kind of surface it is; a null surface matches none and passes through.
void QtPrintHost::releaseSurface(std::unique_ptr<Surface> surface, bool preview) {
    if (auto* pdf = dynamic_cast<PdfSurface*>(surface.get())) {
        // With a fixed file the list grows over all reports; otherwise it holds those of the
        // latest one.
        if (pdf_.isEmpty()) files_.clear();
        files_ += pdf->files();
        // A failed file takes the place of the success notice, so pdfWritten is not called for
        // this report.
        if (!pdf->failedFile().isEmpty()) {
            failed_ = true;
            if (ui_)
                ShowAnsiMessage(*ui_, 200,
                                utf8ToAnsi("PDF-filen \"" + pdf->failedFile().toStdString() +
                                           "\" kunde inte skrivas hel (" + pdf->failureText().toStdString() +
                                           ") och finns inte."));
        } else if (pdfWritten) {
            for (const QString& f : pdf->files()) pdfWritten(f);
        }
    }
    if (auto* printer = dynamic_cast<PrinterSurface*>(surface.get())) {
        if (!printer->refusal().isEmpty()) {
            failed_ = true;
            // Asked again after the job was sent, since a stopped queue still accepts jobs: this
            // is a notice and does not set failed_.
            if (ui_)
                ShowAnsiMessage(*ui_, 200,
                                utf8ToAnsi("Skrivaren \"" + queue_.toStdString() + "\" tog inte emot utskriften (" +
                                           printer->refusal().toStdString() + "); ingenting skrevs ut."));
        } else if (printer->submitted() && queueState(queue_).stopped) {
            // cupsdisable: the job waits in the queue.
            tellStopped(utf8ToAnsi("Skrivaren \"" + queue_.toStdString() +
                                   "\" är stoppad: utskriften väntar i kön tills skrivaren startas igen."));
        }
    }
    if (preview) {
        auto* p = dynamic_cast<PreviewSurface*>(surface.get());
        // The document is handed on by itself, so the window can show it independently of the
        // surface.
        if (p && showPreview) showPreview(p->document());
    }
    // Last, because the pointers above refer to this object.
    surface.reset();
}

// ------------------------------------------------------------ DLG_PRINTER

PrinterDialog::PrinterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("DLG_PRINTER");
    setWindowTitle("Utskrift");
    // Leaves a title bar without a close button, so the print is stopped with Cancel or Escape.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    auto* grid = new QGridLayout;
    // The order on the screen, with 502 above 501; labels_ is still indexed by control number less
    // 500.
    const int order[] = {500, 502, 501, 503, 504, 505, 506, 507, 508};
    int row = 0;
    for (int c : order) {
        auto* l = new QLabel(this);
        l->setObjectName(QString("c%1").arg(c));
        l->setMinimumWidth(360);
        labels_[c - 500] = l;
        grid->addWidget(l, row++, 0);
    }
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("c2");
    connect(cancel, &QPushButton::clicked, this, &PrinterDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(cancel, 0, Qt::AlignHCenter);
    // Not modal, so show() returns and the print goes on while the window is up.
    setModal(false);
}

void PrinterDialog::setText(int control, const QString& text) {
    // Other control numbers are ignored, as they have no label.
    if (control >= 500 && control <= 508) labels_[control - 500]->setText(text);
}

QString PrinterDialog::text(int control) const {
    return control >= 500 && control <= 508 ? labels_[control - 500]->text() : QString();
}

void PrinterDialog::reject() {
    // Only notes the wish and hides the window; dialogCancelled finds the flag later and disposes
    // of the window.
    cancelled_ = true;
    hide();
}

namespace {

// The window a print starts from: the active one, but never a progress
// window "Utskrift" of an earlier print, which is on its way out (a dialog
// owned by it would go with it).
QWidget* printOwner(QWidget* w) {
    while (w && qobject_cast<PrinterDialog*>(w)) w = w->parentWidget();
    return w;
}

}  // namespace

// The callbacks capture this, so the host must stay at its address while they can be called.
DesktopPrintHost::DesktopPrintHost(QWidget* parent) : parent_(printOwner(parent)) {
    showPreview = [this](std::shared_ptr<PreviewDocument> doc) {
        PreviewWindow w(std::move(doc), parent_);
        // Blocks until the preview is closed, so releaseSurface returns only then.
        w.exec();
    };
    askPdfFile = [this](const QString& proposed) {
        // In the folder last written to, the report's name proposed; the
        // dialog asks before it replaces a file.
        QString start = proposed;
        // Only the file name of the proposal is kept; the folder last used takes the place of its
        // own.
        if (!lastPdfFolder().isEmpty()) start = QDir(lastPdfFolder()).filePath(QFileInfo(proposed).fileName());
        QFileDialog dialog(parent_, "Spara utskriften som PDF", start, "PDF-filer (*.pdf)");
        dialog.setObjectName("PdfSaveDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix("pdf");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.selectFile(start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        const QString file = dialog.selectedFiles().first();
        lastPdfFolder() = QFileInfo(file).absolutePath();
        return file;
    };
    confirmReplace = [this](const QString& file) {
        // "No" is the default button, so a hasty Enter keeps the old file.
        return QMessageBox::question(parent_, "Spara utskriften som PDF",
                                     QString::fromUtf8("Filen %1 finns redan. Vill du ersätta den?")
                                         .arg(QDir::toNativeSeparators(file)),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    pdfWritten = [this](const QString& file) {
        if (ui_) ShowAnsiMessage(*ui_, 0, utf8ToAnsi("Utskriften är sparad i " + QDir::toNativeSeparators(file).toStdString()));
    };
}

QString& DesktopPrintHost::lastPdfFolder() {
    // Static, so the folder is shared by all hosts: a new host for the next print starts where the
    // last one saved, until the program ends.
    static QString folder;
    return folder;
}

void DesktopPrintHost::tellStopped(std::string_view ansi) {
    if (ui_) ShowAnsiMessage(*ui_, 201, ansi);
}

DesktopPrintHost::~DesktopPrintHost() {
    if (dialog_) dialog_->deleteLater();
    // Enabled again here as well, so a print that ends early does not leave its window locked.
    if (parent_) parent_->setEnabled(true);
}

void DesktopPrintHost::enableParent(bool on) {
    if (parent_) parent_->setEnabled(on);
}

bool DesktopPrintHost::dialogOpen() {
    dialog_ = new PrinterDialog(parent_);
    dialog_->show();
    // Lets the window be drawn before the work of printing begins.
    QApplication::processEvents();
    return true;
}

void DesktopPrintHost::dialogText(int control, std::string_view ansi) {
    if (dialog_) dialog_->setText(control, qtext(ansi));
}

bool DesktopPrintHost::dialogCancelled() {
    if (!dialog_) return false;
    // A click on Cancel is delivered only while events run, so this has to be called repeatedly
    // during a print. Handlers run here may change dialog_, hence the second test.
    QApplication::processEvents();
    if (!dialog_ || !dialog_->cancelled()) return false;
    dialog_->deleteLater();
    // The answer is true once; later calls find no window and return false.
    dialog_ = nullptr;
    return true;
}

// Can be called without an open window, also after a cancel. Deletion is deferred to the event
// loop, as events for the window may still be waiting.
void DesktopPrintHost::dialogClose() {
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
    dialog_ = nullptr;
}

}  // namespace tallux
