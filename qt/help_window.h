// The help window: the program's HTML help pages in a browser window. The
// help file "TALLUX.hlp" is this page set; "winhelp.hlp" is the page about
// using the help window. Context numbers and key words map to pages.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTextBrowser>

#include "ui/main_view.h"

class QTextBrowser;

namespace tallux {

class HelpWindow : public QMainWindow, public Help {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    void showContext(std::string_view helpFile, int context) override;
    void showKeyword(std::string_view helpFile, std::string_view keyword) override;
    void quit() override;

    // The page (qrc URL) a context number or key word opens; empty when the
    // help file has none.
    static QString PageForContext(std::string_view helpFile, int context);
    static QString PageForKeyword(std::string_view helpFile, std::string_view keyword);

    // The page shown last, in this window or in the help shown over a form.
    QString currentPage() const;
    QTextBrowser* browser();
    // The help shown over the modal form that asked for it (it lives as long
    // as that form); nullptr when there is none.
    QWidget* formHelp() const { return formHelp_; }

    // F1 in every window of the program opens the help of the window in
    // front (the main window keeps its own F1, the help's contents).
    void installF1();
    // The help of a window: its form's Hjälp, else its own page (the
    // property "helpKeyword", a key word of the help file), else that of the
    // window it was opened over, else the contents.
    void showWindowHelp(QWidget* window);
    // The installed help window (nullptr before installF1).
    static HelpWindow* installed();

    // Puts a window that is about to show wholly on the screen of anchor (or
    // the primary screen), frame included: smaller when it must be, moved in
    // when it reaches past an edge.
    static void FitOnScreen(QWidget* w, const QWidget* anchor);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void open(const QString& page);
    QTextBrowser* browser_ = nullptr;
    QPointer<QWidget> formHelp_;
    QPointer<QTextBrowser> formBrowser_;
    QString lastPage_;
};

}  // namespace tallux
