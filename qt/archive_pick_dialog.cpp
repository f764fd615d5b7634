/*
 * Shows the archives of a folder as rows of a table and turns the user's pick into an index into
 * the vector the caller passed. chooseArchive runs the dialog modally and reads chosen() only
 * after it was accepted, while a cancelled dialog gives -1. The constructor adds one row per
 * archive in the vector's order and leaves sorting off, so that row number and vector index are
 * the same number; chosen() rests on that.
 */
#include "archive_pick_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tallux {

namespace {

QString u8(const std::string& s) { return QString::fromStdString(s); }

// The damaged case comes first, so the automatic flag and the reason of an unreadable archive are
// not looked at. An automatic one with the reason "x" gives "automatisk (x)", with an empty reason
// just "automatisk".
QString kindText(const ArchiveInfo& a) {
    if (!a.readable) return QStringLiteral("skadat");
    return a.automatic ? QStringLiteral("automatisk") + (a.reason.empty() ? QString() : " (" + u8(a.reason) + ")")
                       : QStringLiteral("manuell");
}

}  // namespace

ArchivePickDialog::ArchivePickDialog(const std::string& folder, const std::vector<ArchiveInfo>& archives,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName("DLG_RESTORE");
    setWindowTitle(QStringLiteral("Återställ säkerhetskopia"));
    setProperty("helpKeyword", QByteArray("FILVARD"));  // the page F1 opens
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Säkerhetskopior i %1:").arg(QFile::decodeName(QByteArray::fromStdString(folder))), this);
    // Otherwise a folder name that looks like markup would be shown as rich text.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    list_ = new QTreeWidget(this);
    list_->setObjectName("c101");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Slag"), QStringLiteral("Klubbar"),
                            QStringLiteral("Filer"), QStringLiteral("Arkiv")});
    label->setBuddy(list_);
    for (const auto& a : archives) {
        QStringList clubs;
        for (const auto& c : a.clubs) clubs << u8(c);
        // An unreadable archive keeps its row, or the rows after it would no longer match their
        // indexes; its problem text takes the column of the clubs.
        auto* item = new QTreeWidgetItem(list_, {a.readable ? u8(a.created) : QStringLiteral("?"), kindText(a),
                                                 a.readable ? clubs.join(", ") : u8(a.problem),
                                                 a.readable ? QString::number(a.files.size()) : QString(),
                                                 QFile::decodeName(QByteArray::fromStdString(a.fileName))});
        item->setToolTip(2, clubs.join("\n"));
    }
    for (int c = 0; c < 5; ++c) list_->resizeColumnToContents(c);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("&Återställ"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName("c1");
    auto* cancel = buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("c2");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { ok_->setEnabled(list_->currentItem() != nullptr); });
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    // With an empty list no current item is ever set and the handler above does not run, so the
    // button is disabled here.
    ok_->setEnabled(list_->currentItem() != nullptr);
    list_->setFocus();
    resize(860, 320);
}

int ArchivePickDialog::chosen() const {
    auto* item = list_->currentItem();
    return item ? list_->indexOfTopLevelItem(item) : -1;
}

int QtArchiveChooser::chooseArchive(const std::string& folder, const std::vector<ArchiveInfo>& archives) {
    ArchivePickDialog dlg(folder, archives, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return -1;
    return dlg.chosen();
}

}  // namespace tallux
