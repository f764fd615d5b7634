// The windows of the print settings dialog DLG_PR and the label settings
// dialog DLG_ETIKETT over their presenters, and the view that runs them
// from the settings dialog.
#pragma once

#include "app/konfig.h"
#include "app/print_setting_dialog.h"
#include "entry_screen_dialog.h"
#include "giro/label_setup_dialog.h"

namespace tallux {

class PrintSettingWindow : public qt::EntryScreenDialog {
public:
    PrintSettingWindow(PrintSettingDialog& presenter, QWidget* parent = nullptr);
};

class LabelSetupWindow : public qt::EntryScreenDialog {
public:
    LabelSetupWindow(LabelSetupDialog& presenter, QWidget* parent = nullptr);
};

class QtSettingEditors : public SettingEditorsView {
public:
    explicit QtSettingEditors(QWidget* owner = nullptr) : owner_(owner) {}
    bool run(PrintSettingDialog& dialog) override;
    bool run(LabelSetupDialog& dialog) override;

private:
    QWidget* owner_;
};

}  // namespace tallux
