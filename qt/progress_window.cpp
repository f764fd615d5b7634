#include "progress_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallux {

ProgressWindow::ProgressWindow(int lines, const QString& title, bool cancel, QWidget* parent)
    : QDialog(parent), lines_(std::clamp(lines, 1, 8)) {
    setObjectName(cancel ? "DLG_COUNTW" : "DLG_COUNTW1");
    setWindowTitle("Information");
    setModal(false);
    auto* lay = new QVBoxLayout(this);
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
        labels_[i]->setMinimumWidth(320);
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

void ProgressWindow::setLine(int line, const QString& text) {
    if (line < 1 || line > 8) return;
    labels_[line - 1]->setText(text);
}

QString ProgressWindow::line(int n) const { return n >= 1 && n <= 8 ? labels_[n - 1]->text() : QString(); }

void ProgressWindow::reject() {
    if (cancel_) emit cancelPressed();
}

}  // namespace tallux
