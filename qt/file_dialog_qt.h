// The common open and save dialogs for the system's FileDialog port: a
// QFileDialog with the program's own labels, caption and filters.
#pragma once

#include "exchange/ixport_file.h"

class QWidget;

namespace tallux {

class QtFileDialog : public FileDialog {
public:
    explicit QtFileDialog(QWidget* owner = nullptr) : owner_(owner) {}
    std::optional<Text> choose(const FileDialogSpec& spec) override;

private:
    QWidget* owner_;
};

}  // namespace tallux
