// The competition register window on the desktop: the list of the year's
// competitions and the buttons OK, &Insert, &Ändra and &Radera over the
// CompetitionRegister presenter, with its help line below.
#pragma once

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

#include "competitions/competition_register.h"

class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace tallux::qt {

class CompetitionRegisterDialog : public QDialog, public CompetitionRegisterView {
public:
    explicit CompetitionRegisterDialog(CompetitionRegister& reg, QWidget* parent = nullptr);
    ~CompetitionRegisterDialog() override;

    QListWidget* list() const { return list_; }
    QLabel* helpLine() const { return help_; }
    QPushButton* button(int ctl) const;
    // A button below the others that opens a menu of commands on the
    // selected competition.
    using MenuItem = std::pair<QString, std::function<void()>>;
    QPushButton* addMenuButton(int ctl, const QString& text, const std::vector<MenuItem>& items);

    void listChanged() override;
    void helpLineChanged() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    CompetitionRegister& reg_;
    QListWidget* list_;
    QLabel* help_;
    QVBoxLayout* buttons_;
};

// The desktop's competition dialog for the register.
class QtCompetitionDialogs : public CompetitionDialogs {
public:
    explicit QtCompetitionDialogs(QWidget* parent) : parent_(parent) {}
    bool runCompetitionForm(CompetitionForm& form) override;

private:
    QWidget* parent_;
};

}  // namespace tallux::qt
