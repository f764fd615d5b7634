/*
 * Builds the main window from the button and command tables and turns clicks, menu items and
 * shortcuts into one callback, onCommand, that gets the command number. The constructor makes the
 * rows and buttons before the actions, because the menu step also disables the buttons. Actions
 * and buttons are kept in maps under their command number, so one number reaches both. The menus
 * of the menu bar exist from the start but get their contents at the first opening. Text from the
 * tables and setters is ANSI and is converted on its way into the widgets.
 */
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "app/commands.h"
#include "store/ansi.h"

namespace tallux {

namespace {

QString qs(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }

// Indexed by row number, so entry 0 only fills the place before row 1. These texts are UTF-8
// already, unlike the ANSI texts that setRow puts in their place.
const char* const kRowLabels[7] = {"", "Databibliotek:", "Utskrifter:", "Etiketter:", "", "", ""};

}  // namespace

// Climbs from w towards the window until a name is 'c' followed by a whole number: "c2202" gives
// 2202, while an unnamed child of "c2302" gives 2302. A name that starts with 'c' but doesn't
// parse is passed over and the climb goes on. A null w gives 0.
int ControlNumber(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QString n = w->objectName();
        if (n.size() > 1 && n[0] == 'c') {
            bool ok = false;
            int v = n.mid(1).toInt(&ok);
            if (ok) return v;
        }
    }
    return 0;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("DLG_MAINW");
    // Must come before buildMenu, whose last loop disables the buttons made here.
    buildRows();
    buildMenu();
    // F1 opens the help's contents, as the Hjälp menu shows; Shift+F1 gives
    // the pointer for "What's this", the help of the control clicked.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        // Tested at each activation, since the callback is set after construction and calling an
        // empty std::function throws.
        if (onCommand) onCommand(cmd::kHelpContents);
    });
    auto* shiftF1 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this);
    connect(shiftF1, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

// Row r sits in grid line r - 1, and its three widgets are named from 2100, 2200 and 2300 plus r:
// row 2 has label c2102, value c2202 and shade c2302. ControlNumber reads these names back.
void MainWindow::buildRows() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* grid = new QGridLayout;
    for (int r = 1; r <= 6; ++r) {
        auto* label = new QLabel(QString::fromUtf8(kRowLabels[r]), central);
        label->setObjectName(QString("c%1").arg(2100 + r));
        auto* shade = new QFrame(central);
        shade->setObjectName(QString("c%1").arg(2300 + r));
        shade->setFrameShape(QFrame::StyledPanel);
        shade->setFrameShadow(QFrame::Sunken);
        auto* sl = new QHBoxLayout(shade);
        sl->setContentsMargins(4, 2, 4, 2);
        auto* value = new QLabel(shade);
        value->setObjectName(QString("c%1").arg(2200 + r));
        // Plain text keeps QLabel from taking a value that looks like markup for rich text.
        value->setTextFormat(Qt::PlainText);
        sl->addWidget(value);
        grid->addWidget(label, r - 1, 0);
        grid->addWidget(shade, r - 1, 1);
        // Shade and value are hidden separately, so setRow has to show both when a value arrives.
        shade->setVisible(false);
        value->setVisible(false);
        // Rows 5 and 6 appear when set; row 4 is unused.
        label->setVisible(r <= 3);
        labels_[r] = label;
        values_[r] = value;
        shades_[r] = shade;
    }
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
    status_ = new QLabel(central);
    status_->setObjectName("c2999");
    status_->setTextFormat(Qt::PlainText);
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setFrameShadow(QFrame::Sunken);
    // Keeps the line at full text height while the status is empty.
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
    outer->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    for (const auto& b : ButtonTable()) {
        auto* pb = new QPushButton(qs(b.text), central);
        pb->setObjectName(QString("c%1").arg(b.id));
        pb->setAutoDefault(false);
        pb->setVisible(b.visible);
        // With a text set, Qt marks the button as having help in the "What's this" mode. The text
        // itself is shown only while onContextHelp is unset, because eventFilter takes the event
        // otherwise.
        pb->setWhatsThis(qs(b.text));
        pb->installEventFilter(this);
        const int id = b.id;
        connect(pb, &QPushButton::clicked, this, [this, id] {
            if (onCommand) onCommand(id);
        });
        buttons->addWidget(pb);
        buttons_.insert(b.id, pb);
    }
    outer->addLayout(buttons);
    setCentralWidget(central);
    resize(640, 360);
}

// Finds or creates the menu for a path whose parts are split by '|'. For "A|B" it asks itself for
// "A" first and adds "B" to that. Menus are cached under the full path, so equal names below
// different parents stay apart.
QMenu* MainWindow::submenu(const QString& path) {
    if (auto* m = menus_.value(path, nullptr)) return m;
    const int bar = path.lastIndexOf('|');
    const QString name = path.mid(bar + 1);
    // The title lookup takes the table's ANSI form, so the name is converted back first.
    const std::string nameAnsi = utf8ToAnsi(name.toStdString());
    const QString title = qs(SubmenuTitle(nameAnsi));
    QMenu* m = bar < 0 ? menuBar()->addMenu(title) : submenu(path.left(bar))->addMenu(title);
    m->setObjectName("menu_" + name);
    menus_.insert(path, m);
    return m;
}

