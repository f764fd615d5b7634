// What the application object needs from the settings and from the keyed
// record store, as two small interfaces so the main window's logic can run
// against the real settings file or a test's scripted one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class SettingsPort {
public:
    virtual ~SettingsPort() = default;
    // At start: read the settings file (creating it when missing) and make
    // the slot's data directory the current directory.
    virtual void load(int programSlot, bool useFile, std::string_view shortName) = 0;
    // At exit: write the settings back.
    virtual bool save() = 0;
    // The slot's remembered data directory becomes the data directory in use.
    virtual void useSlotDirectory() = 0;
    // At exit: the data directory in use becomes the slot's.
    virtual void storeDataDirectoryForSlot() = 0;
    // Button "Databibliotek": true when a directory was chosen.
    virtual bool chooseDataDirectory() = 0;
    virtual Text dataDirectoryText() const = 0;  // ANSI, row 1
    virtual Text printName() const = 0;          // row 2
    virtual Text labelName() const = 0;          // row 3
    virtual Text programName() const = 0;        // this slot's 8-character name
    virtual int16_t currentClub() const = 0;
    virtual void setCurrentClub(int16_t n) = 0;
};

class StorePort {
public:
    virtual ~StorePort() = default;
    // Initialises the store from the command line (network mode when a
    // parameter contains "/NET"); on failure the diagnostic lines have gone
    // to the text output and error() gives the store's error number.
    virtual bool init(const std::vector<std::string>& args) = 0;
    virtual int error() const = 0;
    virtual void shutdown() = 0;
};

}  // namespace tallux
