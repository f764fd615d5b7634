/*
 * Builds the two settings windows and runs them modally. Small helpers make each field with its
 * control number, object name and width, and addBase lays out the name, printer and font rows that
 * both windows begin with. Each constructor then adds its own groups below those rows. The
 * constructors only create and place widgets; the presenter passed to the base class is tied to
 * them by control number. QtSettingEditors opens a window over a given presenter and reports
 * whether it was accepted.
 */
#include "print_setting_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "print/pictures.h"

namespace tallux {

using qt::NumberField;
using qt::TextField;

namespace {

// Control 500, for example, gets the object name c500.
QString cname(int ctl) { return QStringLiteral("c%1").arg(ctl); }

// The buddy gets the focus when the user presses Alt and the letter after the ampersand in the
// text.
QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// A field that only shows what the dialog writes into it.
TextField* display(int ctl, int capacity, int chars, QWidget* parent) {
    auto* f = new TextField(ctl, capacity, parent);
    f->setObjectName(cname(ctl));
    f->setReadOnly(true);
    // A read-only field would still take the focus by click or Tab; this keeps it out of the tab
    // order.
    f->setFocusPolicy(Qt::NoFocus);
    f->setMinimumWidth(f->fontMetrics().horizontalAdvance(QLatin1Char('x')) * chars);
    return f;
}

// Here chars sets only the least width, counted in widths of an x; the limit on the text is
// capacity, which is handed to the field.
TextField* text(int ctl, int capacity, int chars, QWidget* parent) {
    auto* f = new TextField(ctl, capacity, parent);
    f->setObjectName(cname(ctl));
    f->setMinimumWidth(f->fontMetrics().horizontalAdvance(QLatin1Char('x')) * chars);
    return f;
}

// Unlike in text(), chars limits what can be typed, so it must have room for the longest value in
// the range, sign included: 3 holds -99 and 999, 6 holds -32768. The width leaves room for three
// more digits.
NumberField* number(int ctl, int32_t min, int32_t max, int chars, QWidget* parent) {
    auto* f = new NumberField(ctl, 16, min, max, parent);
    f->setObjectName(cname(ctl));
    f->setMaxLength(chars);
    f->setMaximumWidth(f->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (chars + 3));
    return f;
}

QCheckBox* check(int ctl, const QString& text, QWidget* parent) {
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(cname(ctl));
    return b;
}

// Name, printer and fonts: the part both dialogs have.
void addBase(qt::EntryScreenDialog& d, QGridLayout* grid) {
    // The Alt letters N, V, S, M and L are used here and K by the Klart button of both windows. A
    // letter used twice in one window makes its shortcut ambiguous, so new texts need other
    // letters.
    QWidget* body = d.body();
    auto* name = text(PrinterSettingsDialog::kNamn, PrinterSettingsDialog::kNameMax, 40, body);
    grid->addWidget(label(QStringLiteral("&Namn:"), name, body), 0, 0);
    grid->addWidget(name, 0, 1, 1, 2);

    auto* printer = display(PrinterSettingsDialog::kPrinterText, static_cast<int>(kPrinterTextMax), 50, body);
    grid->addWidget(new QLabel(QStringLiteral("Skrivare:"), body), 1, 0);
    grid->addWidget(printer, 1, 1);
    grid->addWidget(d.addButton(PrinterSettingsDialog::kValj, QStringLiteral("&Välj")), 1, 2);

    struct Font {
        int button, shown;
        const char* text;
    };
    const Font fonts[] = {{PrinterSettingsDialog::kStor, PrinterSettingsDialog::kStorText, "&Stor"},
                          {PrinterSettingsDialog::kMellan, PrinterSettingsDialog::kMellanText, "&Mellan"},
                          {PrinterSettingsDialog::kLiten, PrinterSettingsDialog::kLitenText, "&Liten"}};
    // The three fonts fill rows 2 to 4, the heading standing only on the first. PrintSettingWindow
    // relies on this and continues at row 5, so another row here means moving its rows down.
    int row = 2;
    for (const Font& f : fonts) {
        grid->addWidget(new QLabel(row == 2 ? QStringLiteral("Typsnitt:") : QString(), body), row, 0);
        grid->addWidget(display(f.shown, PrinterSettingsDialog::kFontTextMax, 50, body), row, 1);
        grid->addWidget(d.addButton(f.button, QString::fromUtf8(f.text)), row, 2);
        ++row;
    }
}

}  // namespace

PrintSettingWindow::PrintSettingWindow(PrintSettingDialog& presenter, QWidget* parent)
    : EntryScreenDialog(presenter, parent) {
    setObjectName(QStringLiteral("DLG_PR"));
    okButton()->setText(QStringLiteral("&Klart"));
    QWidget* b = body();
    auto* lay = new QVBoxLayout(b);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    addBase(*this, grid);
    auto* footer = text(PrintSettingDialog::kFottext, static_cast<int>(PrintSetting::kFottextMax), 50, b);
    grid->addWidget(label(QStringLiteral("&Fottext:"), footer, b), 5, 0);
    grid->addWidget(footer, 5, 1, 1, 2);
    auto* columnsRow = new QHBoxLayout;
    auto* columns = number(PrintSettingDialog::kKolumner, -99, 999, 3, b);
    columnsRow->addWidget(columns);
    columnsRow->addWidget(label(QStringLiteral("k&olumner"), columns, b));
    columnsRow->addSpacing(24);
    columnsRow->addWidget(check(PrintSettingDialog::kForhandstitt, QString::fromUtf8("för&handstitt"), b));
    columnsRow->addStretch(1);
    grid->addLayout(columnsRow, 6, 1, 1, 2);
    lay->addLayout(grid);

    auto* pictures = new QGroupBox(QStringLiteral("Avslutningsbilder"), b);
    auto* pg = new QGridLayout(pictures);
    for (int i = 1; i <= 21; ++i) {
        // The control numbers of the pictures must follow each other from kBild1: picture 5 is
        // kBild1 + 4 and lands in row 1, column 1. Only the label's pointer is passed to fromUtf8,
        // so the label has to end with a null byte.
        auto* c = check(PrintSettingDialog::kBild1 + i - 1, QString::fromUtf8(ClosingPictureLabel(i).data()), pictures);
        // Pictures 18 to 21 have no picture behind them yet.
        if (i >= 18) c->hide();
        pg->addWidget(c, (i - 1) / 3, (i - 1) % 3);
    }
    lay->addWidget(pictures);

    auto* own = new QGroupBox(QStringLiteral("Egen bild"), b);
    auto* og = new QHBoxLayout(own);
    // This button has no Alt letter; V already belongs to the printer's button.
    og->addWidget(addButton(PrintSettingDialog::kValjBild, QString::fromUtf8("Välj")));
    og->addWidget(text(PrintSettingDialog::kBildfil, static_cast<int>(UtskrInst::kBildfilMax), 36, own), 1);
    auto* scale = number(PrintSettingDialog::kBildSkala, -99, 999, 3, own);
    og->addWidget(label(QStringLiteral("i &bredd:"), scale, own));
    og->addWidget(scale);
    og->addWidget(check(PrintSettingDialog::kBildAktiv, QStringLiteral("&Aktiv"), own));
    lay->addWidget(own);
}

LabelSetupWindow::LabelSetupWindow(LabelSetupDialog& presenter, QWidget* parent)
    : EntryScreenDialog(presenter, parent) {
    setObjectName(QStringLiteral("DLG_ETIKETT"));
    okButton()->setText(QStringLiteral("&Klart"));
    QWidget* b = body();
    auto* lay = new QVBoxLayout(b);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    addBase(*this, grid);
    lay->addLayout(grid);

    auto* sheet = new QGroupBox(QString::fromUtf8("Etikettark (tiondels millimeter)"), b);
    auto* sg = new QGridLayout(sheet);
    struct Field {
        int ctl;
        const char* text;
        bool negative;
    };
    // The order of the table is also the order on screen, two fields to a row, left to right.
    const Field fields[] = {
        {LabelSetupDialog::kToppmarginal, "&toppmarginal", true},
        {LabelSetupDialog::kVanstermarginal, "vänstermar&ginal", true},
        {LabelSetupDialog::kBredd, "&bredd", false},
        {LabelSetupDialog::kHojd, "&höjd", false},
        {LabelSetupDialog::kDelningXLed, "delning i &x-led", false},
        {LabelSetupDialog::kDelningYLed, "delning i &y-led", false},
        {LabelSetupDialog::kAntalIBredd, "antal i b&redd", false},
        {LabelSetupDialog::kAntalIHojdled, "antal i hö&jdled", false},
    };
    int i = 0;
    for (const Field& f : fields) {
        // Only the two margins may go below zero. The field goes in column 0 or 2 with its label
        // to the right: for i = 5 that is row 2, columns 2 and 3. Eight fields fill rows 0 to 3,
        // which is why the copies start at row 4.
        auto* n = number(f.ctl, f.negative ? INT16_MIN : 0, INT16_MAX, 6, sheet);
        sg->addWidget(n, i / 2, (i % 2) * 2);
        sg->addWidget(label(QString::fromUtf8(f.text), n, sheet), i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    auto* copies = number(LabelSetupDialog::kKopior, 0, INT16_MAX, 6, sheet);
    sg->addWidget(label(QStringLiteral("Antal k&opior av varje:"), copies, sheet), 4, 0, 1, 2, Qt::AlignRight);
    sg->addWidget(copies, 4, 2);
    sg->addWidget(check(LabelSetupDialog::kBilder, QStringLiteral("B&ilder"), sheet), 4, 3);
    sg->addWidget(check(LabelSetupDialog::kForhandstitt, QString::fromUtf8("förhan&dstitt"), sheet), 5, 3);
    lay->addWidget(sheet);
}

bool QtSettingEditors::run(PrintSettingDialog& dialog) {
    // Without an owner the window is placed over the modal dialog that is open, if there is one,
    // so that it does not end up behind it. exec() blocks until the window closes, so the
    // presenter only has to live through this call.
    PrintSettingWindow w(dialog, owner_ ? owner_ : QApplication::activeModalWidget());
    return w.exec() == QDialog::Accepted;
}

bool QtSettingEditors::run(LabelSetupDialog& dialog) {
    LabelSetupWindow w(dialog, owner_ ? owner_ : QApplication::activeModalWidget());
    return w.exec() == QDialog::Accepted;
}

}  // namespace tallux
