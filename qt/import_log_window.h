// Where the import log list goes in the program: the log window, which
// shows the list, prints it on a printer the user chooses when asked
// ("Courier New", bold) and saves it as PDF or text.
#pragma once

#include <QString>
#include <vector>

#include "exchange/import.h"

class QPrinter;
class QWidget;

namespace tallux {

class QtLogList : public LogListSink {
public:
    explicit QtLogList(QWidget* owner = nullptr) : owner_(owner) {}
    void begin(std::string_view documentName) override;
    void line(std::string_view ansi) override { lines_.emplace_back(ansi); }
    void end() override;

    // The list on a printer; false when it did not reach it.
    static bool Print(QPrinter& printer, const QString& name, const std::vector<Text>& lines);
    // The window (modal, object name "ImportLogWindow"; its button
    // "printButton" asks for the printer with the print dialog); returns
    // when closed.
    static void ShowWindow(QWidget* owner, const QString& name, const std::vector<Text>& lines);
    // Writes the lines as a PDF page by page in the log font.
    static bool WritePdf(const QString& path, const QString& name, const std::vector<Text>& lines);

private:
    QWidget* owner_;
    QString name_;
    std::vector<Text> lines_;
};

}  // namespace tallux
