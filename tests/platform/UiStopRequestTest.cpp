// A stop request of the system: from then on no question of the ui service
// waits for a person. Each box is answered by the button that gives up,
// without being shown, and each entry is cancelled.
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

// The stop request belongs to the ui service and not to the fixture, so a test that makes one
// would leave it standing for the tests after it. The fixture therefore pairs a scripted cashier,
// who holds queued answers and records what was shown, with a destructor that withdraws the
// request.
class UiStopRequest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, and before cashier is destroyed, since a destructor's
    // body comes before its members'.
    ~UiStopRequest() override { ui::CancelStopRequest(); }
    ui::ScriptedUi cashier;
};

// One set of buttons and the one among them that a stop request must press.
struct StopAnswerCase {
    const char *name;
    ui::Buttons buttons;
    ui::Button answer;
};

class UiStopAnswers : public UiStopRequest, public ::testing::WithParamInterface<StopAnswerCase> {};

TEST_P(UiStopAnswers, GiveUpAtOnceWithoutShowingTheBox) {
    const StopAnswerCase &c = GetParam();
    // What the cashier would have pressed: never asked.
    cashier.QueueButton(ui::mbRetry);
    // Made after the Retry was queued: a box that still asked the cashier would have that answer
    // at hand.
    ui::RequestStop();
    EXPECT_TRUE(ui::StopRequested());
    EXPECT_EQ(ui::MessageBox(QStringLiteral("Printer access error on LPT1"), ui::MsgType::Warning, c.buttons),
              c.answer);
    EXPECT_TRUE(cashier.messages.empty()) << "the box was shown: " << cashier.LastText().toStdString();
}

// Abort or Cancel gives up where offered beside Retry or OK, but with Yes, No and Cancel the
// answer is No. A box with OK alone has no way to refuse, so OK is returned.
INSTANTIATE_TEST_SUITE_P(Buttons, UiStopAnswers,
                         ::testing::Values(StopAnswerCase{"AbortOrRetry", ui::mbAbort | ui::mbRetry, ui::mbAbort},
                                           StopAnswerCase{"AbortRetryIgnore", ui::mbAbort | ui::mbRetry | ui::mbIgnore,
                                                          ui::mbAbort},
                                           StopAnswerCase{"RetryOrCancel", ui::mbRetry | ui::mbCancel, ui::mbCancel},
                                           StopAnswerCase{"YesOrNo", ui::mbYes | ui::mbNo, ui::mbNo},
                                           StopAnswerCase{"YesNoCancel", ui::mbYes | ui::mbNo | ui::mbCancel, ui::mbNo},
                                           StopAnswerCase{"OkOrCancel", ui::mbOK | ui::mbCancel, ui::mbCancel},
                                           StopAnswerCase{"OkAlone", ui::mbOK, ui::mbOK}),
                         [](const auto &info) { return std::string(info.param.name); });

// An amount and a text are queued, so an entry that still asked would return a value instead of an
// empty optional. The confirmation has no queued answer and must come back false.
TEST_F(UiStopRequest, EntriesAreCancelledAndConfirmationsRefused) {
    cashier.QueueAmount(Currency(5));
    cashier.QueueText(QStringLiteral("SUPERVISOR"));
    ui::RequestStop();
    EXPECT_FALSE(ui::EnterAmount(QStringLiteral("Paid Out")).has_value());
    EXPECT_FALSE(ui::EnterText(QStringLiteral("Remark")).has_value());
    EXPECT_FALSE(ui::Confirm(QStringLiteral("Print Receipt ?")));
    EXPECT_TRUE(cashier.prompts.isEmpty());
    EXPECT_TRUE(cashier.messages.empty());
}

// The counterpart of the cases above: the same box, with no request made, takes the queued Retry
// and is recorded as shown once.
TEST_F(UiStopRequest, WithoutARequestTheCashierAnswers) {
    cashier.QueueButton(ui::mbRetry);
    EXPECT_FALSE(ui::StopRequested());
    EXPECT_EQ(
        ui::MessageBox(QStringLiteral("Printer access error on LPT1"), ui::MsgType::Warning, ui::mbAbort | ui::mbRetry),
        ui::mbRetry);
    EXPECT_EQ(cashier.messages.size(), 1u);
}

} // namespace
