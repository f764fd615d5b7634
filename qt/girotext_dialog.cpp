#include "girotext_dialog.h"

#include <QVBoxLayout>

namespace tallux::qt {

namespace {

// The editor keeps its text in the presenter rather than in the transfer
// buffer, which holds no text this long.
class GirotextEditor : public EditorField {
public:
    explicit GirotextEditor(QWidget* parent) : EditorField(GirotextDialog::kText, parent) {}
    void load(const EntryScreen& s) override {
        if (auto* g = dynamic_cast<const GirotextDialog*>(&s)) setAnsiText(g->editText());
    }
    void store(EntryScreen& s) const override {
        if (auto* g = dynamic_cast<GirotextDialog*>(&s)) g->setEditText(ansiText());
    }

protected:
    QString refusal(const QString& t) const override {
        return fromAnsi(GirotextDialog::LineRefusal(toAnsi(t)));
    }
};

}  // namespace

GirotextDialogView::GirotextDialogView(GirotextDialog& presenter, QWidget* parent)
    : EntryScreenDialog(presenter, parent) {
    setObjectName(QStringLiteral("DLG_GIROTEXT"));
    auto* lay = new QVBoxLayout(body());
    editor_ = new GirotextEditor(body());
    // Nine lines of 30; the line breaks (CR LF) come on top of the 270 characters.
    editor_->setLimits(GirotextDialog::kLineWidth, GirotextDialog::kLines,
                       GirotextDialog::kMaxChars + 2 * (GirotextDialog::kLines - 1));
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setStyleHint(QFont::Monospace);
    editor_->setFont(mono);
    QFontMetrics fm(mono);
    editor_->setMinimumSize(fm.horizontalAdvance(QLatin1Char('M')) * 32 + 12,
                            fm.lineSpacing() * (GirotextDialog::kLines + 1) + 12);
    lay->addWidget(editor_);
}

}  // namespace tallux::qt
