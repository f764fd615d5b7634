/*
 * Shows the settings presenter in a Qt dialog and carries the user's input back to it. The
 * constructor builds the widgets, opens the presenter, fills the window from it and only then
 * connects the signals. After that the handlers pass the input to the presenter first and copy its
 * resulting state back into the widgets, so the presenter stays the owner of names and selected
 * rows. Text is ANSI on the presenter's side and QString on the window's. Object names such as
 * "c104" carry the control numbers that the F1 help looks up.
 */
#include "konfig_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "ui/main_view.h"

namespace tallux {

namespace {

QString q(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
Text ansi(const QString& s) { return utf8ToAnsi(s.toStdString()); }

// Climbs from the object through its parents to the first name that is "c" followed by a whole
// number. "c104" gives 104; a name like "caption" fails toInt and the climb goes on. The result is
// 0 when no name fits.
int controlNumber(const QObject* o) {
    while (o) {
        const QString name = o->objectName();
        bool ok = false;
        if (name.startsWith('c')) {
            int n = name.mid(1).toInt(&ok);
            if (ok) return n;
        }
        o = o->parent();
    }
    return 0;
}

}  // namespace

KonfigDialogWindow::KonfigDialogWindow(KonfigDialog& presenter, Help* help, QWidget* parent,
                                       std::function<void()> edited)
    : QDialog(parent), presenter_(presenter), help_(help), edited_(std::move(edited)) {
    setObjectName("DLG_KONFIG");
    setWindowTitle(q(KonfigDialog::caption()));
    setProperty("helpOwnF1", true);  // F1 gives the help of the field with the focus

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("DatorID:"), this), 0, 0);
    datorID_ = new QLineEdit(this);
    datorID_->setObjectName("c101");
    datorID_->setMaxLength(static_cast<int>(KonfigDialog::kDatorIDMax));
    grid->addWidget(datorID_, 0, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Utskrifter:"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Etiketter"), this), 1, 2);
    printList_ = new QListWidget(this);
    printList_->setObjectName("c104");
    labelList_ = new QListWidget(this);
    labelList_->setObjectName("c103");
    grid->addWidget(printList_, 2, 1);
    grid->addWidget(labelList_, 2, 2);

    editPrint_ = new QPushButton(QString::fromUtf8("Ändra vald"), this);
    editPrint_->setObjectName("c107");
    editLabel_ = new QPushButton(QString::fromUtf8("Ändra vald"), this);
    editLabel_->setObjectName("c106");
    // The enabled state is read once here; nothing in this window refreshes it later.
    editPrint_->setEnabled(presenter_.enabled(KonfigDialog::kAndraUtskrift));
    editLabel_->setEnabled(presenter_.enabled(KonfigDialog::kAndraEtikett));
    grid->addWidget(editPrint_, 3, 1);
    grid->addWidget(editLabel_, 3, 2);

    klart_ = new QPushButton(QStringLiteral("&Klart"), this);
    klart_->setObjectName("c1");
    klart_->setDefault(true);
    grid->addWidget(klart_, 4, 2);

    // open() comes before fill() because fill() copies the presenter's fields as they stand at
    // that moment.
    presenter_.open();
    fill();

    connect(printList_, &QListWidget::currentRowChanged, this, &KonfigDialogWindow::printChosen);
    connect(labelList_, &QListWidget::currentRowChanged, this, &KonfigDialogWindow::labelChosen);
    connect(klart_, &QPushButton::clicked, this, &KonfigDialogWindow::finish);
    connect(editPrint_, &QPushButton::clicked, this, [this] { edit(true); });
    connect(editLabel_, &QPushButton::clicked, this, [this] { edit(false); });
    // A key press reaches the widget with the focus first, so the filter sits on each control; the
    // watched object then tells which control F1 is about.
    for (QWidget* w : {static_cast<QWidget*>(datorID_), static_cast<QWidget*>(printList_),
                       static_cast<QWidget*>(labelList_), static_cast<QWidget*>(editPrint_),
                       static_cast<QWidget*>(editLabel_), static_cast<QWidget*>(klart_)})
        w->installEventFilter(this);
}

void KonfigDialogWindow::fill() {
    datorID_->setText(q(presenter_.datorID));
    // clear() and setCurrentRow() emit currentRowChanged; blocked, they cannot pass half-filled
    // rows to the presenter as if the user had chosen them.
    QSignalBlocker b1(printList_), b2(labelList_);
    printList_->clear();
    labelList_->clear();
    for (const auto& n : presenter_.printNames) printList_->addItem(q(n));
    for (const auto& n : presenter_.labelNames) labelList_->addItem(q(n));
    printList_->setCurrentRow(presenter_.printRow);
    labelList_->setCurrentRow(presenter_.labelRow);
}

void KonfigDialogWindow::printChosen(int row) {
    // Qt reports row -1 when the list has no current item, and item(-1) would be null.
    if (row < 0) return;
    presenter_.selectPrint(row, ansi(printList_->item(row)->text()));
    // The presenter has the last word on the selected row, which need not be the clicked one. The
    // blocker keeps setCurrentRow() from calling this handler again.
    QSignalBlocker b(printList_);
    printList_->setCurrentRow(presenter_.printRow);
}

// Mirrors printChosen() for the label list and labelRow.
void KonfigDialogWindow::labelChosen(int row) {
    if (row < 0) return;
    presenter_.selectLabel(row, ansi(labelList_->item(row)->text()));
    QSignalBlocker b(labelList_);
    labelList_->setCurrentRow(presenter_.labelRow);
}

void KonfigDialogWindow::edit(bool print) {
    if (print)
        presenter_.editPrint();
    else
        presenter_.editLabel();
    // Row and name are read after the presenter's edit call, so the list shows what that call left
    // behind. One row index serves both the names and the list because fill() adds the items in
    // the order of the names.
    QListWidget* list = print ? printList_ : labelList_;
    const int row = print ? presenter_.printRow : presenter_.labelRow;
    const Text& name = print ? presenter_.printNames[static_cast<std::size_t>(row)]
                             : presenter_.labelNames[static_cast<std::size_t>(row)];
    {
        QSignalBlocker b(list);
        list->item(row)->setText(q(name));
        list->setCurrentRow(row);
    }
    // The callback is optional, and calling an empty std::function throws.
    if (edited_) edited_();
}

// The typed ID reaches the presenter only here, so closing the window another way leaves it
// behind. When klart() returns false the dialog stays open with the text as typed.
void KonfigDialogWindow::finish() {
    presenter_.datorID = ansi(datorID_->text());
    if (presenter_.klart()) accept();
}

bool KonfigDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (help_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        KonfigDialog::showHelp(controlNumber(watched), *help_);
        // Returning true ends the handling of F1 here; without a help object the key takes its
        // normal way.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RunKonfigDialog(Settings& settings, Help* help, QWidget* parent, SettingEditors* editors,
                     std::function<void()> edited) {
    // Declared before the window, which keeps a reference to it, and so destroyed after it.
    KonfigDialog presenter(settings, editors);
    KonfigDialogWindow w(presenter, help, parent, std::move(edited));
    w.exec();
}

}  // namespace tallux
