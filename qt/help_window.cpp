#include "help_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolBar>
#include <QTextBrowser>
#include <QUrl>

#include "store/ansi.h"
#include "store/text.h"

#include <algorithm>

// The help pages are compiled into the static Qt layer; register them before use.
static void initHelpResources() { Q_INIT_RESOURCE(tallux); }

namespace tallux {

namespace {

const char* const kBase = "qrc:/help/";

bool isProgramHelp(std::string_view helpFile) {
    return UpperText(helpFile) == "TALLUX.HLP";
}

bool isHelpOnHelp(std::string_view helpFile) { return UpperText(helpFile) == "WINHELP.HLP"; }

struct ContextPage {
    int context;
    const char* page;
};
const ContextPage kContexts[] = {
    {0, "index.html"},
    {41000, "databibliotek.html"},
    {41002, "installningar.html"},
    {41003, "huvudfonster.html"},
    {41005, "installningar.html#utskrifter"},
};

struct KeywordPage {
    const char* keyword;  // upper case, UTF-8
    const char* page;
};
const KeywordPage kKeywords[] = {
    {"ABOUTIT", "om.html"},
    {"MEDLEMMAR", "medlemmar.html"},
    {"ADRESS", "klubbregister.html#adresser"},
    {"KLUBBREGISTER", "klubbregister.html"},
    {"GIROTEXT", "klubbregister.html#girotext"},
    {"GIRO", "giro.html"},
    {"TAVLINGAR", "tavlingar.html"},
    {"ANMALAN", "anmalan.html"},
    {"LAGANMALAN", "laganmalan.html"},
    {"DATORID", "installningar.html#datorid"},
    {"VÄLJ", "installningar.html#valj"},
    {"AVSLUTNINGSBILDER", "installningar.html#avslutningsbilder"},
    {"IMPORT", "import.html"},
    {"EXPORT", "export.html"},
    {"UTSKRIFTER", "utskrifter.html"},
    {"FILVARD", "filvard.html"},
};

HelpWindow* gInstalled = nullptr;

// The frame a window manager puts around a top-level window: that of a
// window already on screen when this one has none yet.
QMargins frameOf(const QWidget* w, const QWidget* anchor) {
    for (const QWidget* x : {w, anchor ? static_cast<const QWidget*>(anchor->window()) : nullptr}) {
        if (!x || !x->isVisible()) continue;
        const QRect f = x->frameGeometry(), g = x->geometry();
        const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
        if (m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0) return m;
    }
    return {};
}

}  // namespace

// The browser and its bar (Innehåll, Bakåt, Framåt), in the help window and
// in the help shown over a form.
QTextBrowser* makeBrowser(QWidget* owner, QToolBar* bar) {
    auto* browser = new QTextBrowser(owner);
    browser->setObjectName("helpBrowser");
    browser->setOpenLinks(true);
    bar->setObjectName("helpBar");
    auto* contents = bar->addAction("Innehåll");
    QObject::connect(contents, &QAction::triggered, browser,
                     [browser] { browser->setSource(QUrl(QString(kBase) + "index.html")); });
    auto* back = bar->addAction("Bakåt");
    QObject::connect(back, &QAction::triggered, browser, &QTextBrowser::backward);
    QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    auto* fwd = bar->addAction("Framåt");
    QObject::connect(fwd, &QAction::triggered, browser, &QTextBrowser::forward);
    QObject::connect(browser, &QTextBrowser::forwardAvailable, fwd, &QAction::setEnabled);
    back->setEnabled(false);
    fwd->setEnabled(false);
    return browser;
}

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent) {
    initHelpResources();
    setObjectName("helpWindow");
    setWindowTitle("TALLUX – Hjälp");
    resize(620, 520);
}

// The bar and the browser are made when the help is first asked for: most
// runs never open it, and the program starts without them.
QTextBrowser* HelpWindow::browser() {
    if (!browser_) {
        auto* bar = addToolBar("Hjälp");
        browser_ = makeBrowser(this, bar);
        setCentralWidget(browser_);
    }
    return browser_;
}

QString HelpWindow::PageForContext(std::string_view helpFile, int context) {
    if (isHelpOnHelp(helpFile)) return QString(kBase) + "hjalp_om_hjalp.html";
    if (!isProgramHelp(helpFile)) return {};
    for (const auto& c : kContexts)
        if (c.context == context) return QString(kBase) + c.page;
    return QString(kBase) + "index.html";
}

QString HelpWindow::PageForKeyword(std::string_view helpFile, std::string_view keyword) {
    if (isHelpOnHelp(helpFile)) return QString(kBase) + "hjalp_om_hjalp.html";
    if (!isProgramHelp(helpFile)) return {};
    const std::string up = ansiToUtf8(UpperText(keyword));
    for (const auto& k : kKeywords)
        if (up == k.keyword) return QString(kBase) + k.page;
    return QString(kBase) + "index.html";
}

