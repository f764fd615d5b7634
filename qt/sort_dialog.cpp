/*
 * Shows each line of a SortDialog as a row of three columns and leaves the sorting rules to that
 * object. A double click and Space both end in cycle(), which changes the object and then reads
 * every row again. Rows are made once, so row i is line i and the line count must not change while
 * the dialog is open. Cancel only sets the dialog's result; changes already made in the object are
 * not undone here.
 */
#include "sort_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "multi_pick_dialog.h"

namespace tallux {

SortDialogView::SortDialogView(SortDialog& dialog, QWidget* parent) : QDialog(parent), d_(dialog) {
    setObjectName("DLG_SORTERA");
    setWindowTitle(fromAnsi(d_.caption()));
    list_ = new QTreeWidget(this);
    list_->setObjectName("c100");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(3);
    list_->setHeaderLabels({QString::fromUtf8("Fält"), "Ordning", "Prioritet"});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int i = 0; i < d_.lineCount(); ++i) list_->addTopLevelItem(new QTreeWidgetItem(list_));
    list_->installEventFilter(this);
    // The rows must exist by now, since the height comes from row 0: 17 pixels give a minimum of
    // 204.
    list_->setMinimumHeight(list_->sizeHintForRow(0) * 12);

    auto* hint = new QLabel(QString::fromUtf8("Dubbelklicka på ett fält: stigande, fallande, ej använt"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("c1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("c2");
    buttons->button(QDialogButtonBox::Cancel)->setText("Avbryt");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(hint);
    layout->addWidget(buttons);

    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { cycle(list_->indexOfTopLevelItem(item)); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refresh();
    list_->setCurrentItem(list_->topLevelItem(0));
    list_->setFocus();
}

void SortDialogView::refresh() {
    for (int i = 0; i < d_.lineCount(); ++i) {
        // The line holds its columns separated by tabs; a column without a part is cleared, so no
        // old text stays behind.
        const QStringList parts = fromAnsi(d_.line(i)).split('\t');
        QTreeWidgetItem* item = list_->topLevelItem(i);
        for (int c = 0; c < 3; ++c) item->setText(c, c < parts.size() ? parts[c] : QString());
    }
}

void SortDialogView::cycle(int row) {
    // The row is -1 when no item is current.
    if (row < 0) return;
    d_.doubleClick(row);
    refresh();
}

bool SortDialogView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        cycle(list_->indexOfTopLevelItem(list_->currentItem()));
        // Space stops here, so the tree does not act on it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tallux
