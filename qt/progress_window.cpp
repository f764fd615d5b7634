/*
 * Keeps texts and labels apart: setLine() only stores a line, and flush() moves the stored changes
 * to the labels, so a caller may report far more often than the window repaints. The button and
 * Escape both end in cancelPressed(), and hiding or deleting the window is left to whoever
 * listens.
 */
#include "progress_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ansi.h"

namespace tallux {

namespace {
QString qs(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
// The widest line the program writes: an exported competition's first 72 characters.
constexpr int kLineChars = 72;
}  // namespace

ProgressWindow::ProgressWindow(int lines, const QString& title, bool cancel, QWidget* parent)
    : QDialog(parent), lines_(std::clamp(lines, 1, 8)) {
    setObjectName(cancel ? "DLG_COUNTW" : "DLG_COUNTW1");
    setWindowTitle("Information");
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    if (!title.isEmpty()) {
        auto* t = new QLabel(title, this);
        t->setObjectName("title");
        t->setTextFormat(Qt::PlainText);
        lay->addWidget(t);
    }
    for (int i = 0; i < 8; ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QString("c%1").arg(101 + i));
        labels_[i]->setTextFormat(Qt::PlainText);
        const QFontMetrics fm = labels_[i]->fontMetrics();
        // An 'n' of 7 pixels gives 7 * 72 = 504 pixels; one of 4 gives 288, so the floor of 320
        // applies.
        labels_[i]->setFixedSize(std::max(320, fm.horizontalAdvance(QLatin1Char('n')) * kLineChars), fm.height());
        labels_[i]->setVisible(i < lines_);
        lay->addWidget(labels_[i]);
    }
    if (cancel) {
        cancel_ = new QPushButton("Avbryt", this);
        cancel_->setObjectName("c2");
        connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::cancelPressed);
        lay->addWidget(cancel_, 0, Qt::AlignHCenter);
    }
}

void ProgressWindow::setLine(int line, std::string_view ansi) { texts_.set(line, ansi); }

QString ProgressWindow::line(int n) const { return qs(texts_.text(n)); }

QString ProgressWindow::shownLine(int n) const { return n >= 1 && n <= 8 ? labels_[n - 1]->text() : QString(); }

void ProgressWindow::flush() {
    for (int n : texts_.takePending()) {
        labels_[n - 1]->setText(qs(texts_.text(n)));
        ++updates_;
    }
}

// QDialog::reject() is not called, so Escape never hides the window by itself, and does nothing
// without a button.
void ProgressWindow::reject() {
    if (cancel_) emit cancelPressed();
}

}  // namespace tallux
