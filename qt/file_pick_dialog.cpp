/*
 * Runs the multi-file pick as a modal dialog built anew for each call, while the presenter holds
 * the state. User actions go to the presenter as text or row numbers, and the widgets are then
 * filled again from what it reports. A single click updates just the name field and the buttons,
 * whereas a double-click, Addera, Radera or a refused OK rebuilds the lists. The caller gets back
 * only whether OK went through; the chosen files stay in the presenter.
 */
#include "file_pick_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ansi.h"

namespace tallux {

namespace {
// The presenter's texts are ANSI and Qt's are Unicode, so text crosses between them through this
// function and its inverse below.
QString q(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
Text a(const QString& s) { return utf8ToAnsi(s.toStdString()); }
}  // namespace

// The handlers below capture p and the locals by reference. That holds because exec() does not
// return until the dialog has closed.
bool QtFilePickView::run(FilePickPresenter& p) {
    QDialog d(owner_);
    d.setObjectName("DLG_FILEPICK");
    d.setWindowTitle(q(p.title()));
    d.setProperty("helpKeyword", QByteArray("IMPORT"));  // the page F1 opens
    auto* grid = new QGridLayout(&d);
    auto* name = new QLineEdit(&d);
    name->setObjectName("c100");
    // The limit applies to setText() as well, so a longer name from the presenter is shown cut to
    // 79 characters.
    name->setMaxLength(79);
    auto* nameLabel = new QLabel(QStringLiteral("Fil&namn:"), &d);
    // The letter after & works as a shortcut only through the buddy: Alt+N puts the focus in the
    // name field.
    nameLabel->setBuddy(name);
    auto* dir = new QLabel(&d);
    dir->setObjectName("c101");
    auto* files = new QListWidget(&d);
    files->setObjectName("c102");
    auto* dirs = new QListWidget(&d);
    dirs->setObjectName("c103");
    auto* filesLabel = new QLabel(QStringLiteral("&Filer:"), &d);
    filesLabel->setBuddy(files);
    auto* dirsLabel = new QLabel(QStringLiteral("&Bibliotek:"), &d);
    dirsLabel->setBuddy(dirs);
    auto* add = new QPushButton(QStringLiteral("&Addera"), &d);
    add->setObjectName("c108");
    auto* del = new QPushButton(QStringLiteral("&Radera"), &d);
    del->setObjectName("c109");
    auto* chosenBox = new QGroupBox(QStringLiteral("Valda filer"), &d);
    auto* chosen = new QListWidget(chosenBox);
    chosen->setObjectName("c111");
    (new QVBoxLayout(chosenBox))->addWidget(chosen);
    // Why Addera or OK took nothing: a file that is not there, a pattern
    // that matches none.
    auto* status = new QLabel(&d);
    status->setObjectName("c1001");
    status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Keeps room for one line while the text is empty; a font 16 pixels high gives at least 22.
    status->setMinimumHeight(status->fontMetrics().height() + 6);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));

    // The name field and the directory right after their labels, across
    // the width of the dialog.
    auto* top = new QGridLayout;
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(name, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Bibliotek:"), &d), 1, 0);
    top->addWidget(dir, 1, 1);
    top->setColumnStretch(1, 1);
    grid->addLayout(top, 0, 0, 2, 3);
    grid->addWidget(filesLabel, 2, 0);
    grid->addWidget(dirsLabel, 2, 1);
    grid->addWidget(files, 3, 0);
    grid->addWidget(dirs, 3, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(del);
    side->addStretch();
    grid->addLayout(side, 3, 2);
    grid->addWidget(chosenBox, 4, 0, 1, 3);
    grid->addWidget(status, 5, 0, 1, 3);
    grid->addWidget(buttons, 6, 0, 1, 3);

    auto enableButtons = [&] {
        const bool on = p.buttonsEnabled();
        add->setEnabled(on);
        del->setEnabled(on);
        buttons->button(QDialogButtonBox::Ok)->setEnabled(on);
    };
    // Clearing and refilling the chosen list emits currentRowChanged. Without this flag, the row
    // -1 from clear() would reach selectChosen() before chosenSelection() is read to restore the
    // selection.
    bool syncing = false;
    auto refresh = [&] {
        syncing = true;
        name->setText(q(p.nameField()));
        dir->setText(q(p.directory()));
        files->clear();
        for (const auto& f : p.files()) files->addItem(q(f));
        dirs->clear();
        for (const auto& x : p.directories()) dirs->addItem(q(x));
        chosen->clear();
        for (const auto& c : p.chosen()) chosen->addItem(q(c));
        chosen->setCurrentRow(p.chosenSelection());
        status->setText(q(p.status()));
        enableButtons();
        syncing = false;
    };
    // A single click only changes the name field: rebuilding the lists here
    // would drop the item under the mouse, and the second click of a
    // double-click would then never arrive.
    auto showName = [&] {
        name->setText(q(p.nameField()));
        enableButtons();
    };
    // textEdited fires for the user's typing but not for setText(), so refresh() and showName() do
    // not feed the name back. The field is not rewritten here, which leaves the cursor in place.
    QObject::connect(name, &QLineEdit::textEdited, &d, [&](const QString& t) {
        p.typeName(a(t));
        enableButtons();
    });
    QObject::connect(files, &QListWidget::itemClicked, &d, [&](QListWidgetItem* it) {
        // Rows serve as indexes into p.files(), since refresh() adds the items in that order.
        p.clickFile(files->row(it));
        showName();
    });
    QObject::connect(files, &QListWidget::itemDoubleClicked, &d, [&](QListWidgetItem* it) {
        // The first click has already gone through clickFile(). The row is taken before refresh(),
        // which deletes the item.
        p.doubleClickFile(files->row(it));
        refresh();
    });
    QObject::connect(dirs, &QListWidget::itemClicked, &d, [&](QListWidgetItem* it) {
        p.clickDirectory(dirs->row(it));
        showName();
    });
    QObject::connect(dirs, &QListWidget::itemDoubleClicked, &d, [&](QListWidgetItem* it) {
        p.doubleClickDirectory(dirs->row(it));
        refresh();
    });
    QObject::connect(chosen, &QListWidget::currentRowChanged, &d, [&](int row) {
        if (!syncing) p.selectChosen(row);
    });
    QObject::connect(add, &QPushButton::clicked, &d, [&] {
        p.add();
        refresh();
    });
    QObject::connect(del, &QPushButton::clicked, &d, [&] {
        p.remove();
        refresh();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        // The presenter can refuse OK; the dialog then stays open and shows its status text.
        if (p.ok())
            d.accept();
        else
            refresh();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    refresh();
    // Must follow refresh(), because setText() drops the selection; typing then replaces the
    // initial name.
    name->selectAll();
    d.resize(620, 480);
    return d.exec() == QDialog::Accepted;
}

}  // namespace tallux
