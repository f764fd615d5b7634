/*
 * Shows what a member import plan would change and lets the user accept or refuse it. The
 * constructor copies the plan into labels and two tables, one for changes and one for problems,
 * and the plan itself decides whether the import button can be pressed. confirm() runs the dialog
 * modally and returns the answer; nothing is imported here.
 */
#include "member_import_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "exchange/member_import.h"
#include "store/text.h"

namespace tallux {

namespace {

QString u8(const std::string& s) { return QString::fromStdString(s); }

// An empty list reads "inga"; the names A and B give "A, B".
QString joined(const std::vector<std::string>& v) {
    QStringList parts;
    for (const auto& x : v) parts << u8(x);
    return parts.isEmpty() ? QStringLiteral("inga") : parts.join(QStringLiteral(", "));
}

// The record's fields are ANSI, unlike the plan's own texts, so they are converted once after
// joining. Trimming the right end of each field leaves a single space between the parts.
QString memberText(const MedlRec& m) {
    return u8(ansiToUtf8(TrimRight(m.Lnr()) + " " + TrimRight(m.Efternamn()) + " " + TrimRight(m.Förnamn())));
}

QTableWidget* table(const QStringList& headers, QWidget* parent) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    // The row height follows the font, with 6 pixels to spare, so larger fonts are not cut off.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void addRow(QTableWidget* t, const QStringList& cells) {
    // The count before the insert is the new row's index: with 3 rows present, the new one is row
    // 3. The row must exist before setItem(), which hands the cell items over to the table.
    const int r = t->rowCount();
    t->insertRow(r);
    for (int c = 0; c < cells.size(); ++c) t->setItem(r, c, new QTableWidgetItem(cells[c]));
}

}  // namespace

MemberImportDialog::MemberImportDialog(const MemberImportPlan& plan, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Läs in medlemmar"));
    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(QStringLiteral("Fil: %1\n%2").arg(u8(plan.file), u8(plan.kind)), this);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);
    auto* used = new QLabel(QStringLiteral("Kolumner som används: ") + joined(plan.used), this);
    used->setWordWrap(true);
    layout->addWidget(used);
    auto* left = new QLabel(QStringLiteral("Kolumner som lämnas: ") + joined(plan.left), this);
    left->setWordWrap(true);
    layout->addWidget(left);

    layout->addWidget(new QLabel(plan.members.empty() ? QStringLiteral("Ändringar: inga") : QStringLiteral("Ändringar:"), this));
    changes_ = table({QStringLiteral("Rad"), QStringLiteral("Medlem"), QStringLiteral("Fält"), QStringLiteral("Nu"),
                      QStringLiteral("Blir")},
                     this);
    for (const auto& p : plan.members) {
        // A positive recNo means an existing member, named as before the change; otherwise only
        // the new record has a name to show. A member with three changes takes three rows with the
        // same sheet row and name, and one without changes takes none.
        const QString who = p.recNo > 0 ? memberText(p.before) : QStringLiteral("ny: ") + memberText(p.after);
        for (const auto& c : p.changes)
            addRow(changes_, {QString::number(p.row), who, u8(c.field), u8(c.before), u8(c.after)});
    }
    // Runs after the rows are added, since the widths are measured from the cells.
    changes_->resizeColumnsToContents();
    layout->addWidget(changes_, 3);
    if (plan.members.empty()) changes_->hide();

    // Built even when there are no problems, and then hidden: a child widget outside the layout
    // would otherwise appear on top of the dialog's other contents.
    problems_ = table({QStringLiteral("Rad"), QStringLiteral("Kolumn"), QStringLiteral("Fel")}, this);
    for (const auto& pr : plan.problems)
        addRow(problems_, {pr.row > 0 ? QString::number(pr.row) : QString(), u8(pr.column), u8(pr.text)});
    problems_->resizeColumnsToContents();
    if (!plan.problems.empty()) {
        auto* head = new QLabel(QStringLiteral("Fel som måste rättas i bladet (inget importeras förrän de är rättade):"), this);
        head->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
        layout->addWidget(head);
        // When both tables are shown, their stretch factors 3 and 2 divide the spare height in
        // favour of the changes.
        layout->addWidget(problems_, 2);
    } else {
        problems_->hide();
    }

    const std::vector<std::string> lines = plan.ReportLines();
    // The last report line serves as the summary, so back() relies on ReportLines() returning at
    // least one line.
    summary_ = new QLabel(u8(lines.back()), this);
    layout->addWidget(summary_);

    auto* buttons = new QDialogButtonBox(this);
    import_ = buttons->addButton(QStringLiteral("&Importera"), QDialogButtonBox::AcceptRole);
    // canApply() steers both buttons: when it is false, import is disabled and the other button
    // reads "Stäng", as there is nothing to cancel.
    import_->setEnabled(plan.canApply());
    buttons->addButton(plan.canApply() ? QStringLiteral("Avbryt") : QStringLiteral("Stäng"),
                       QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(820, 520);
}

bool QtMemberImportPreview::confirm(const MemberImportPlan& plan) {
    MemberImportDialog dialog(plan, owner_);
    // Closing the window or pressing Esc counts as a refusal, just like the reject button.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace tallux
