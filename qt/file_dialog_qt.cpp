/*
 * Runs a Qt file dialog set up from a specification and returns the chosen path in ANSI, or
 * nothing when the user cancels. Texts are turned from ANSI to UTF-8 on the way in and back on the
 * way out.
 */
#include "file_dialog_qt.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QStringList>

#include "store/ansi.h"

namespace tallux {

namespace {
QString q(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
}  // namespace

std::optional<Text> QtFileDialog::choose(const FileDialogSpec& spec) {
    QFileDialog d(owner_, q(spec.title));
    // The program's own dialog (not the desktop's), so its labels are ours.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setOption(QFileDialog::ReadOnly, false);
    d.setAcceptMode(spec.kind == FileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open that demands an existing file refuses an unknown name; other opens and every
    // save accept a new one.
    d.setFileMode(spec.kind == FileDialogKind::Open && spec.mustExist ? QFileDialog::ExistingFile
                                                                       : QFileDialog::AnyFile);
    d.setLabelText(QFileDialog::FileName, q(spec.fileNameLabel));
    d.setLabelText(QFileDialog::LookIn, q(spec.directoriesLabel));
    d.setLabelText(QFileDialog::FileType, q(spec.formatLabel));
    d.setLabelText(QFileDialog::Accept, spec.kind == FileDialogKind::Open ? q(spec.caption) : QStringLiteral("OK"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("Avbryt"));
    // A label shows its "&" as a mnemonic only when it has a buddy; the
    // dialog gives one to the file name label alone.
    for (const auto& [label, field] : {std::pair{"lookInLabel", "lookInCombo"}, {"fileTypeLabel", "fileTypeCombo"}}) {
        // These are object names inside Qt's own dialog. If one is not found the pair is skipped,
        // and only the Alt key for that label is lost.
        auto* l = d.findChild<QLabel*>(label);
        auto* w = d.findChild<QComboBox*>(field);
        if (l && w && !l->buddy()) l->setBuddy(w);
    }
    QStringList filters;
    for (const auto& f : spec.filters) {
        QString patterns = q(f.patterns);
        // Qt separates patterns by blanks: the name "Text" with "*.txt;*.csv" becomes "Text (*.txt
        // *.csv)".
        patterns.replace(';', ' ');
        filters << q(f.name) + " (" + patterns + ")";
    }
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        d.selectNameFilter(filters.front());
    }
    // Empty parts of the specification are skipped, leaving Qt's own default for directory, name
    // and extension.
    if (!spec.directory.empty()) d.setDirectory(q(spec.directory));
    if (!spec.fileName.empty()) d.selectFile(q(spec.fileName));
    // Qt adds the extension only to a name typed without one.
    if (!spec.defaultExtension.empty()) d.setDefaultSuffix(q(spec.defaultExtension));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return utf8ToAnsi(d.selectedFiles().front().toStdString());
}

}  // namespace tallux
