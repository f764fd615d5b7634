// The main window DLG_MAINW: six rows of label, value and shade, the status
// line, the buttons and the menu bar MNU_MAINW built from the command table.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <functional>

#include "ui/main_view.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace tallux {

class MainWindow : public QMainWindow, public MainView {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // MainView
    void setRow(int row, std::string_view label, std::string_view value) override;
    void setCommandEnabled(int command, bool enabled) override;
    void setCommandChecked(int command, bool checked) override;
    void setCommandText(int command, std::string_view ansi) override;
    void setCaption(std::string_view ansi) override;

    void setStatusText(std::string_view ansi);

    // What the window reports.
    std::function<void(int)> onCommand;      // menu item, accelerator or button
    std::function<void(int)> onContextHelp;  // F1 or "What's this" on a control
    std::function<void()> onClose;           // the window closes

    QAction* action(int command) const { return actions_.value(command, nullptr); }
    QPushButton* button(int id) const { return buttons_.value(id, nullptr); }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenu();
    void buildRows();
    QMenu* submenu(const QString& path);
    void fillMenu(const QString& top);

    QMap<int, QAction*> actions_;
    QMap<int, QPushButton*> buttons_;
    QMap<QString, QMenu*> menus_;
    QSet<QString> filled_;
    QLabel* labels_[7] = {};
    QLabel* values_[7] = {};
    QFrame* shades_[7] = {};
    QLabel* status_ = nullptr;
    bool closed_ = false;
};

// The control number of a widget named "c<number>" (or of its nearest such
// parent); 0 when none.
int ControlNumber(const QWidget* w);

}  // namespace tallux
