/*
 * Shows the entries of a PrinterChoice in a list and passes the chosen row back to it. The dialog
 * holds only a reference, so the choice must outlive it. Each button that acts on a printer first
 * copies the row into the choice and then calls it, and results are read from the choice, not from
 * the dialog.
 */
#include "printer_choice_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ansi.h"

namespace tallux {

namespace {
QString q(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
}  // namespace

PrinterChoiceDialog::PrinterChoiceDialog(PrinterChoice& choice, QWidget* parent) : QDialog(parent), choice_(choice) {
    setObjectName(QStringLiteral("DLG_UTENH"));
    setWindowTitle(q(PrinterChoice::caption()));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Skrivare (enhet, drivrutin, port):"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("c%1").arg(PrinterChoice::kList));
    label->setBuddy(list_);
    list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
    // Rows follow the order of the entries, so a row number is also an index into them.
    for (const Text& e : choice_.entries) list_->addItem(q(e));
    // A negative index means no selection, and no row is then set.
    if (choice_.selected >= 0) list_->setCurrentRow(choice_.selected);
    lay->addWidget(label);
    lay->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* setup = new QPushButton(QStringLiteral("Inställning"), this);
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ok->setObjectName(QStringLiteral("c%1").arg(PrinterChoice::kOk));
    setup->setObjectName(QStringLiteral("c%1").arg(PrinterChoice::kSetup));
    cancel->setObjectName(QStringLiteral("c%1").arg(PrinterChoice::kCancel));
    ok->setDefault(true);
    // Otherwise the button would become the default on getting focus, and Enter would no longer
    // mean OK.
    setup->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    for (auto* b : {ok, setup, cancel}) buttons->addWidget(b);
    lay->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] {
        // Has to come first, so that ok() sees the row now selected.
        take();
        choice_.ok();
        accept();
    });
    // Leaves the dialog open, so the user can still change the row or cancel afterwards.
    connect(setup, &QPushButton::clicked, this, [this] {
        take();
        choice_.setup();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the OK button, so a double click takes the same steps as pressing it.
    connect(list_, &QListWidget::itemDoubleClicked, ok, &QPushButton::click);
}

void PrinterChoiceDialog::take() {
    // The list can have a current row that is not selected, which counts as no choice and gives
    // -1.
    choice_.selected = list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
}

void QtPrinterChoiceView::run(PrinterChoice& choice) {
    // Without an owner the active modal window becomes the parent, so this dialog opens above it.
    PrinterChoiceDialog dialog(choice, owner_ ? owner_ : QApplication::activeModalWidget());
    dialog.exec();
}

}  // namespace tallux
