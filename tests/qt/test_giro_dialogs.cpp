// The desktop views of the giro register: the register window DLG_REGLIST
// "giroregister" and the form dialogs DLG_GIROPN, DLG_GIROBG and DLG_GIROBN,
// driven as a person does (typing into the widgets, pressing the buttons)
// on a real data directory, with the giro file read back from disk after
// the workspace was closed and opened again.
#include <QtTest>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <clocale>
#include <functional>
#include <memory>
#include <string>

#include "giro_dialogs.h"
#include "help_window.h"
#include "qt_ui.h"
#include "qt_club_fixture.h"
#include "store/ansi.h"
#include "store/girorec.h"
#include "store/isam.h"
#include "workspace/workspace.h"

using namespace tallux;

namespace {

// Source literals are UTF-8, so Swedish text goes through here before it is compared with or typed
// into a widget.
QString utf8(const char* s) { return QString::fromUtf8(s); }
// From a widget's text to the encoding of the records. Expected values pass through it too, so
// both sides of a record comparison are in the same encoding.
Text ansi(const QString& s) { return utf8ToAnsi(s.toStdString()); }

// Remembers what reaches the main window's message line.
class LineUi : public test::QuietUi {
public:
    // Builds a Text of its own from the view, so the line can still be read after the register has
    // finished with its buffer.
    void statusLine(std::string_view ansiText) override { lines.emplace_back(ansiText); }
    std::vector<Text> lines;
};

// Finds a form control by object name, the letter c and the control number: control 5 would be
// "c5". The result is null when no such child exists or when it is not a W, so controls other than
// line edits need W named.
template <typename W = QLineEdit>
W* ctl(QWidget* d, int n) {
    return d->findChild<W*>(QStringLiteral("c%1").arg(n));
}

// Typed as on a keyboard: letters beyond ASCII too, "\n" as Return.
void typeText(QWidget* w, const QString& text) {
    // Goes one QChar at a time, enough for å, ä and ö, which are one unit each. sendEvent returns
    // only when the widget has handled the key, so each character has taken effect before the next
    // is sent.
    for (QChar c : text) {
        const bool ret = c == QLatin1Char('\n');
        // Letters carry no key code, only their text, which is what the editors insert. Return
        // needs its real code, since a line break is recognised by the key.
        const int key = ret ? Qt::Key_Return : Qt::Key_unknown;
        const QString t = ret ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QApplication::sendEvent(w, &release);
    }
}

// Into the field, all of its text selected, and typed over.
void typeOver(QWidget* field, const QString& text) {
    // Focus comes first, so that the form sees the field entered and the one before it left, as
    // with the Tab key. An empty text sends no key at all: the selection stays and the old content
    // with it, so this cannot be used to clear a field.
    field->setFocus(Qt::TabFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
    if (auto* editor = qobject_cast<QPlainTextEdit*>(field)) editor->selectAll();
    typeText(field, text);
}

// The form the register opens is modal: act runs on it once it is shown,
// and a form act left open is cancelled, so that a failed check never
// leaves the test waiting on the dialog.
void onForm(std::function<void(qt::GiroFormDialog&)> act) {
    // Call this before the click that opens the form: the click returns only when the modal form
    // is closed, so the work must already be waiting in the event loop. The timer has no parent
    // and deletes itself once it has fired for good.
    auto* poll = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // The timer's copy of act usually holds references to locals of the test. They are still alive
    // because the test stands in the blocking click while act runs.
    QObject::connect(poll, &QTimer::timeout, [poll, act, started] {
        auto* d = dynamic_cast<qt::GiroFormDialog*>(QApplication::activeModalWidget());
        // Keeps polling every 10 ms while no giro form is the active modal widget, and gives up
        // after 5 seconds.
        if (!d && started->elapsed() < 5000) return;
        // Stopped before act runs, because act and the wait below run the event loop themselves; a
        // timer still going would start act a second time on the same form. deleteLater, since
        // this is the timer's own signal.
        poll->stop();
        poll->deleteLater();
        if (!d) return;
        QApplication::setActiveWindow(d);
        if (QTest::qWaitForWindowActive(d)) act(*d);
        // A failed QCOMPARE or QVERIFY in act returns from act only. The form is then still open,
        // and rejecting it lets the blocked click return.
        if (d->isVisible()) d->reject();
    });
    poll->start(10);
}

// A giro record as the form shows it: the editors' lines joined with CR LF.
struct Form {
    // amountTyped is the text for the widget, such as "150,50"; the stored form "150.50" is passed
    // separately where a test needs it.
    QString reference, toAccount, payee, littera, ownAccount, amountTyped;
    QStringList message, sender;
};

// Line feeds, as typeText and the editors' toPlainText use them; crlf makes the record's version
// of the same lines.
QString joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }
Text crlf(const QStringList& lines) { return ansi(lines.join(QStringLiteral("\r\n"))); }

// Fills the form in a fixed order and ends in the amount. The copies field is left alone, so a new
// form keeps its 1. An empty littera works only because the field of a new form is empty already.
void fillForm(qt::GiroFormDialog& d, const Form& f) {
    typeOver(ctl(&d, GiroForm::kReference), f.reference);
    typeOver(d.messageEditor(), joined(f.message) + "\n");  // a final line break is cut at OK
    typeOver(ctl(&d, GiroForm::kToAccount), f.toAccount);
    typeOver(ctl(&d, GiroForm::kRecipient), f.payee);
    typeOver(ctl(&d, GiroForm::kLittera), f.littera);
    typeOver(d.senderEditor(), joined(f.sender));
    typeOver(ctl(&d, GiroForm::kOwnAccount), f.ownAccount);
    typeOver(ctl(&d, GiroForm::kAmount), f.amountTyped);
}

// The numeric locale of the Swedish desktop for as long as it lives.
class SwedishNumbers {
public:
    // setlocale returns a pointer to storage that the next call may overwrite, so the name is
    // copied into a string before the locale is changed.
    SwedishNumbers() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
        // A null result means that the locale is not installed and that nothing was changed; the
        // caller asks ok() and skips the row.
        ok_ = std::setlocale(LC_NUMERIC, "sv_SE.UTF-8") != nullptr;
    }
    // Runs on an early return from a failed check too, so the locale does not leak into the next
    // test.
    ~SwedishNumbers() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

}  // namespace

