#include "import_log_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QAbstractListModel>
#include <QListView>
#include <QTextStream>
#include <QVBoxLayout>

#include "file_dialog_qt.h"
#include "print_surface.h"
#include "store/ansi.h"

namespace tallux {

namespace {

QString q(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }

// The program's own save dialog (Swedish labels) for name + "." + ext in
// the current directory; empty when cancelled.
QString askSavePath(QWidget* owner, const QString& name, const char* ext, const char* filter) {
    // The dialog takes ANSI text, so the Qt path is converted on the way in and the chosen one
    // back on the way out.
    const Text start = utf8ToAnsi((QDir::currentPath() + "/" + name + "." + ext).toStdString());
    QtFileDialog dialog(owner);
    const auto chosen =
        dialog.choose(BuildFileDialogSpec(FileDialogKind::Save, false, start, filter, "Spara fil som..."));
    return chosen ? q(*chosen) : QString();
}

// Courier New, height 36 at 300 dpi, bold (Liberation Mono where Courier New is missing).
QFont logFont(QPaintDevice* dev) {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    f.setItalic(false);
    // The size follows the device's resolution, so the print is equally large on paper everywhere:
    // 36 pixels at 300 dpi, 72 at 600. qMax is there because Qt requires a pixel size above zero.
    f.setPixelSize(qMax(1, 36 * dev->logicalDpiY() / 300));
    return f;
}

// Lines top to bottom, a new page when the page is full.
void paintLines(QPagedPaintDevice& dev, const std::vector<Text>& lines) {
    QPainter p(&dev);
    const QFont f = logFont(&dev);
    p.setFont(f);
    // Measured against the device, not the screen; otherwise the line height would not fit the
    // font as printed.
    const QFontMetrics fm(f, &dev);
    const int h = fm.lineSpacing();
    // Half an inch, for example 150 pixels at 300 dpi; used at the left, top and bottom.
    const int margin = dev.logicalDpiY() / 2;
    int y = margin;
    for (const auto& l : lines) {
        // Tested before drawing, so a line that would reach into the bottom margin moves whole to
        // the next page.
        if (y + h > dev.height() - margin) {
            dev.newPage();
            y = margin;
        }
        // drawText takes the baseline, not the top of the line, hence the ascent. Lines are not
        // wrapped; a long one runs on past the right edge.
        p.drawText(margin, y + fm.ascent(), q(l));
        y += h;
    }
}

// The log lines as the list shows them, converted to Unicode row by row.
class LogLinesModel : public QAbstractListModel {
public:
    LogLinesModel(const std::vector<Text>& lines, const QFont& font, QObject* parent)
        : QAbstractListModel(parent), lines_(lines) {
        // Every line is as wide as the longest (one byte a character in the
        // fixed-pitch font), so that a long line is scrolled to, not cut.
        std::size_t longest = 0;
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].size() > lines_[longest].size()) longest = i;
        const QFontMetrics fm(font);
        lineSize_ = QSize(lines_.empty() ? 0 : fm.horizontalAdvance(q(lines_[longest])) + 8, fm.height());
    }
    QSize lineSize() const { return lineSize_; }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::SizeHintRole) return lineSize_;
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(lines_.size()))
            return {};
        return q(lines_[static_cast<std::size_t>(index.row())]);
    }

private:
    const std::vector<Text>& lines_;
    QSize lineSize_;
};

}  // namespace

void QtLogList::begin(std::string_view documentName) {
    name_ = q(documentName);
    lines_.clear();
}

void QtLogList::end() {
    // On the screen; on paper only when the user asks there.
    ShowWindow(owner_, name_, lines_);
    lines_.clear();
}

bool QtLogList::Print(QPrinter& printer, const QString& name, const std::vector<Text>& lines) {
    printer.setDocName(name);
    paintLines(printer, lines);
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

bool QtLogList::WritePdf(const QString& path, const QString& name, const std::vector<Text>& lines) {
    return WritePdfWhole(path, [&](QPdfWriter& pdf) {
        pdf.setTitle(name);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        paintLines(pdf, lines);
        return true;
    });
}

void QtLogList::ShowWindow(QWidget* owner, const QString& name, const std::vector<Text>& lines) {
    QDialog d(owner);
    d.setObjectName("ImportLogWindow");
    d.setWindowTitle(name);
    d.setProperty("helpKeyword", QByteArray("IMPORT"));  // the page F1 opens
    auto* v = new QVBoxLayout(&d);
    // A list over the lines themselves: a line is converted when it comes
    // into view, so a log of tens of thousands of lines opens at once and
    // stays complete.
    auto* text = new QListView(&d);
    text->setObjectName("logText");
    text->setUniformItemSizes(true);
    text->setSelectionMode(QAbstractItemView::ExtendedSelection);
    text->setEditTriggers(QAbstractItemView::NoEditTriggers);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A long line (the check's, a long import message) is scrolled to, not cut.
    text->setTextElideMode(Qt::ElideNone);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    text->setFont(f);
    auto* model = new LogLinesModel(lines, f, text);
    text->setModel(model);
    // Wide enough for the longest line where the screen allows it.
    int width = 700;
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        width = std::clamp(model->lineSize().width() + 60, 700, std::max(700, screen->availableGeometry().width() * 9 / 10));
    v->addWidget(text);
    auto* row = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("Skriv &ut..."), &d);
    print->setObjectName("printButton");
    auto* pdf = new QPushButton(QStringLiteral("Spara som &PDF..."), &d);
    auto* txt = new QPushButton(QStringLiteral("Spara som &text..."), &d);
    auto* close = new QPushButton(QStringLiteral("&Stäng"), &d);
    row->addWidget(print);
    row->addWidget(pdf);
    row->addWidget(txt);
    row->addStretch();
    row->addWidget(close);
    v->addLayout(row);
    QObject::connect(close, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(print, &QPushButton::clicked, &d, [&] {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog ask(&printer, &d);
        ask.setWindowTitle(QStringLiteral("Skriv ut importloggen"));
        if (ask.exec() != QDialog::Accepted) return;
        if (!Print(printer, name, lines))
            QMessageBox::warning(&d, QStringLiteral("error"),
                                 QString::fromUtf8("Importloggen kunde inte skrivas ut på ") + printer.printerName());
    });
    QObject::connect(pdf, &QPushButton::clicked, &d, [&] {
        const QString path = askSavePath(&d, name, "pdf", "PDF|*.pdf|");
        if (!path.isEmpty() && !WritePdf(path, name, lines))
            QMessageBox::warning(&d, QStringLiteral("error"), QStringLiteral("Kan ej skapa filen ") + path);
    });
    QObject::connect(txt, &QPushButton::clicked, &d, [&] {
        const QString path = askSavePath(&d, name, "txt", "Text|*.txt|");
        if (path.isEmpty()) return;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QMessageBox::warning(&d, QStringLiteral("error"), QStringLiteral("Kan ej skapa filen ") + path);
            return;
        }
        std::string all;
        for (const auto& l : lines) {
            all += ansiToUtf8(l);
            all += '\n';
        }
        if (file.write(all.data(), static_cast<qint64>(all.size())) != static_cast<qint64>(all.size()))
            QMessageBox::warning(&d, QStringLiteral("error"), QStringLiteral("Kan ej skriva filen ") + path);
    });
    d.resize(width, 500);
    d.exec();
}

}  // namespace tallux
