// The list of the backups in a folder, to choose the one to restore: the
// date each was taken, whether it was automatic, its clubs and its files.
#pragma once

#include <QDialog>

#include "app/outside_programs.h"

class QTreeWidget;
class QPushButton;

namespace tallux {

class ArchivePickDialog : public QDialog {
    Q_OBJECT
public:
    ArchivePickDialog(const std::string& folder, const std::vector<ArchiveInfo>& archives, QWidget* parent = nullptr);
    // The chosen row, -1 for none.
    int chosen() const;
    QTreeWidget* list() const { return list_; }

private:
    QTreeWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class QtArchiveChooser final : public ArchiveChooser {
public:
    int chooseArchive(const std::string& folder, const std::vector<ArchiveInfo>& archives) override;
};

}  // namespace tallux