// Lets a Form travel as a column of test data through addColumn and QFETCH. The macro has to stand
// outside the namespace.
Q_DECLARE_METATYPE(Form)

class TestGiroDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared between dir_ and ws_. Members are destroyed in reverse order, so the workspace goes
    // first, then this, and the directory last.
    LineUi ui_;
    std::unique_ptr<Workspace> ws_;

    // The data directory's workspace with club 1 selected; the club is
    // made on the first open. The giro kind is the club's.
    bool openWorkspace(int giroTyp = 0) {
        // The new workspace is built before the assignment destroys an old one. Callers therefore
        // run closeWorkspace first, so that two workspaces never stand on the same directory.
        ws_ = std::make_unique<Workspace>(ui_);
        if (!dir_->isValid() || !ws_->open(dir_->path().toStdString())) return false;
        Session& s = ws_->session;
        const std::string db = s.blockPath("MedlReda");
        // The club file decides the branch: absent on the first open of a fresh directory, present
        // on a reopen. It has to be created before OpenClubDb can use it.
        if (!QFile::exists(QString::fromStdString(db + ".Dat"))) {
            ws_->store.CreateFileBlock(db, 7892, 0, blocks::NoKeys());
            s.OpenClubDb();
            BlankClub(s.club);
            s.club.setKlubbnamn("OK Tallen");
            int32_t n = 0;
            s.WriteClub(true, n);
            s.CreateMemberFile();
        } else {
            s.OpenClubDb();
            s.SelectClub(1);
        }
        // Set after the club was written or selected, so it is only on the club in memory here. A
        // reopen without an argument goes back to 0, which is why recordOnDisk takes the kind from
        // its caller instead of asking kind().
        s.club.setGiroTyp(giroTyp);
        return s.club.Klubbnamn() == "OK Tallen";
    }
    // Harmless when nothing is open, so cleanup can call it after a test that has already closed
    // the workspace.
    void closeWorkspace() {
        if (ws_) ws_->close();
        ws_.reset();
    }
    // The letter, such as 'P', is what the register and the store are opened with, and it ends the
    // name of the giro file.
    char kind() { return GiroKind(ws_->session.club.GiroTyp()); }

    // The record of a key as it lies in the giro file on disk, read after
    // the workspace was closed and opened again; none when it is not there.
    std::optional<GiroRec> recordOnDisk(char k, const Text& key) {
        // This replaces ws_, and with it ws_->giro. Close the register before calling, and build a
        // new one from the new ws_->giro afterwards.
        closeWorkspace();
        if (!openWorkspace()) return std::nullopt;
        GiroStore& g = ws_->giro;
        if (!g.Open(k)) return std::nullopt;
        // The store is used only to turn the key into a record number, and is closed again before
        // the file is read directly. Zero or less counts as not found.
        const int32_t recNo = g.Find(key);
        g.Close();
        if (recNo <= 0) return std::nullopt;
        QFile f(QString::fromStdString(ws_->session.blockPath(std::string("giro") + k) + ".Dat"));
        // Record n starts at byte n * giro::kSize, so record 1 follows one slot of the same size.
        // The cast keeps the product from being worked out in 32 bits.
        if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(recNo) * giro::kSize)) return std::nullopt;
        GiroRec r;
        // The bytes go into the record unchanged, so the checks see what is on disk and not what
        // the store has in memory. A short read gives no record.
        if (f.read(reinterpret_cast<char*>(r.data()), giro::kSize) != giro::kSize) return std::nullopt;
        return r;
    }

    // Gives -1 when the file cannot be opened, so a check for 0 records fails instead of taking
    // the error for an empty file. Close the register first, as both work on ws_->giro.
    int32_t countIn(char k) {
        GiroStore& g = ws_->giro;
        if (!g.Open(k)) return -1;
        const int32_t n = g.count();
        g.Close();
        return n;
    }

    // A record written straight into the giro file.
    void storeRecord(char k, const Form& f, const QString& amountStored) {
        // Goes around the form, so the amount must already have its stored shape, such as
        // "150.50". A failed QVERIFY leaves only this helper: the failure is recorded, but the
        // calling test goes on.
        GiroStore& g = ws_->giro;
        QVERIFY(g.Open(k));
        // Starts from a blank record, so nothing from an earlier one remains in the bytes that the
        // setters leave alone.
        g.current = GiroRec{};
        g.current.setReference(ansi(f.reference));
        g.current.setMessage(crlf(f.message));
        g.current.setToAccount(ansi(f.toAccount));
        g.current.setRecipient(ansi(f.payee));
        g.current.setLittera(ansi(f.littera));
        g.current.setSender(crlf(f.sender));
        g.current.setOwnAccount(ansi(f.ownAccount));
        g.current.setAmount(ansi(amountStored));
        QVERIFY(g.Save(true));
        g.Close();
    }

    // A form that is accepted as it stands. Its payee and littera give the key "Östra OK_A", which
    // the tests look for in the list and in the file.
    static Form sample() {
        Form f;
        f.reference = "4711";
        f.message = {utf8("Medlemsavgift år 2027"), utf8("Ungdomar födda 2012")};
        f.toAccount = "12 34 56-7";
        f.payee = utf8("Östra OK");
        f.littera = "A";
        f.sender = {utf8("Åsa Ekström"), utf8("Björkvägen 3"), utf8("123 45 Älvsjö")};
        f.ownAccount = "98 76 54-3";
        f.amountTyped = "150,50";
        return f;
    }

