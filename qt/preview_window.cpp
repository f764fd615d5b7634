/*
 * Shows a finished report page by page on the screen and prints it or saves it as PDF from the
 * same document. Page and zoom changes end in refresh, which works out the scale, hands page and
 * scale to the PreviewPage widget and updates the label and the buttons. The two fitting zooms
 * depend on the room in the scroll area, so resizing runs refresh as well. Printing and saving
 * take the whole document and are independent of the page and zoom shown.
 */
#include "preview_window.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "exchange/ixport_file.h"
#include "file_dialog_qt.h"
#include "font_qt.h"
#include "print_surface.h"
#include "store/ansi.h"

namespace tallux {

// One page on the screen, white on grey, at the window's scale.
class PreviewPage : public QWidget {
public:
    // Keeps a reference only; the window's shared pointer is what holds the document.
    PreviewPage(const PreviewDocument& doc, QWidget* parent) : QWidget(parent), doc_(doc) {}
    // Hides QWidget::show and does not make the widget visible. A page 2400 units wide at scale
    // 0.25 gives a widget of 600 + 24 pixels, the border counted on both sides.
    void show(int page, double scale) {
        page_ = page;
        scale_ = scale;
        setFixedSize(static_cast<int>(doc_.size.width() * scale_) + 2 * kBorder,
                     static_cast<int>(doc_.size.height() * scale_) + 2 * kBorder);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const QRect paper(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder);
        // A shadow 4 pixels right and down; the paper painted next covers all but its edge.
        p.fillRect(paper.translated(4, 4), QColor(0x50, 0x50, 0x50));
        p.fillRect(paper, Qt::white);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Moved before scaling, so the border stays 12 pixels at every zoom and the page is drawn
        // in its own device units.
        p.translate(kBorder, kBorder);
        p.scale(scale_, scale_);
        PaintPreviewPage(p, doc_, page_);
    }

private:
    static constexpr int kBorder = 12;
    const PreviewDocument& doc_;
    int page_ = 0;
    double scale_ = 0.25;
};

namespace {

// The factors of the zoom entries from index 2 on, in the same order; a change in one list needs
// the same change in the other.
const double kPercent[] = {0.5, 0.75, 1.0, 1.5, 2.0};

}  // namespace

PreviewWindow::PreviewWindow(std::shared_ptr<PreviewDocument> doc, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)) {
    setObjectName("PreviewWindow");
    setWindowTitle(QString::fromUtf8("Förhandstitt - ") + doc_->name);
    setProperty("helpKeyword", QByteArray("UTSKRIFTER"));  // the page F1 opens
    prev_ = new QPushButton(QString::fromUtf8("<< &Föregående"), this);
    next_ = new QPushButton(QString::fromUtf8("&Nästa >>"), this);
    pageLabel_ = new QLabel(this);
    pageLabel_->setMinimumWidth(110);
    pageLabel_->setAlignment(Qt::AlignCenter);
    zoom_ = new QComboBox(this);
    zoom_->addItems({"Hela sidan", "Sidbredd", "50 %", "75 %", "100 %", "150 %", "200 %"});
    print_ = new QPushButton("&Skriv ut...", this);
    pdf_ = new QPushButton("Spara som &PDF...", this);
    auto* close = new QPushButton(QString::fromUtf8("S&täng"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(prev_);
    bar->addWidget(pageLabel_);
    bar->addWidget(next_);
    bar->addSpacing(12);
    bar->addWidget(new QLabel("&Zoom:", this));
    // The label was just added, so it is the last item of the bar; as its buddy the zoom box gets
    // the focus on Alt+Z.
    static_cast<QLabel*>(bar->itemAt(bar->count() - 1)->widget())->setBuddy(zoom_);
    bar->addWidget(zoom_);
    bar->addStretch();
    bar->addWidget(print_);
    bar->addWidget(pdf_);
    bar->addWidget(close);

    view_ = new PreviewPage(*doc_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->viewport()->installEventFilter(this);
    auto* box = new QVBoxLayout(this);
    box->addLayout(bar);
    box->addWidget(scroll_, 1);

    connect(prev_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    // Connected after the entries were added: adding them selects the first one, and refresh at
    // that time would find no view_.
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this](int) { refresh(); });
    connect(print_, &QPushButton::clicked, this, &PreviewWindow::print);
    connect(pdf_, &QPushButton::clicked, this, &PreviewWindow::savePdf);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    print_->setEnabled(doc_->pageCount() > 0);
    pdf_->setEnabled(doc_->pageCount() > 0);

    // Without a screen a fixed size stands in, so the window still gets a usable size.
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    resize(std::min(avail.width() * 3 / 4, 1000), avail.height() * 9 / 10);
    refresh();
}

double PreviewWindow::scale() const {
    const int i = zoom_->currentIndex();
    // The 40 pixels cover the two borders of 12 and leave 16 to spare, which keeps a fitted page
    // clear of the scroll bars.
    const QSize room = scroll_->viewport()->size() - QSize(40, 40);
    const double w = doc_->size.width(), h = doc_->size.height();
    // An empty page size would mean a division by zero below.
    if (w <= 0 || h <= 0) return 0.25;
    // The smaller ratio lets both sides fit; the floor of 0.05 keeps the scale positive when the
    // viewport is tiny or not yet laid out.
    if (i == 0) return std::max(0.05, std::min(room.width() / w, room.height() / h));
    if (i == 1) return std::max(0.05, room.width() / w);
    // The page's real size on the screen: 300 device units an inch.
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    // "100 %" is index 4, so the factor is 1.0 and on a 96 dpi screen the scale is 96 / 300 =
    // 0.32.
    return kPercent[std::clamp(i - 2, 0, 4)] * dpi / kPrintDpi;
}

QString PreviewWindow::pageText() const {
    // A document without pages reads "Sida 0 av 0".
    return QString("Sida %1 av %2").arg(doc_->pageCount() ? page_ + 1 : 0).arg(doc_->pageCount());
}

void PreviewWindow::showPage(int page) {
    // Without pages the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; the inner max keeps it at 0.
    page_ = std::clamp(page, 0, std::max(0, doc_->pageCount() - 1));
    refresh();
    // A new page starts at its top. Zooming goes straight to refresh and so does not jump there.
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(int index) { zoom_->setCurrentIndex(index); }

void PreviewWindow::refresh() {
    view_->show(page_, scale());
    pageLabel_->setText(pageText());
    prev_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < doc_->pageCount());
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The percentage zooms do not depend on the window's size.
    if (zoom_->currentIndex() < 2) refresh();
}

bool PreviewWindow::eventFilter(QObject* o, QEvent* e) {
    // The whole-page and page-width zooms follow the room the page has.
    if (o == scroll_->viewport() && e->type() == QEvent::Resize && zoom_->currentIndex() < 2) refresh();
    return QDialog::eventFilter(o, e);
}

// Page keys turn whole pages. Home and End do so only with Ctrl; other keys, Escape among them, go
// on to QDialog.
void PreviewWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageDown: showPage(page_ + 1); return;
        case Qt::Key_PageUp: showPage(page_ - 1); return;
        case Qt::Key_Home:
            if (e->modifiers() & Qt::ControlModifier) { showPage(0); return; }
            break;
        case Qt::Key_End:
            if (e->modifiers() & Qt::ControlModifier) { showPage(doc_->pageCount() - 1); return; }
            break;
        default: break;
    }
    QDialog::keyPressEvent(e);
}

