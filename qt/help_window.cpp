#include "help_window.h"

#include <QAction>
#include <QToolBar>
#include <QTextBrowser>
#include <QUrl>

#include "store/ansi.h"
#include "store/text.h"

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
    {"DATORID", "installningar.html#datorid"},
    {"VÄLJ", "installningar.html#valj"},
    {"AVSLUTNINGSBILDER", "installningar.html#avslutningsbilder"},
};

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent) {
    initHelpResources();
    setObjectName("helpWindow");
    setWindowTitle("TALLUX – Hjälp");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("helpBrowser");
    browser_->setOpenLinks(true);
    setCentralWidget(browser_);
    auto* bar = addToolBar("Hjälp");
    bar->setObjectName("helpBar");
    auto* contents = bar->addAction("Innehåll");
    connect(contents, &QAction::triggered, this, [this] { open(QString(kBase) + "index.html"); });
    auto* back = bar->addAction("Bakåt");
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    auto* fwd = bar->addAction("Framåt");
    connect(fwd, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::forwardAvailable, fwd, &QAction::setEnabled);
    back->setEnabled(false);
    fwd->setEnabled(false);
    resize(620, 520);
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

void HelpWindow::open(const QString& page) {
    if (page.isEmpty()) return;
    browser_->setSource(QUrl(page));
    show();
    raise();
    activateWindow();
}

void HelpWindow::showContext(std::string_view helpFile, int context) { open(PageForContext(helpFile, context)); }

void HelpWindow::showKeyword(std::string_view helpFile, std::string_view keyword) {
    open(PageForKeyword(helpFile, keyword));
}

void HelpWindow::quit() { close(); }

QString HelpWindow::currentPage() const { return browser_->source().toString(); }

}  // namespace tallux