private slots:
    // Every case starts from a data directory of its own.
    void init() {
        // One object serves all the tests, so the lines of the previous one must go.
        ui_.lines.clear();
        // Replacing the pointer removes the previous test's directory; cleanup has closed the
        // workspace on it by then.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(openWorkspace());
    }
    void cleanup() {
        closeWorkspace();
        // The tests hand over the address of a local HelpWindow, which is gone when the test
        // returns. The pointer is shared by all the forms, so it must not live on into the next
        // test.
        qt::EntryScreenDialog::SetFormHelp(nullptr);
    }

    // Insert opens the form of the club's giro kind; what is typed into
    // its widgets is what the giro file holds afterwards, the amount in
    // öre exact whichever decimal sign was typed.
    void insertStoresWhatWasTyped_data() {
        QTest::addColumn<int>("giroTyp");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("amountStored");
        QTest::addColumn<bool>("swedish");
        Form p = sample();
        // One decimal is typed and two are stored: "1234,5" becomes "1234.50".
        p.amountTyped = "1234,5";
        QTest::newRow("postgiro, sv_SE") << 0 << "DLG_GIROPN" << "postgiro" << p << "1234.50" << true;
        Form b = sample();
        b.payee = "Bankgirocentralen";
        b.littera = "";
        // The first line is exactly as long as a bankgiro message line may be, 72 characters, and
        // has to arrive uncut.
        b.message = {QString(72, QLatin1Char('x')), utf8("Bokföring hösten 2027")};
        b.amountTyped = "99.95";
        QTest::newRow("bankgiro") << 1 << "DLG_GIROBG" << "bankgiro" << b << "99.95" << false;
        Form bs = b;
        bs.amountTyped = "0,05";
        QTest::newRow("bankgiro, sv_SE, five öre") << 1 << "DLG_GIROBG" << "bankgiro" << bs << "0.05" << true;
        Form n = sample();
        n.littera = "Q2";
        n.amountTyped = "0";  // no amount: stored as the empty text
        QTest::newRow("bankgiro ny") << 2 << "DLG_GIROBN" << "bankgiro" << n << "" << false;
    }
    void insertStoresWhatWasTyped() {
        QFETCH(int, giroTyp);
        QFETCH(QString, resource);
        QFETCH(QString, caption);
        QFETCH(Form, form);
        QFETCH(QString, amountStored);
        QFETCH(bool, swedish);
        // Empty unless the row asks for the Swedish locale. It is destroyed with the test
        // function, also when QSKIP or a failed check returns early.
        std::optional<SwedishNumbers> sv;
        if (swedish) {
            sv.emplace();
            if (!sv->ok()) QSKIP("sv_SE.UTF-8 is not installed (scripts/test.sh generates it)");
        }
        ws_->session.club.setGiroTyp(giroTyp);
        const char k = kind();
        qt::QtGiroDialogs dialogs(nullptr);
        GiroRegister reg(ws_->giro, ui_, dialogs);
        QVERIFY(reg.Open(k));
        qt::GiroRegisterDialog view(reg);
        // The register needs the dialogs and the window needs the register, so the dialogs are
        // made without an owner and get the window once it exists.
        dialogs.setOwner(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.windowTitle(), QStringLiteral("giroregister"));
        QCOMPARE(view.list()->count(), 0);

        // Checks inside the lambda cannot stop the test itself, and if no form opens they never
        // run. The flag, checked after the click, shows that the form did come up.
        bool seen = false;
        onForm([&](qt::GiroFormDialog& d) {
            seen = true;
            QCOMPARE(d.objectName(), resource);
            QCOMPARE(d.windowTitle(), caption);
            // A new form starts at the payee, with one copy.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ctl(&d, GiroForm::kRecipient)));
            QCOMPARE(d.statusText()->text(), QStringLiteral("\"betalningsmottagare\""));
            QCOMPARE(ctl(&d, GiroForm::kCopies)->text(), QStringLiteral("1"));
            fillForm(d, form);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
            // If OK was refused, the failure prints the form's help line, which holds the reason.
            QVERIFY2(!d.isVisible(), qPrintable(d.statusText()->text()));
        });
        QTest::mouseClick(view.button(GiroRegister::kInsert), Qt::LeftButton);
        QVERIFY(seen);
        // The key is the payee alone when the littera is empty, as in "Bankgirocentralen";
        // otherwise both are joined with an underscore, as in "Östra OK_Q2".
        const QString key = form.littera.isEmpty() ? form.payee : form.payee + "_" + form.littera;
        QCOMPARE(view.list()->count(), 1);
        QCOMPARE(view.list()->item(0)->text(), key);
        QCOMPARE(view.list()->currentRow(), 0);
        // Window and register are closed before recordOnDisk, which throws away the workspace they
        // work on.
        view.accept();
        reg.Close();

        const std::optional<GiroRec> r = recordOnDisk(k, ansi(key));
        QVERIFY(r);
        QCOMPARE(r->DeletedMark(), 0);
        QCOMPARE(r->Reference(), ansi(form.reference));
        QCOMPARE(r->Message(), crlf(form.message));
        QCOMPARE(r->ToAccount(), ansi(form.toAccount));
        QCOMPARE(r->Recipient(), ansi(form.payee));
        QCOMPARE(r->Littera(), ansi(form.littera));
        QCOMPARE(r->Sender(), crlf(form.sender));
        QCOMPARE(r->OwnAccount(), ansi(form.ownAccount));
        QCOMPARE(r->Amount(), ansi(amountStored));
        // The rest of the record, from byte 1665 to its end, must be zero on disk: no stray memory
        // may follow the text into the file.
        for (std::size_t i = 1665; i < giro::kSize; ++i) QCOMPARE(int(r->data()[i]), 0);
    }

    // The editors take as many characters and lines as the form of the
    // kind has room for, and no more.
    void editorsKeepTheLimitsOfTheKind_data() {
        QTest::addColumn<char>("kind");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("senderColumns");
        QTest::newRow("P") << 'P' << 35 << 7 << 30;
        QTest::newRow("B") << 'B' << 72 << 10 << 36;
        QTest::newRow("N") << 'N' << 72 << 7 << 36;
    }
    void editorsKeepTheLimitsOfTheKind() {
        QFETCH(char, kind);
        QFETCH(int, columns);
        QFETCH(int, lines);
        QFETCH(int, senderColumns);
        // No store stands behind this form; the callback answers 0 whatever text it is given.
        GiroForm form(kind, [](const Text&) { return 0; });
        qt::GiroFormDialog d(form, true);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // One character too many: for kind P 36 are typed and 35 remain.
        typeOver(d.messageEditor(), QString(columns + 1, QLatin1Char('m')));
        QCOMPARE(d.messageEditor()->toPlainText(), QString(columns, QLatin1Char('m')));
        QStringList many;
        for (int i = 0; i <= lines; ++i) many << QString::number(i);
        typeOver(d.messageEditor(), many.join(QLatin1Char('\n')));
        QCOMPARE(d.messageEditor()->toPlainText().split(QLatin1Char('\n')).size(), lines);
        // Five lines with the first one too long, so both limits are tried at once. Four sender
        // lines remain for all three kinds; only the width differs.
        typeOver(d.senderEditor(), QString(senderColumns + 1, QLatin1Char('s')) + "\n1\n2\n3\n4");
        const QStringList sender = d.senderEditor()->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(sender.size(), 4);
        QCOMPARE(sender.first(), QString(senderColumns, QLatin1Char('s')));
        d.reject();
    }

    // A field the form refuses keeps the dialog open with the message on
    // its help line; Cancel then stores nothing.
    void aRefusedFieldKeepsTheDialogOpen_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // sample() is already stored under "Östra OK_A". Typing "A" over the form's "B" makes the
        // same key a second time.
        QTest::newRow("payee and littera registered") << int(GiroForm::kLittera) << "A"
                                                       << utf8("Mottagare och littera finns redan registrerad. "
                                                               "\"Östra OK_A\" Måste vara unik.");
        // A third decimal is refused, not rounded away.
        QTest::newRow("three decimals") << int(GiroForm::kAmount) << "150,505" << "Ogiltigt nummer";
        QTest::newRow("too many copies") << int(GiroForm::kCopies) << "150"
                                         << utf8("Värdet utanför giltiga gränsvärden");
    }
    void aRefusedFieldKeepsTheDialogOpen() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        storeRecord('P', sample(), "150.50");
        qt::QtGiroDialogs dialogs(nullptr);
        GiroRegister reg(ws_->giro, ui_, dialogs);
        QVERIFY(reg.Open('P'));
        qt::GiroRegisterDialog view(reg);
        dialogs.setOwner(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        bool checked = false;
        onForm([&](qt::GiroFormDialog& d) {
            Form f = sample();
            // Another littera than the stored record's, so that the rest of the form is acceptable
            // and only the field of the row can be refused.
            f.littera = "B";
            fillForm(d, f);
            typeOver(ctl(&d, field), typed);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
            QVERIFY(d.isVisible());
            QCOMPARE(d.statusText()->text(), message);
            // Set only after the checks: if one fails the flag stays false, and onForm cancels the
            // form in place of the click below.
            checked = true;
            QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        });
        QTest::mouseClick(view.button(GiroRegister::kInsert), Qt::LeftButton);
        QVERIFY(checked);
        QCOMPARE(view.list()->count(), 1);
        reg.Close();
        QCOMPARE(countIn('P'), 1);
    }

    // Ändra shows the stored values; a change reaches the file under the
    // new key, Cancel of another edit leaves it, Radera removes it.
    void changeShowsTheStoredValuesAndDeleteRemovesIt() {
        const Form stored = sample();
        storeRecord('P', stored, "150.50");
        qt::QtGiroDialogs dialogs(nullptr);
        GiroRegister reg(ws_->giro, ui_, dialogs);
        QVERIFY(reg.Open('P'));
        qt::GiroRegisterDialog view(reg);
        dialogs.setOwner(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.list()->count(), 1);
        QCOMPARE(view.list()->item(0)->text(), utf8("Östra OK_A"));
        // Ändra works on the selected form, so the row is chosen first.
        view.list()->setCurrentRow(0);

        bool shown = false;
        onForm([&](qt::GiroFormDialog& d) {
            QCOMPARE(d.objectName(), QStringLiteral("DLG_GIROPN"));
            QCOMPARE(ctl(&d, GiroForm::kReference)->text(), stored.reference);
            QCOMPARE(d.messageEditor()->toPlainText(), joined(stored.message));
            QCOMPARE(ctl(&d, GiroForm::kToAccount)->text(), stored.toAccount);
            QCOMPARE(ctl(&d, GiroForm::kRecipient)->text(), stored.payee);
            QCOMPARE(ctl(&d, GiroForm::kLittera)->text(), stored.littera);
            QCOMPARE(d.senderEditor()->toPlainText(), joined(stored.sender));
            QCOMPARE(ctl(&d, GiroForm::kOwnAccount)->text(), stored.ownAccount);
            // The field shows the stored text with its point, not the "150,50" of the sample.
            QCOMPARE(ctl(&d, GiroForm::kAmount)->text(), QStringLiteral("150.50"));
            QCOMPARE(ctl(&d, GiroForm::kCopies)->text(), QStringLiteral("1"));
            // Its own payee and littera pass the test; the littera changes.
            typeOver(ctl(&d, GiroForm::kLittera), "C");
            typeOver(ctl(&d, GiroForm::kAmount), "75");
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
            QVERIFY2(!d.isVisible(), qPrintable(d.statusText()->text()));
            shown = true;
        });
        QTest::mouseClick(view.button(GiroRegister::kChange), Qt::LeftButton);
        QVERIFY(shown);
        // Still one entry: the changed key replaced the old one and did not add a second record.
        QCOMPARE(view.list()->count(), 1);
        QCOMPARE(view.list()->item(0)->text(), utf8("Östra OK_C"));

        // Enter in the list opens it again; Cancel leaves it as it was.
        bool cancelled = false;
        onForm([&](qt::GiroFormDialog& d) {
            typeOver(ctl(&d, GiroForm::kRecipient), "Annan");
            QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
            cancelled = true;
        });
        view.list()->setFocus();
        QTest::keyClick(view.list(), Qt::Key_Return);
        QVERIFY(cancelled);
        QCOMPARE(view.list()->item(0)->text(), utf8("Östra OK_C"));
        view.accept();
        reg.Close();
        std::optional<GiroRec> r = recordOnDisk('P', ansi(utf8("Östra OK_C")));
        QVERIFY(r);
        // "75" was typed; the file holds it with two decimals.
        QCOMPARE(r->Amount(), Text("75.00"));
        QCOMPARE(r->Message(), crlf(stored.message));
        // The old key must be gone from the file too. Each of these two reads reopens the
        // workspace, so the register below is built on the new ws_->giro.
        QVERIFY(!recordOnDisk('P', ansi(utf8("Östra OK_A"))));

        GiroRegister again(ws_->giro, ui_, dialogs);
        QVERIFY(again.Open('P'));
        qt::GiroRegisterDialog view2(again);
        view2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view2));
        // No row is chosen by the test here. The only form is already current in a newly opened
        // register; otherwise the answer would be "Ingen vald", as after the second click below.
        QTest::mouseClick(view2.button(GiroRegister::kDelete), Qt::LeftButton);
        QCOMPARE(view2.list()->count(), 0);
        QCOMPARE(view2.statusText()->text(), QStringLiteral("raderad"));
        QVERIFY(!ui_.lines.empty());
        // Only the last line is compared, so earlier messages do not matter. It arrives in the
        // record encoding and is converted back first.
        QCOMPARE(utf8(ansiToUtf8(ui_.lines.back()).c_str()), utf8("Girot \"Östra OK_C\", raderad..."));
        QTest::mouseClick(view2.button(GiroRegister::kDelete), Qt::LeftButton);
        QCOMPARE(view2.statusText()->text(), QStringLiteral("Ingen vald"));
        view2.accept();
        again.Close();
        closeWorkspace();
        QVERIFY(openWorkspace());
        QCOMPARE(countIn('P'), 0);
    }

    // Radera asks first in a real message box whose default is "Nej": Enter
    // keeps the form, "Ja" deletes it.
    void deleteAsksWithNejTheDefault() {
        storeRecord('P', sample(), "150.50");
        // Takes the place of ui_ in this register, so that the question is put in a real box.
        QtUi boxes;
        qt::QtGiroDialogs dialogs(nullptr);
        GiroRegister reg(ws_->giro, boxes, dialogs);
        QVERIFY(reg.Open('P'));
        qt::GiroRegisterDialog view(reg);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.list()->setCurrentRow(0);
        // Called before the click, which blocks until the box is closed. The two pointers are
        // copied into the lambda; the strings they point to belong to the test and outlive the
        // box.
        auto answer = [](bool yes, QString* asked, QString* byDefault) {
            QTimer::singleShot(0, [=] {
                QMessageBox* box = nullptr;
                // Waits for the box for up to 200 rounds of 10 ms, about 2 seconds. qWait keeps
                // events running, so the box can appear meanwhile.
                for (int i = 0; i < 200 && !box; ++i) {
                    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box) QTest::qWait(10);
                }
                QVERIFY(box);
                *asked = box->text();
                *byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
                if (yes) {
                    // Ja is not the default, so it is found by its text, with the & that marks its
                    // shortcut letter, and clicked.
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == QStringLiteral("&Ja")) b->click();
                } else {
                    // Return goes to the box and not to a particular button, so the result also
                    // proves which button is the default.
                    QTest::keyClick(box, Qt::Key_Return);
                }
            });
        };
        QString asked, byDefault;
        answer(false, &asked, &byDefault);
        QTest::mouseClick(view.button(GiroRegister::kDelete), Qt::LeftButton);
        QCOMPARE(asked, utf8("Girot \"Östra OK_A\" raderas. Är du säker"));
        QCOMPARE(byDefault, QStringLiteral("&Nej"));
        QCOMPARE(view.list()->count(), 1);
        QCOMPARE(view.statusText()->text(), QStringLiteral("ej raderad"));
        view.list()->setCurrentRow(0);
        answer(true, &asked, &byDefault);
        QTest::mouseClick(view.button(GiroRegister::kDelete), Qt::LeftButton);
        QCOMPARE(view.list()->count(), 0);
        QCOMPARE(view.statusText()->text(), QStringLiteral("raderad"));
        view.accept();
        reg.Close();
        QCOMPARE(countIn('P'), 0);
    }

    // F1 in the register opens the giro page; in the form, the form's Hjälp.
    void f1OpensTheGiroPage() {
        // Declared first and so destroyed last, after the windows that may call on it.
        HelpWindow help;
        help.installF1();
        qt::EntryScreenDialog::SetFormHelp(&help);
        qt::QtGiroDialogs dialogs(nullptr);
        GiroRegister reg(ws_->giro, ui_, dialogs);
        QVERIFY(reg.Open('P'));
        qt::GiroRegisterDialog view(reg);
        dialogs.setOwner(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QApplication::setActiveWindow(&view);
        QTest::keyClick(view.list(), Qt::Key_F1);
        QCOMPARE(help.currentPage(), QStringLiteral("qrc:/help/giro.html"));
        // Closed before the form is opened: help asked for there comes up in a window of its own,
        // formHelp().
        help.close();
        bool inForm = false;
        onForm([&](qt::GiroFormDialog& d) {
            QTest::keyClick(ctl(&d, GiroForm::kRecipient), Qt::Key_F1);
            // Worked out while the form is still open, then checked after the click has returned.
            // formHelp() is tested for null before it is used.
            inForm = help.formHelp() && help.formHelp()->isVisible() &&
                     help.currentPage() == QStringLiteral("qrc:/help/giro.html");
            QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        });
        QTest::mouseClick(view.button(GiroRegister::kInsert), Qt::LeftButton);
        QVERIFY(inForm);
        view.accept();
        reg.Close();
    }

    // The copies field has spin buttons; the arrow keys in it step it too,
    // within 0 to 99, and "utskrift" prints as many as it shows.
    void copiesSpinSteps() {
        // -1 tells "never printed" apart from printing 0 copies.
        int printed = -1;
        GiroForm form('P', [](const Text&) { return 0; },
                      [&](const GiroRec&, char, int copies) { printed = copies; });
        // Shown with show() and not run as a modal form, so the test can drive it directly without
        // onForm.
        qt::GiroFormDialog d(form, true);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* copies = ctl(&d, GiroForm::kCopies);
        auto* spin = ctl<QWidget>(&d, GiroForm::kCopiesSpin);
        QVERIFY(spin && spin->isVisible());
        auto* up = spin->findChild<QToolButton*>(QStringLiteral("up"));
        auto* down = spin->findChild<QToolButton*>(QStringLiteral("down"));
        QVERIFY(up && down);
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(up, Qt::LeftButton);
        // From the starting 1, two steps up.
        QCOMPARE(copies->text(), QStringLiteral("3"));
        copies->setFocus(Qt::TabFocusReason);
        QCOMPARE(d.statusText()->text(), utf8("antal kopior för denna ifyllda blankett vid \"utskrift\""));
        QTest::keyClick(copies, Qt::Key_Down);
        QCOMPARE(copies->text(), QStringLiteral("2"));
        // Four steps down from 2: the field stops at 0 and does not go negative.
        for (int i = 0; i < 4; ++i) QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(copies->text(), QStringLiteral("0"));
        // Typed, it is a number field as before.
        typeOver(copies, "98");
        // The first step reaches 99, the upper limit; the second changes nothing.
        QTest::keyClick(copies, Qt::Key_Up);
        QTest::keyClick(copies, Qt::Key_Up);
        QCOMPARE(copies->text(), QStringLiteral("99"));
        // The 7 replaces the selected 99; the x is refused and leaves its message on the help
        // line.
        typeOver(copies, "7x");
        QCOMPARE(copies->text(), QStringLiteral("7"));
        QCOMPARE(d.statusText()->text(), QStringLiteral("Ogiltigt nummer"));
        // Printing passes on the 7 that is left in the field, and the form stays open afterwards.
        QTest::mouseClick(ctl<QPushButton>(&d, GiroForm::kPrint), Qt::LeftButton);
        QCOMPARE(printed, 7);
        QVERIFY(d.isVisible());
        d.reject();
    }

    // "Hjälp" opens the giro page, over the form; the page is in the help
    // index and its links lead to pages the program has.
    void helpOpensTheGiroPage() {
        HelpWindow help;
        qt::EntryScreenDialog::SetFormHelp(&help);
        GiroForm form('B', [](const Text&) { return 0; });
        qt::GiroFormDialog d(form, true);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.helpButton(), Qt::LeftButton);
        QCOMPARE(help.currentPage(), QStringLiteral("qrc:/help/giro.html"));
        QVERIFY(help.formHelp() && help.formHelp()->isVisible());
        auto* browser = help.formHelp()->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
        QVERIFY(browser);
        QCOMPARE(browser->documentTitle(), QStringLiteral("Giroblanketter"));
        QVERIFY(browser->toPlainText().contains(utf8("betalningsmottagare")));
        d.reject();

        // The same resources that the help window names with qrc:, read here as plain files.
        QFile page(QStringLiteral(":/help/giro.html")), index(QStringLiteral(":/help/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly) && index.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(index.readAll()).contains(QStringLiteral("href=\"giro.html\"")));
        const QString html = QString::fromUtf8(page.readAll());
        // Takes the target up to the closing quote or a #, so "giro.html#top" gives "giro.html". A
        // link that is only "#top" does not match, as it stays on the page.
        const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
        int links = 0;
        for (auto it = link.globalMatch(html); it.hasNext(); ++links) {
            const QString target = it.next().captured(1);
            // Targets are looked up beside the page in the help resources, so a link leading
            // elsewhere fails here with its name.
            QVERIFY2(QFile::exists(":/help/" + target), qPrintable(target));
        }
        // Without this the test would pass if the pattern found no links, since the loop would
        // check nothing.
        QVERIFY(links >= 3);
    }
};

// Supplies main with the QApplication that the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestGiroDialogs)
#include "test_giro_dialogs.moc"
