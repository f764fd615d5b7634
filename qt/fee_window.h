// Register ▸ Medlemsavgifter: the club's fee ledger as the treasurer works
// it. "Inställning" (the bankgiro of the club register, the Swish number,
// the due date, the bookkeeping accounts), "Fakturor" (invoices and
// reminders of a fee year), "Betalningar" (a BgMax file read, the payments
// to review assigned by hand), "Status" (every member paid / partly /
// unpaid, the unpaid list printed, the SIE file for the books).
#pragma once

#include <QDialog>

#include <functional>

#include "workspace/fee_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace tallux {

class PrintEngine;
class UtskrInst;
class Workspace;

namespace qt {

class FeeWindow : public QDialog {
    Q_OBJECT
public:
    // print runs a report on the desktop's printer (the current print
    // setting) and returns what the report returned (-1 when it failed).
    using Report = std::function<int32_t(PrintEngine&, const UtskrInst&)>;
    using Print = std::function<int32_t(const Report&)>;
    // Asks for a file to read or write; empty when cancelled.
    using AskFile = std::function<QString(bool save, const QString& title, const QString& filter)>;

    FeeWindow(Workspace& ws, Print print, AskFile askFile, QWidget* parent = nullptr);
    bool opened() const { return ledger_.isOpen(); }

    // The steps the buttons take, for the tests.
    bool saveSetup();
    bool printInvoices(bool reminders);
    bool importFile(const QString& path, bool force);
    bool assignSelected(const QString& memberNumber);
    bool exportSie(const QString& path);
    void refresh();

    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* swishEdit() const { return swish_; }
    QLineEdit* dueEdit() const { return due_; }
    QTableWidget* reviewTable() const { return review_; }
    QTableWidget* statusTable() const { return status_; }
    QPlainTextEdit* log() const { return log_; }
    QSpinBox* yearBox() const { return year_; }
    // The last message shown in the window's message line.
    QString message() const;

private:
    void say(const QString& text, bool error = false);
    // The ledger open for changes, created when the club has none yet.
    bool writable();
    bool confirmForce(const QString& why);
    void fillSetup();

    Workspace& ws_;
    FeeLedger ledger_;
    Print print_;
    AskFile askFile_;
    QTabWidget* tabs_ = nullptr;
    QLabel* bankgiro_ = nullptr;
    QLineEdit *swish_ = nullptr, *due_ = nullptr, *bank_ = nullptr, *income_ = nullptr;
    QSpinBox* year_ = nullptr;
    QComboBox* who_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTableWidget *review_ = nullptr, *status_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* message_ = nullptr;
    std::vector<std::string> reviewKeys_;
public:
    // Answers the question whether a refused file is read anyway (tests).
    std::function<bool(const QString&)> askForce;
};

}  // namespace qt
}  // namespace tallux
