// The keyed record engine as the application object sees it.
#pragma once

#include "app/app_ports.h"
#include "app/extendhandles.h"
#include "store/isam.h"

namespace tallux {

class EngineStorePort final : public StorePort {
public:
    EngineStorePort(Store& store, Ui& ui) : store_(store), ui_(ui) {}
    bool init(const std::vector<std::string>& args) override { return Extendhandles(store_, args, ui_); }
    int error() const override { return store_.IsamError(); }
    void shutdown() override { store_.ExitIsam(); }
    Store& store() { return store_; }

private:
    Store& store_;
    Ui& ui_;
};

}  // namespace tallux
