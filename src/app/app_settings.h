// The settings file as the application object sees it.
#pragma once

#include "app/app_ports.h"
#include "app/settings.h"

namespace tallux {

// Lets the application object use a Settings object through the SettingsPort interface, mostly by
// passing each call straight on. The directory given at construction is kept and used when load()
// is called, so constructing the port reads nothing. Settings is held by reference and must
// outlive the port; changes made through settings() are seen by the port at once.
class SettingsFilePort final : public SettingsPort {
public:
    // directory: where the settings file lives; empty for the usual place
    // beside the program.
    explicit SettingsFilePort(Settings& s, std::string directory = {}) : s_(s), dir_(std::move(directory)) {}
    void load(int programSlot, bool useFile, std::string_view shortName) override {
        s_.LoadSettings(programSlot, useFile, shortName, dir_);
    }
    bool save() override { return s_.SaveSettings(); }
    void useSlotDirectory() override {
        // When the first call returns false, the second replaces the value, so the directory used
        // before is not kept by mistake.
        if (!s_.block().setDatabibliotek(s_.programDataDirectory())) s_.block().setDatabibliotek("");
    }
    void storeDataDirectoryForSlot() override { s_.StoreDataDirectoryForSlot(); }
    bool chooseDataDirectory() override { return s_.ChooseDataDirectory(); }
    Text dataDirectoryText() const override { return s_.dataDirectoryText(); }
    Text printName() const override { return s_.currentPrintName(); }
    Text labelName() const override { return s_.currentLabelName(); }
    Text programName() const override { return s_.programNamn(); }
    int16_t currentClub() const override { return s_.currentClub(); }
    void setCurrentClub(int16_t n) override { s_.setCurrentClub(n); }
    Settings& settings() { return s_; }

private:
    Settings& s_;
    std::string dir_;
};

}  // namespace tallux
