/*
 * Shows the competition register and passes the user's choices to the CompetitionRegister
 * presenter, which calls back through listChanged and helpLineChanged when there is something to
 * redraw. Controls are tied to the presenter by number: the object name is "c" plus the number,
 * used both to find a button and to tell the presenter which control got the focus. The dialog
 * attaches itself on construction and detaches on destruction, so the presenter must outlive it.
 */
#include "competition_register_dialog.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "competition_form_dialog.h"
#include "entry_fields.h"

namespace tallux::qt {

CompetitionRegisterDialog::CompetitionRegisterDialog(CompetitionRegister& reg, QWidget* parent)
    : QDialog(parent), reg_(reg) {
    setWindowTitle(QStringLiteral("Tävlingar"));
    setProperty("helpKeyword", QByteArray("TAVLINGAR"));  // the page F1 opens
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("c%1").arg(CompetitionRegister::kList));
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Room for a full line in the fixed-width font, plus two characters to spare.
    list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(QString(CompetitionRegister::kLineWidth + 2, QLatin1Char('M'))));
    list_->setMinimumHeight(list_->fontMetrics().height() * 14);
    row->addWidget(list_, 1);
    auto* col = new QVBoxLayout;
    buttons_ = col;
    struct Spec {
        int ctl;
        const char* text;
    };
    const Spec specs[] = {{1, "OK"},
                          {CompetitionRegister::kInsert, "&Insert"},
                          {CompetitionRegister::kChange, "&Ändra"},
                          {CompetitionRegister::kDelete, "&Radera"}};
    for (const auto& s : specs) {
        auto* b = new QPushButton(QString::fromUtf8(s.text), this);
        b->setObjectName(QStringLiteral("c%1").arg(s.ctl));
        // An auto-default button would also be pressed by Enter in the list, where Enter already
        // activates the row and opens it for change.
        b->setAutoDefault(false);
        b->installEventFilter(this);
        col->addWidget(b);
        int ctl = s.ctl;
        // OK just closes the window; the other numbers go to the presenter, which decides what
        // they do.
        if (ctl == 1) connect(b, &QPushButton::clicked, this, &QDialog::accept);
        else connect(b, &QPushButton::clicked, this, [this, ctl] { reg_.button(ctl); });
    }
    col->addStretch(1);
    row->addLayout(col);
    lay->addLayout(row);
    help_ = new QLabel(this);
    help_->setObjectName(QStringLiteral("c%1").arg(CompetitionRegister::kHelpLine));
    help_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lay->addWidget(help_);
    list_->installEventFilter(this);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { reg_.select(r); });
    connect(list_, &QListWidget::itemActivated, this, [this] { reg_.change(); });
    // Attached once the list and help line exist, since the presenter's callbacks write to them.
    // The first fill is then done explicitly.
    reg_.attach(this);
    listChanged();
}

CompetitionRegisterDialog::~CompetitionRegisterDialog() { reg_.attach(nullptr); }

QPushButton* CompetitionRegisterDialog::button(int ctl) const {
    return findChild<QPushButton*>(QStringLiteral("c%1").arg(ctl));
}

// The stretch stays the last layout item, so inserting at count - 1 puts the button right above
// it: four buttons and the stretch count 5, the first added button goes to index 4 and the next to
// 5. The menu belongs to the button and is deleted with it.
QPushButton* CompetitionRegisterDialog::addMenuButton(int ctl, const QString& text, const std::vector<MenuItem>& items) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QStringLiteral("c%1").arg(ctl));
    b->setAutoDefault(false);
    auto* menu = new QMenu(b);
    for (const auto& [label, run] : items) {
        QAction* a = menu->addAction(label);
        connect(a, &QAction::triggered, this, run);
    }
    b->setMenu(menu);
    // Below the register's own buttons, above the stretch.
    buttons_->insertWidget(buttons_->count() - 1, b);
    return b;
}

void CompetitionRegisterDialog::listChanged() {
    // Clearing and refilling moves the current row, and without the blocker each move would reach
    // reg_.select() and overwrite the selection that is read back last.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const auto& line : reg_.lines()) list_->addItem(fromAnsi(line));
    list_->setCurrentRow(reg_.selected());
}

void CompetitionRegisterDialog::helpLineChanged() { help_->setText(fromAnsi(reg_.helpLine())); }

// Focus on "c101", say, is reported as control 101. The event is still passed on, so the widget
// handles its focus as usual.
bool CompetitionRegisterDialog::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        QString n = o->objectName();
        if (n.startsWith(QLatin1Char('c'))) reg_.focus(n.mid(1).toInt());
    }
    return QDialog::eventFilter(o, e);
}

bool QtCompetitionDialogs::runCompetitionForm(CompetitionForm& form) {
    CompetitionFormDialog d(form, parent_);
    return d.exec() == QDialog::Accepted;
}

}  // namespace tallux::qt
