// The printer choice dialog DLG_UTENH over its presenter: list 701, "OK"
// (1), "Inställning" (702), "Avbryt" (2).
#pragma once

#include <QDialog>

#include "print/printer_choice.h"

class QListWidget;

namespace tallux {

class PrinterChoiceDialog : public QDialog {
public:
    PrinterChoiceDialog(PrinterChoice& choice, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }

private:
    void take();
    PrinterChoice& choice_;
    QListWidget* list_;
};

class QtPrinterChoiceView : public PrinterChoiceView {
public:
    explicit QtPrinterChoiceView(QWidget* owner = nullptr) : owner_(owner) {}
    void run(PrinterChoice& choice) override;

private:
    QWidget* owner_;
};

}  // namespace tallux
