/*
 * Builds the filter dialog from a FilterDialog presenter and writes the user's choices back to it.
 * The ticks and the year are read once, in the constructor, and stored in accept() alone, so
 * Cancel leaves them as they were. Widgets carry their control number in the object name, "c" plus
 * the number, and both showStatus() and accept() parse it back from there.
 */
#include "filter_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "multi_pick_dialog.h"

namespace tallux {

FilterDialogView::FilterDialogView(FilterDialog& dialog, QWidget* parent) : QDialog(parent), d_(dialog) {
    setObjectName("DLG_FILTER");
    setWindowTitle(fromAnsi(d_.caption()));
    auto* grid = new QGridLayout;
    auto addBox = [&](int ctl, int row, int col) {
        auto* b = new QCheckBox(fromAnsi(d_.label(ctl)), this);
        b->setObjectName(QString("c%1").arg(ctl));
        b->setChecked(d_.checked(ctl));
        grid->addWidget(b, row, col);
        boxes_.append(b);
    };
    addBox(FilterDialog::kKategorier, 0, 0);
    // The categories sit side by side in row 0, right of kKategorier: the first gets column 1 + 0,
    // the next 1 + 1.
    for (int ctl = FilterDialog::kFirstCategory; ctl <= FilterDialog::kLastCategory; ++ctl)
        addBox(ctl, 0, 1 + ctl - FilterDialog::kFirstCategory);
    addBox(FilterDialog::kAktiva, 1, 0);
    addBox(FilterDialog::kFunktionarer, 2, 0);
    addBox(FilterDialog::kPersonnummer, 3, 0);
    year_ = new QLineEdit(fromAnsi(d_.fodelsear()), this);
    year_->setObjectName("c141");
    year_->setMaxLength(FilterDialog::kFodelsearWidth);
    year_->setMaximumWidth(year_->fontMetrics().averageCharWidth() * 8);
    grid->addWidget(year_, 3, 1, 1, 2);

    status_ = new QLabel(this);
    status_->setObjectName("c2999");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("c1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("c2");
    buttons->button(QDialogButtonBox::Cancel)->setText("Avbryt");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    // accept() is virtual, so this signal reaches the override below, which stores the fields
    // before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // focusChanged reports focus moves in the whole application, so showStatus() has to drop
    // widgets of other windows and the null sent when focus is lost.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showStatus(now); });
}

void FilterDialogView::showStatus(QWidget* now) {
    if (!now || now->window() != this) return;
    const QString name = now->objectName();
    if (!name.startsWith('c')) return;
    status_->setText(fromAnsi(d_.focus(name.mid(1).toInt())));
}

void FilterDialogView::accept() {
    for (QAbstractButton* b : boxes_) d_.setChecked(b->objectName().mid(1).toInt(), b->isChecked());
    d_.setFodelsear(toAnsi(year_->text()));
    QDialog::accept();
}

}  // namespace tallux