// Makes an action for each command at once, although the menus are filled later: the setters and
// the Alt accelerators need the actions before a menu has been opened.
void MainWindow::buildMenu() {
    for (const auto& c : CommandTable()) {
        const QString path = qs(c.path);
        // The menu bar's own menus now; what is in them when first opened.
        const QString top = path.section('|', 0, 0);
        // The first command with a new top part creates that menu, so the menu bar follows the
        // order of first appearance in the table.
        if (!menus_.contains(top)) {
            QMenu* m = submenu(top);
            connect(m, &QMenu::aboutToShow, this, [this, top] { fillMenu(top); });
        }
        QString text = qs(c.text);
        auto* a = new QAction(this);
        a->setObjectName(QString("m%1").arg(c.id));
        if (c.accel.starts_with("Alt+")) {
            a->setShortcut(QKeySequence(QString::fromUtf8(c.accel.data(), static_cast<int>(c.accel.size()))));
            a->setShortcutContext(Qt::WindowShortcut);
            a->setShortcutVisibleInContextMenu(true);
            addAction(a);  // the accelerator works before and while the menu is closed
        } else if (!c.accel.empty()) {
            // Shown only: F1 is the help of the focused control.
            text += "\t" + QString::fromUtf8(c.accel.data(), static_cast<int>(c.accel.size()));
        }
        a->setText(text);
        // setChecked has no effect on an action that isn't checkable. Qt flips the mark of a
        // checkable one before it emits triggered, so the command's handler must set the mark it
        // wants through setCommandChecked.
        a->setCheckable(c.rule == Rule::ClubItem || c.rule == Rule::YearItem);
        // Everything starts disabled; a command can be used only after setCommandEnabled has
        // turned it on.
        a->setEnabled(false);
        const int id = c.id;
        connect(a, &QAction::triggered, this, [this, id] {
            if (onCommand) onCommand(id);
        });
        actions_.insert(c.id, a);
    }
    for (auto* b : buttons_) b->setEnabled(false);
}

// A menu of the menu bar gets its submenus and items, in the command table's
// order, just before it opens the first time: most runs open few of them,
// and the window starts without the rest.
void MainWindow::fillMenu(const QString& top) {
    // aboutToShow comes at each opening, so the set limits the walk through the table to the
    // first.
    if (filled_.contains(top)) return;
    filled_.insert(top);
    for (const auto& c : CommandTable()) {
        const QString path = qs(c.path);
        if (path.section('|', 0, 0) != top) continue;
        // Creates a nested menu when its first item turns up, which places it among its neighbours
        // in table order. Only the top menu is connected to aboutToShow, so the whole tree below
        // it is filled here.
        submenu(path)->addAction(actions_.value(c.id));
    }
}

// An empty label or value leaves that part as it is, so a row can be updated in halves but not
// blanked with an empty text.
void MainWindow::setRow(int row, std::string_view label, std::string_view value) {
    if (row < 1 || row > 6) return;
    if (!label.empty()) {
        labels_[row]->setText(qs(label));
        labels_[row]->setVisible(true);
    }
    if (!value.empty()) {
        values_[row]->setText(qs(value));
        values_[row]->setVisible(true);
        shades_[row]->setVisible(true);
    }
}

// A command may have an action, a button or both; a number with neither is ignored.
void MainWindow::setCommandEnabled(int command, bool enabled) {
    if (auto* a = actions_.value(command, nullptr)) a->setEnabled(enabled);
    if (auto* b = buttons_.value(command, nullptr)) b->setEnabled(enabled);
}

void MainWindow::setCommandChecked(int command, bool checked) {
    if (auto* a = actions_.value(command, nullptr)) a->setChecked(checked);
}

void MainWindow::setCommandText(int command, std::string_view ansi) {
    if (auto* a = actions_.value(command, nullptr)) a->setText(qs(ansi));
}

void MainWindow::setCaption(std::string_view ansi) { setWindowTitle(qs(ansi)); }

void MainWindow::setStatusText(std::string_view ansi) { status_->setText(qs(ansi)); }

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::WhatsThis) {
        if (auto* w = qobject_cast<QWidget*>(o); w && onContextHelp) {
            onContextHelp(ControlNumber(w));
            // Taking the event keeps Qt from showing the button's own text as well.
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Closing is always allowed; the files are closed and the settings saved once.
    if (!closed_) {
        // Set before the call, so a close that starts inside onClose doesn't run it again.
        closed_ = true;
        if (onClose) onClose();
    }
    e->accept();
}

}  // namespace tallux
