/*
 * Shows the member register as a modal dialog and hands what the user does to a MemberRegister
 * presenter, which holds the lines, the selection and the status text. Clicks, keys and pointer
 * moves go to the presenter; listChanged and statusChanged copy its state back into the widgets.
 * The filling_ flag breaks that circle, so rows and selections set by the program are not reported
 * as choices of the user. Row i of the tree is line i of the presenter, so the tree must not be
 * sorted or filtered on its own.
 */
#include "member_register_dialog.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "entry_fields.h"
#include "help_window.h"

namespace tallux::qt {

namespace {
// Position i here is also position i in buttons_; the constructor, button() and eventFilter() rely
// on the two running in step. One more button needs a larger buttons_ and a new bound in the
// loops, which count to 4.
constexpr int kButtons[] = {MemberRegister::kInsert, MemberRegister::kChange, MemberRegister::kDelete,
                            MemberRegister::kClose};
}

MemberRegisterDialog::MemberRegisterDialog(MemberRegister& presenter, QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
    setWindowTitle(fromAnsi(MemberRegister::caption()));
    setProperty("helpKeyword", QByteArray("MEDLEMMAR"));  // the page F1 and Hjälp open
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* frame = new QGroupBox(fromAnsi(MemberRegister::frameText()), this);
    frame->setObjectName(QStringLiteral("c%1").arg(MemberRegister::kFrame));
    auto* inner = new QVBoxLayout(frame);

    // The list box with its tab stop: the name and, in the next column, the class.
    list_ = new QTreeWidget(frame);
    list_->setObjectName(QStringLiteral("c%1").arg(MemberRegister::kList));
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sizes are counted in widths of the letter n, so they follow the font: 27 for the name
    // column, at least 40 for the whole list, with the class taking the rest.
    const int charWidth = list_->fontMetrics().horizontalAdvance(QLatin1Char('n'));
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, charWidth * 27);
    list_->setMinimumSize(charWidth * 40, list_->fontMetrics().height() * 16);
    inner->addWidget(list_);
    top->addWidget(frame, 1);

    auto* side = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        int ctl = kButtons[i];
        auto* b = new QPushButton(fromAnsi(MemberRegister::buttonText(ctl)), this);
        b->setObjectName(QStringLiteral("c%1").arg(ctl));
        // Without an automatic default button, Enter is left to the list, where it activates the
        // current line.
        b->setAutoDefault(false);
        // The filter reads list_ on each pointer entry, so the list has to be created before the
        // buttons.
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, ctl] { press(ctl); });
        buttons_[i] = b;
        side->addWidget(b);
        if (ctl == MemberRegister::kDelete) side->addStretch(1);
    }
    // Hjälp: the members' page of the help.
    help_ = new QPushButton(QStringLiteral("&Hjälp"), this);
    help_->setObjectName(QStringLiteral("c998"));
    help_->setAutoDefault(false);
    connect(help_, &QPushButton::clicked, this, [this] {
        if (HelpWindow* h = HelpWindow::installed()) h->showKeyword("TALLUX.hlp", "MEDLEMMAR");
    });
    side->addWidget(help_);
    top->addLayout(side);
    lay->addLayout(top, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("c%1").arg(MemberRegister::kStatus));
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
    lay->addWidget(status_);

    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    // With no current item the row is -1, and that is passed on as it is.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
        if (!filling_) presenter_.select(list_->indexOfTopLevelItem(list_->currentItem()));
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { presenter_.activate(list_->indexOfTopLevelItem(item)); });

    // Attached only when list_ and status_ exist, since the view methods write to them. The two
    // calls below then load the presenter's present state.
    presenter_.attach(this);
    listChanged();
    statusChanged();
    // The window opens in its list: arrows, Enter and Insert work at once.
    list_->setFocus();
}

// The presenter is a reference and not owned here, so it may outlive the window and must not keep
// a pointer to it.
MemberRegisterDialog::~MemberRegisterDialog() { presenter_.attach(nullptr); }

QPushButton* MemberRegisterDialog::button(int ctl) {
    for (int i = 0; i < 4; ++i)
        if (kButtons[i] == ctl) return buttons_[i];
    // Not one of the four ids; the help button has its own accessor.
    return nullptr;
}

void MemberRegisterDialog::press(int ctl) {
    if (ctl == MemberRegister::kClose) {
        accept();
        return;
    }
    // The focus goes back to the list afterwards, so the arrow keys go on working after a click.
    presenter_.button(ctl);
    list_->setFocus();
}

// Rebuilds all rows. Clearing the tree changes its current item, which without filling_ would
// overwrite the presenter's selection before syncSelection could read it.
void MemberRegisterDialog::listChanged() {
    filling_ = true;
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(presenter_.lineCount());
    for (int i = 0; i < presenter_.lineCount(); ++i) {
        const Text& line = presenter_.line(i);
        // "Anna<tab>D21" gives the columns "Anna" and "D21". A line without a tab is the name as a
        // whole, with an empty class.
        auto tab = line.find('\t');
        QString name = fromAnsi(std::string_view(line).substr(0, tab)).trimmed();
        QString klass = tab == Text::npos ? QString() : fromAnsi(std::string_view(line).substr(tab + 1));
        items.push_back(new QTreeWidgetItem(QStringList{name, klass}));
    }
    list_->addTopLevelItems(items);
    // The flag is a plain bool, not a counter: syncSelection sets and clears it again for itself.
    filling_ = false;
    syncSelection();
}

void MemberRegisterDialog::syncSelection() {
    filling_ = true;
    int sel = presenter_.selected();
    // A row outside the list, such as -1 or any row of an empty list, gives a null item and so
    // clears the current line.
    if (auto* item = list_->topLevelItem(sel)) {
        list_->setCurrentItem(item);
        list_->scrollToItem(item);
    } else {
        list_->setCurrentItem(nullptr);
    }
    filling_ = false;
}

void MemberRegisterDialog::statusChanged() { status_->setText(fromAnsi(presenter_.status())); }

bool MemberRegisterDialog::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Enter) {
        // The pointer over the rows enters the viewport, not the tree itself, so both count as the
        // list.
        if (o == list_->viewport() || o == list_) presenter_.hover(MemberRegister::kList);
        for (int i = 0; i < 4; ++i)
            if (o == buttons_[i]) presenter_.hover(kButtons[i]);
    } else if (e->type() == QEvent::KeyPress && o == list_) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            presenter_.activate(list_->indexOfTopLevelItem(list_->currentItem()));
            // Handled here, so the key does not go on to the tree or the dialog.
            return true;
        }
        // The keypad's Insert counts too; with Shift, Ctrl or Alt the key keeps its usual meaning.
        if (k->key() == Qt::Key_Insert && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            press(MemberRegister::kInsert);  // the key the button is named after
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace tallux::qt
