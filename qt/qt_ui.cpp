/*
 * Answers the program's questions with Qt dialogs and keeps the nested progress windows in
 * progress_ as a stack, the innermost last. progressOpen() pushes a level, progressLine() and
 * progressCancelled() let showProgress() run when the throttle is due, and progressClose() pops
 * the level, so each open needs one close even after Cancel. Qt handles events during the work
 * only in showProgress() and in dialogs, which is where a Cancel press arrives. Dialogs take
 * activeWindow() as parent.
 */
#include "qt_ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "ask_number.h"
#include "main_window.h"
#include "progress_window.h"
#include "store/ansi.h"

namespace tallux {

namespace {

QString qs(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }

// Message texts end their lines with CR LF.
QString boxText(std::string_view ansi) {
    QString t = qs(ansi);
    t.replace("\r\n", "\n");
    return t;
}

}  // namespace

// Disabling the owner took the focus from it; it gets the focus back where it was.
void QtUi::Level::release() {
    // The pointers turn null when their widgets are destroyed during the work, and then there is
    // nothing to give back.
    if (!owner) return;
    owner->setEnabled(true);
    // This must follow setEnabled(true), as a disabled widget takes no focus. An owner that
    // already has a focus widget keeps it.
    if (focus && focus->isEnabled() && !owner->focusWidget()) focus->setFocus(Qt::OtherFocusReason);
}

QtUi::~QtUi() {
    // Levels still open give their owners back before their windows go. The progress and output
    // windows have no parent, so nothing else deletes them.
    for (auto& l : progress_) {
        if (l.owner) l.owner->setEnabled(true);
        delete l.window.data();
    }
    delete output_.data();
}

QWidget* QtUi::activeWindow() const {
    // A modal dialog comes before the progress windows because it lies on top of them. The loop
    // runs from the innermost level outwards and passes over levels whose window has been deleted
    // after Cancel.
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    for (int i = progress_.size() - 1; i >= 0; --i)
        if (progress_[i].window) return progress_[i].window;
    if (QWidget* a = QApplication::activeWindow()) return a;
    return main_;
}

void QtUi::mainShown() {
    if (showMainFirst_ && main_ && !main_->isVisible()) {
        // Cleared before show(), so the main window is brought up this way once only.
        showMainFirst_ = false;
        main_->show();
    }
}

void QtUi::statusLine(std::string_view ansi) {
    if (main_) main_->setStatusText(ansi);
}

BoxAnswer QtUi::messageBox(BoxKind kind, std::string_view caption, std::string_view ansi) {
    mainShown();
    // A box during work stands over its progress window, shown by now.
    if (!progress_.isEmpty()) showProgress();
    QMessageBox box(activeWindow());
    box.setWindowTitle(qs(caption));
    box.setText(boxText(ansi));
    // Plain text keeps a '<' in a message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    switch (kind) {
        case BoxKind::YesNo:
        case BoxKind::YesNoDestroys: {
            box.setIcon(QMessageBox::Question);
            auto* yes = box.addButton("&Ja", QMessageBox::YesRole);
            auto* no = box.addButton("&Nej", QMessageBox::NoRole);
            // When Yes would destroy something, Enter answers No. Escape answers No for both
            // kinds.
            box.setDefaultButton(kind == BoxKind::YesNoDestroys ? no : yes);
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? BoxAnswer::Yes : BoxAnswer::No;
        }
        case BoxKind::AbortRetryIgnore: {
            box.setIcon(QMessageBox::Critical);
            auto* abort = box.addButton("&Avbryt", QMessageBox::RejectRole);
            auto* retry = box.addButton("&Försök igen", QMessageBox::AcceptRole);
            auto* ignore = box.addButton("&Ignorera", QMessageBox::DestructiveRole);
            box.setDefaultButton(abort);
            box.setEscapeButton(abort);
            box.exec();
            if (box.clickedButton() == retry) return BoxAnswer::Retry;
            if (box.clickedButton() == ignore) return BoxAnswer::Ignore;
            // Escape and closing the box end here too, so whatever is not an explicit retry or
            // ignore aborts.
            return BoxAnswer::Abort;
        }
        case BoxKind::Info:
        default: {
            box.setIcon(QMessageBox::Warning);  // the exclamation sign
            auto* ok = box.addButton("OK", QMessageBox::AcceptRole);
            box.setDefaultButton(ok);
            box.setEscapeButton(ok);
            box.exec();
            return BoxAnswer::Ok;
        }
    }
}