bool PreviewWindow::printTo(QPrinter& printer) { return PrintPreview(*doc_, printer); }

bool PreviewWindow::saveTo(const QString& path) { return WritePreviewPdf(*doc_, path); }

void PreviewWindow::print() {
    QPrinter printer(QPrinter::HighResolution);
    // Layout and name are set before the dialog opens, so it starts from the report's own paper
    // and the job carries its title.
    printer.setPageLayout(doc_->layout);
    printer.setDocName(doc_->name);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle("Skriv ut");
    if (dialog.exec() != QDialog::Accepted) return;
    if (!printTo(printer)) QMessageBox::warning(this, "info", "Generellt skrivarfel");
}

void PreviewWindow::savePdf() {
    // The part after the first colon: "TALLUX:Startlista" proposes "Startlista". A name without a
    // colon gives an empty text and falls back to "utskrift".
    QString name = doc_->name.section(':', 1);
    if (name.isEmpty()) name = "utskrift";
    // The file dialog's specification takes ANSI text, so the path is converted here and the
    // answer converted back below.
    const Text start = utf8ToAnsi((QDir::currentPath() + "/" + name + ".pdf").toStdString());
    QtFileDialog dialog(this);
    const auto chosen = dialog.choose(BuildFileDialogSpec(FileDialogKind::Save, false, start, "PDF|*.pdf|", "Spara fil som..."));
    if (!chosen) return;
    QString path = QString::fromStdString(ansiToUtf8(*chosen));
    // "LISTA.PDF" stays as typed; "lista" becomes "lista.pdf".
    if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
    if (!saveTo(path)) QMessageBox::warning(this, "info", "Kan ej skriva filen " + path);
}

}  // namespace tallux
