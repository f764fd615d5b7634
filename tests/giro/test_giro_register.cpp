/*
 * Drives the giro register through its buttons, with a script in place of the user, and compares
 * the listed lines, the status texts and the stored records with what is expected. A test queues
 * form steps, presses a button, and the register calls back into the scripted dialogs, which use
 * up one step per run. The register works on the workspace's giro store, so the tests read results
 * both from the register's lines and straight from that store. Steps and box answers must be
 * queued before the button is pressed. The last test builds a form by itself, with callbacks of
 * its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "giro/giro_register.h"
#include "scripted_ui.h"
#include "store/ansi.h"
#include "testsupport.h"
#include "workspace/workspace.h"

using namespace tallux;

namespace {

// Plays the user at the form: each run takes the next script step, which
// fills the form and says whether OK is pressed (OK is retried while the
// form refuses, up to once).
class ScriptedGiroDialogs : public GiroDialogs {
public:
    // An empty fill leaves the form as it was opened. With ok false the form is still filled first
    // and then cancelled.
    struct Step {
        std::function<void(GiroForm&)> fill;
        bool ok = true;
    };
    std::vector<Step> steps;
    std::vector<std::string> refused;  // messages of refused OKs
    std::vector<bool> asNew;

    // Returns true only when the form accepted OK. A script with no steps left counts as a cancel,
    // and that run is still noted in asNew. OK is pressed a single time per run; a refusal is kept
    // in refused and ends the run with false.
    bool runGiroForm(GiroForm& form, bool isNew) override {
        asNew.push_back(isNew);
        if (steps.empty()) return false;
        // Copied out first, because the erase destroys the element that front() refers to.
        Step s = steps.front();
        steps.erase(steps.begin());
        if (s.fill) s.fill(form);
        if (!s.ok) return false;
        const OkResult r = form.ok();
        if (!r.close) refused.push_back(r.message);
        return r.close;
    }
};

struct GiroRegisterTest : ::testing::Test {
    test::TempDir dir;
    test::ScriptedUi ui;
    std::unique_ptr<Workspace> ws;
    ScriptedGiroDialogs dialogs;
    std::unique_ptr<GiroRegister> reg;

    void SetUp() override { reopen(); }
    // The register is built on ws->giro, so it must go before the workspace does. The directory
    // stays the same, so a second call reads back what the first workspace wrote.
    void reopen() {
        reg.reset();
        ws.reset();
        ws = std::make_unique<Workspace>(ui);
        ASSERT_TRUE(ws->open(dir.str()));
        reg = std::make_unique<GiroRegister>(ws->giro, ui, dialogs);
        ASSERT_TRUE(reg->Open('P'));
    }
    void TearDown() override {
        reg.reset();
        if (ws) ws->close();
    }
    // The lambda captures by value, since it runs after the arguments are gone. An empty littera
    // is written to the form, while an empty amount or message leaves that field untouched. A
    // non-empty amount must parse, as the result is dereferenced unchecked.
    static ScriptedGiroDialogs::Step form(std::string recipient, std::string littera = {}, std::string amount = {},
                                          std::string message = {}) {
        return {[=](GiroForm& f) {
                    f.setText(GiroForm::kRecipient, utf8ToAnsi(recipient));
                    f.setText(GiroForm::kLittera, littera);
                    if (!amount.empty()) f.setAmount(GiroForm::kAmount, *ParseAmount(amount));
                    if (!message.empty()) f.setMessageText(message);
                },
                true};
    }
    void insert(std::string recipient, std::string littera = {}, std::string amount = {}) {
        dialogs.steps.push_back(form(recipient, littera, amount));
        reg->button(GiroRegister::kInsert);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        for (int i = 0; i < reg->lineCount(); ++i) v.push_back(ansiToUtf8(reg->line(i)));
        return v;
    }
    // Moves the store's current record to the key. EXPECT is used because gtest's ASSERT cannot
    // stand in a function that returns a value, so after a miss the caller still gets whatever
    // current holds.
    GiroRec stored(const std::string& key) {
        EXPECT_TRUE(ws->giro.Lookup(GiroStore::kFind, utf8ToAnsi(key))) << key;
        return ws->giro.current;
    }
};

TEST_F(GiroRegisterTest, TheFileIsCreatedInTheDataDirectoryAndClosedWithTheRegister) {
    EXPECT_TRUE(std::filesystem::exists(dir / "giroP.Dat"));
    EXPECT_TRUE(ws->giro.isOpen());
    reg->Close();
    EXPECT_FALSE(ws->giro.isOpen());
    EXPECT_EQ(GiroKind(0), 'P');
    EXPECT_EQ(GiroKind(1), 'B');
    EXPECT_EQ(GiroKind(2), 'N');
}

TEST_F(GiroRegisterTest, KeysAreThePayeeAndLitteraInKeyOrderAndSurviveARestart) {
    insert("Klubben");
    insert("Klubben", "A", "1234,5");
    insert("");  // an empty payee is stored and listed as XXX
    // Keys end at 30 characters: 28 of payee, the underscore and "QR" would make 31, so the R is
    // cut off in the list.
    insert("Abcdefghijklmnopqrstuvwxyz12", "QR");
    EXPECT_EQ(lines(), (std::vector<std::string>{"Abcdefghijklmnopqrstuvwxyz12_Q", "Klubben", "Klubben_A", "XXX"}));
    // The record inserted last sorts first, so its line is 0.
    EXPECT_EQ(reg->selected(), 0);
    EXPECT_EQ(stored("Klubben_A").Amount(), "1234.50");
    // An amount never entered reads as empty text, not as "0.00".
    EXPECT_EQ(stored("Klubben").Amount(), "");
    EXPECT_EQ(stored("XXX").Recipient(), "XXX");

    reg->Close();
    ws->close();
    reopen();
    EXPECT_EQ(lines(), (std::vector<std::string>{"Abcdefghijklmnopqrstuvwxyz12_Q", "Klubben", "Klubben_A", "XXX"}));
}

TEST_F(GiroRegisterTest, APayeeAndLitteraMustBeUniqueButARecordPassesItsOwnTest) {
    insert("Klubben");
    dialogs.steps.push_back(form("Klubben"));
    reg->button(GiroRegister::kInsert);
    ASSERT_EQ(dialogs.refused.size(), 1u);
    // Compared in the ANSI bytes the form returns, hence the escape for the Swedish letter.
    EXPECT_EQ(dialogs.refused[0], "Mottagare och littera finns redan registrerad. \"Klubben\" M\xE5ste vara unik.");
    EXPECT_EQ(lines(), (std::vector<std::string>{"Klubben"}));

    // Changed without touching payee and littera: passes; the message loses
    // its trailing line break.
    reg->select(0);
    dialogs.steps.push_back({[](GiroForm& f) { f.setMessageText("rad 1\r\nrad 2\r\n"); }, true});
    reg->button(GiroRegister::kChange);
    // Still the one refusal from the insert above; the list is not cleared between runs.
    EXPECT_EQ(dialogs.refused.size(), 1u);
    EXPECT_EQ(stored("Klubben").Message(), "rad 1\r\nrad 2");
    EXPECT_EQ(ws->giro.count(), 1);
}

TEST_F(GiroRegisterTest, ChangingThePayeeMovesTheKeyAndCancelLeavesEverythingAsItWas) {
    insert("Klubben", "", "150");
    reg->select(0);
    dialogs.steps.push_back({[](GiroForm& f) { f.setText(GiroForm::kRecipient, "Banken"); }, false});
    reg->button(GiroRegister::kChange);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Klubben"}));
    EXPECT_EQ(stored("Klubben").Amount(), "150.00");
    // Find answers 0 for a key that is not there.
    EXPECT_EQ(ws->giro.Find("Banken"), 0);

    reg->select(0);
    dialogs.steps.push_back({[](GiroForm& f) { f.setText(GiroForm::kRecipient, "Banken"); }, true});
    reg->button(GiroRegister::kChange);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Banken"}));
    EXPECT_EQ(ws->giro.Find("Klubben"), 0);
    EXPECT_EQ(stored("Banken").Amount(), "150.00");
    EXPECT_EQ(ws->giro.count(), 1);
    // One entry per form shown: the insert, the cancelled change and the accepted one.
    EXPECT_EQ(dialogs.asNew, (std::vector<bool>{true, false, false}));
}

TEST_F(GiroRegisterTest, DeleteTellsWhatHappened) {
    reg->select(-1);
    reg->button(GiroRegister::kDelete);
    EXPECT_EQ(reg->status(), "Ingen vald");
    insert("Klubben", "B");
    // It asks first, "Nej" the default; "Nej" keeps the form.
    reg->select(0);
    ui.boxAnswers.push_back(BoxAnswer::No);
    reg->button(GiroRegister::kDelete);
    // Exactly one box also shows that the delete with nothing selected asked no question.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::YesNoDestroys);
    EXPECT_EQ(ansiToUtf8(ui.boxes[0].text), "Girot \"Klubben_B\" raderas. Är du säker");
    EXPECT_EQ(reg->status(), "ej raderad");
    EXPECT_EQ(lines(), (std::vector<std::string>{"Klubben_B"}));
    EXPECT_EQ(ws->giro.count(), 1);
    reg->select(0);
    ui.boxAnswers.push_back(BoxAnswer::Yes);
    reg->button(GiroRegister::kDelete);
    EXPECT_EQ(reg->status(), "raderad");
    EXPECT_EQ(ui.lastStatus(), "Girot \"Klubben_B\", raderad...");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(ws->giro.count(), 0);
}

TEST_F(GiroRegisterTest, The199thFormCanBeAddedAndThe200thIsRefused) {
    // Fills the store directly, without forms, up to one below the limit, so that the 199th record
    // goes through the button.
    for (int i = 0; i < 198; ++i) {
        ws->giro.current = GiroRec{};
        ws->giro.current.setRecipient("Mottagare " + std::to_string(i));
        ASSERT_TRUE(ws->giro.Save(true));
    }
    insert("Sista");
    EXPECT_EQ(ws->giro.count(), 199);
    dialogs.steps.push_back(form("En till"));
    reg->button(GiroRegister::kInsert);
    EXPECT_EQ(reg->status(), "Maxantalet uppn\xE5tt kan ej addera Giro!");
    EXPECT_EQ(ws->giro.count(), 199);
    EXPECT_EQ(dialogs.steps.size(), 1u);  // no dialog was shown
}

TEST_F(GiroRegisterTest, ThePrintButtonPrintsTheControlsWithoutStoring) {
    std::vector<std::string> printed;
    GiroForm f('B', [](const Text&) { return 0; },
               [&](const GiroRec& g, char kind, int copies) {
                   printed.push_back(g.Recipient() + " " + kind + " " + std::to_string(copies) + " " + g.Amount());
               });
    f.setText(GiroForm::kRecipient, "Klubben");
    f.setAmount(GiroForm::kAmount, *ParseAmount("150,00"));
    f.setNumber(GiroForm::kCopies, 2);
    f.button(GiroForm::kPrint);
    EXPECT_EQ(printed, (std::vector<std::string>{"Klubben B 2 150.00"}));
    EXPECT_EQ(f.caption(), "bankgiro");
    EXPECT_EQ(f.messageLimits().columns, 72);
    EXPECT_EQ(f.messageLimits().lines, 10);
    // A lone line feed and a carriage return with line feed are both removed; text without a break
    // is returned unchanged.
    EXPECT_EQ(GiroForm::TrimLineBreak("a\n"), "a");
    EXPECT_EQ(GiroForm::TrimLineBreak("a\r\n"), "a");
    EXPECT_EQ(GiroForm::TrimLineBreak("a"), "a");
}

}  // namespace