bool QtUi::progressOpen(int lines, std::string_view title, bool cancel) {
    mainShown();
    QWidget* owner = activeWindow();
    auto* w = new ProgressWindow(lines, qs(title), cancel, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // Each nested window one step lower.
    QPoint at = owner ? owner->frameGeometry().topLeft() + QPoint(40, 60) : QPoint(100, 100);
    // With an owner at (200, 100) the first window stands at (240, 160) and one nested in it at
    // (240, 200).
    if (!progress_.isEmpty() && progress_.back().window) at = progress_.back().window->pos() + QPoint(0, 40);
    w->move(at);
    const int index = progress_.size();
    progress_.push_back(Level{w, owner, false, false, owner ? owner->focusWidget() : nullptr});
    // The handler holds the index and not a reference, since progress_ may move its elements when
    // it grows. Levels come and go only at the end, so the index keeps meaning this level. With w
    // as context the connection ends with the window.
    QObject::connect(w, &ProgressWindow::cancelPressed, w, [this, index] {
        if (index >= progress_.size()) return;
        Level& l = progress_[index];
        // The level stays on the stack, so that progressCancelled() can report it until
        // progressClose() removes it. The owner is usable again at once, but the wait cursor
        // remains until then.
        l.cancelled = true;
        l.release();
        if (l.window) {
            l.window->hide();
            // Deferred, because this runs inside a signal of the window's own button.
            l.window->deleteLater();
        }
    });
    // The window shows itself, disables its owner and sets the hourglass
    // once the work has lasted a tenth of a second. Until then no event is
    // handled, so nothing can reach the owner; what ends sooner flashes no
    // window and repaints no owner.
    throttle_.restart();
    return true;
}

void QtUi::showProgress() {
    for (auto& l : progress_) {
        // A cancelled level is passed over, or its window would come back and its owner be
        // disabled again.
        if (!l.window || l.cancelled) continue;
        l.window->flush();
        if (!l.shown) {
            l.shown = true;
            if (l.owner) l.owner->setEnabled(false);
            // Override cursors stack: one is set for each level shown, and progressClose() takes
            // one off for each level with shown set.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            l.window->show();
        }
    }
    // Let the windows paint and Cancel be pressed during long loops.
    QCoreApplication::processEvents();
}

void QtUi::progressLine(int line, std::string_view ansi) {
    // The text goes to the innermost window only; after its Cancel the text is dropped once the
    // window is gone.
    if (!progress_.isEmpty() && progress_.back().window) progress_.back().window->setLine(line, ansi);
    if (throttle_.due()) showProgress();
}

bool QtUi::progressCancelled() {
    // Asking also handles events when due, so a loop that writes no lines can still be cancelled.
    if (throttle_.due()) showProgress();
    return !progress_.isEmpty() && progress_.back().cancelled;
}

void QtUi::progressClose() {
    if (progress_.isEmpty()) return;
    Level l = progress_.takeLast();
    if (l.shown) {
        l.release();
        QApplication::restoreOverrideCursor();
    }
    // The last state is what the window shows as it goes.
    if (l.window) {
        l.window->flush();
        // After Cancel the window may still wait for its deferred deletion; deleting it here also
        // removes that request.
        delete l.window.data();
    }
}

ProgressWindow* QtUi::progressWindow(int level) const {
    // Level 1 is the outermost. A level whose window was deleted after Cancel gives nullptr as
    // well.
    if (level < 1 || level > progress_.size()) return nullptr;
    return progress_[level - 1].window;
}

std::optional<int32_t> QtUi::askNumber(std::string_view prompt, int32_t value) {
    mainShown();
    AskNumberDialog dlg(qs(prompt), value, activeWindow());
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    auto v = dlg.value();
    // A dialog accepted without a value counts as cancelled.
    if (!v) return std::nullopt;
    return *v;
}

std::string QtUi::askDirectory(std::string_view title, std::string_view preset) {
    mainShown();
    // The preset and the answer are file name bytes in the system's encoding, unlike the title,
    // which is ANSI text.
    QFileDialog dlg(activeWindow(), qs(title), QFile::decodeName(QByteArray(preset.data(), static_cast<int>(preset.size()))));
    dlg.setObjectName("biblioteksval");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The chooser speaks Swedish whether or not Qt's own catalogue is installed.
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Bibliotek:"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("Filnamn:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("Filformat:"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Avbryt"));
    // The name only gives OK something to accept: choosing /data/klubb/dir.dir answers
    // "/data/klubb/". Cancel answers an empty string.
    dlg.selectFile("dir.dir");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    // The answer is the directory part of the chosen path.
    QString dir = QFileInfo(dlg.selectedFiles().first()).absolutePath();
    // The root directory already ends with a slash and must not get a second one.
    if (!dir.endsWith('/')) dir += '/';
    return QFile::encodeName(dir).toStdString();
}

void QtUi::textOutput(std::string_view ansi) {
    mainShown();
    // Made at the first text and then reused: closing the window only hides it, so later texts are
    // added below the earlier ones.
    if (!output_) {
        output_ = new QPlainTextEdit;
        output_->setObjectName("textOutput");
        output_->setReadOnly(true);
        output_->setWindowTitle("TALLUX");
        output_->resize(560, 300);
    }
    output_->appendPlainText(boxText(ansi));
    output_->show();
}

}  // namespace tallux