void HelpWindow::FitOnScreen(QWidget* w, const QWidget* anchor) {
    QScreen* screen = anchor ? anchor->screen() : w->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QMargins m = frameOf(w, anchor);
    const int frameW = m.left() + m.right(), frameH = m.top() + m.bottom();
    const QSize most(avail.width() - frameW, avail.height() - frameH);
    QSize size = w->size().boundedTo(most).expandedTo(w->minimumSize().boundedTo(most));
    if (size != w->size()) w->resize(size);
    // In frame coordinates (pos() and move() count the frame in). A window
    // shown before keeps its place when it fits; a new one stands over the
    // window it belongs to.
    QPoint at = w->pos();
    const QSize outer(size.width() + frameW, size.height() + frameH);
    if (!w->testAttribute(Qt::WA_Moved) && anchor && anchor->window()->isVisible()) {
        const QRect a = anchor->window()->frameGeometry();
        at = QPoint(a.center().x() - outer.width() / 2, a.center().y() - outer.height() / 2);
    }
    const int right = avail.left() + avail.width() - outer.width();
    const int bottom = avail.top() + avail.height() - outer.height();
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), right)));
    at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), bottom)));
    if (at != w->pos() || !w->testAttribute(Qt::WA_Moved)) w->move(at);
}

HelpWindow::~HelpWindow() {
    if (gInstalled == this) gInstalled = nullptr;
}

HelpWindow* HelpWindow::installed() { return gInstalled; }

void HelpWindow::installF1() {
    gInstalled = this;
    qApp->installEventFilter(this);
}

bool HelpWindow::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F1 && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QWidget* w = static_cast<QWidget*>(o)->window();
            // The main window has F1 of its own; the settings dialog gives the
            // help of the field with the focus.
            if (w && w->objectName() != QLatin1String("DLG_MAINW") && !w->property("helpOwnF1").toBool()) {
                showWindowHelp(w);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void HelpWindow::showWindowHelp(QWidget* window) {
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == this || w->objectName() == QLatin1String("formHelp")) {
            open(PageForContext("winhelp.hlp", 0));
            return;
        }
        if (w->objectName() == QLatin1String("DLG_MAINW")) break;
        // A form: its own Hjälp button knows its page.
        if (auto* b = w->findChild<QPushButton*>(QStringLiteral("c998"), Qt::FindDirectChildrenOnly);
            b && b->isEnabled() && b->isVisible()) {
            b->click();
            return;
        }
        const QByteArray keyword = w->property("helpKeyword").toByteArray();
        if (!keyword.isEmpty()) {
            showKeyword("TALLUX.hlp", keyword.toStdString());
            return;
        }
    }
    open(PageForContext("TALLUX.hlp", 0));
}

void HelpWindow::open(const QString& page) {
    if (page.isEmpty()) return;
    // A modal form blocks every window but its own: the help it asks for is
    // shown over it, as its own window, so it can be read and scrolled while
    // the form stays open.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        if (!formHelp_ || formHelp_->parentWidget() != modal) {
            if (formHelp_) formHelp_->close();
            auto* d = new QDialog(modal, Qt::Window);
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->setObjectName("formHelp");
            d->setWindowTitle(windowTitle());
            auto* lay = new QVBoxLayout(d);
            lay->setContentsMargins(0, 0, 0, 0);
            auto* bar = new QToolBar("Hjälp", d);
            formBrowser_ = makeBrowser(d, bar);
            lay->addWidget(bar);
            lay->addWidget(formBrowser_, 1);
            d->resize(size());
            FitOnScreen(d, modal);
            // It closes with the form it belongs to.
            if (auto* form = qobject_cast<QDialog*>(modal)) connect(form, &QDialog::finished, d, &QWidget::close);
            formHelp_ = d;
        }
        formBrowser_->setSource(QUrl(page));
        formHelp_->show();
        formHelp_->raise();
        formHelp_->activateWindow();
        lastPage_ = page;
        return;
    }
    browser()->setSource(QUrl(page));
    lastPage_ = page;
    // Wholly on the screen, frame and all, however small the screen.
    FitOnScreen(this, isVisible() ? nullptr : QApplication::activeWindow());
    show();
    raise();
    activateWindow();
    // The window manager's frame is known once the window is up.
    QTimer::singleShot(0, this, [this] { FitOnScreen(this, nullptr); });
}

void HelpWindow::showContext(std::string_view helpFile, int context) { open(PageForContext(helpFile, context)); }

void HelpWindow::showKeyword(std::string_view helpFile, std::string_view keyword) {
    open(PageForKeyword(helpFile, keyword));
}

void HelpWindow::quit() {
    if (formHelp_) formHelp_->close();
    close();
}

QString HelpWindow::currentPage() const {
    if (formHelp_ && formHelp_->isVisible() && formBrowser_ && lastPage_ == formBrowser_->source().toString())
        return formBrowser_->source().toString();
    return browser_ ? browser_->source().toString() : QString();
}

}  // namespace tallux
