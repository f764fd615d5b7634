// DLG_FILEPICK: the multi-file pick of the import, bound to its presenter.
#pragma once

#include "exchange/import.h"

class QWidget;

namespace tallux {

class QtFilePickView : public FilePickView {
public:
    explicit QtFilePickView(QWidget* owner = nullptr) : owner_(owner) {}
    bool run(FilePickPresenter& p) override;

private:
    QWidget* owner_;
};

}  // namespace tallux
