// Where the import log list goes in the program: a print job on the default
// printer ("Courier New", bold), or, where no printer is installed, a window
// that shows the list and saves it as PDF or text.
#pragma once

#include <QString>
#include <vector>

#include "exchange/import.h"

class QWidget;

namespace tallux {

class QtLogList : public LogListSink {
public:
    explicit QtLogList(QWidget* owner = nullptr) : owner_(owner) {}
    void begin(std::string_view documentName) override;
    void line(std::string_view ansi) override { lines_.emplace_back(ansi); }
    void end() override;

    // The list on the printer; false when there is no printer.
    static bool PrintToDefaultPrinter(const QString& name, const std::vector<Text>& lines);
    // The window (modal); returns when closed.
    static void ShowWindow(QWidget* owner, const QString& name, const std::vector<Text>& lines);
    // Writes the lines as a PDF page by page in the log font.
    static bool WritePdf(const QString& path, const QString& name, const std::vector<Text>& lines);

private:
    QWidget* owner_;
    QString name_;
    std::vector<Text> lines_;
};

}  // namespace tallux
