// The sales screen's search code choice, stock quantity search, short-cut
// help, calculator and line colours, run through the real screen's actions
// on a demo home: the dialogs answered as the cashier would, the rows of
// the sale and the grid's painting checked.
#include "platform/data/Database.h"
#include "platform/data/DataSetModel.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "screen/forms/LineColourDelegate.h"
#include "screen/forms/dlg_SchCode.h"
#include "screen/forms/dlg_ShortCutHelp.h"
#include "screen/forms/dlg_TSPicture.h"
#include "screen/forms/frm_KELV.h"
#include "screen/forms/frm_KELV_SearchHelp.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the sales form by running its actions by name or typing into the entry field, lets the
// event loop settle, and then reads the grid model, the sale's lines or the messages kept in the
// ScriptedUi. A ModalAnswer has to exist before the action that opens its dialog, since its timer
// does the answering while the dialog is up. The colour tests reuse the same fixture but change
// line fields and stock rows directly and ask the grid's delegate for the resulting colour. The
// last two tests open their dialogs without a form or a till.
const QString kWater = QStringLiteral("9555000010012");
const QString kBread = QStringLiteral("9555000010029");

// Answers the next modal window with `answer`; any modal window still open
// after it is closed, so that no test can hang on one.
class ModalAnswer {
public:
    // Looks for an active modal window every 20 ms. Ticks that find none do nothing, so the object
    // may be created well before the dialog appears; the polling ends when the object and its
    // timer go out of scope.
    explicit ModalAnswer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w) return;
            // The answer is given one time. Each later tick that still finds a modal window, the
            // same one or another, closes it.
            if (!answered) {
                answered = true;
                seen << w->objectName();
                m_answer(w);
                return;
            }
            // Leftover windows are noted as well, so a list with a single name means that the
            // answer itself got its window closed.
            seen << w->objectName();
            // reject() ends a dialog's exec() with the rejected result; a modal window that is no
            // QDialog can only be closed.
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        });
        m_timer.start();
    }
    bool answered = false;
    QStringList seen;

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
};

// Gives each test a fresh till and form on a fixed clock. The user's rights and the override
// dialog are process-wide, so they are saved and put back around each test.
class SearchHelpForm : public ::testing::Test {
protected:
    void SetUp() override {
        m_rights = UserRights;
        m_dialog = OnShowOverrideDialog;
        TillOptions options;
        options.clock = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        till = std::make_unique<TillHarness>(options.DemoCashier());
        UserRights = QStringList{QStringLiteral("POSLGI POSLGO VOIDIT VOIDAL REFUND")};
        form = std::make_unique<TFrmKELV>(nullptr, false);
        form->show();
        QApplication::processEvents();
        // The tools object is a child of the form and dies with it, so the pointer is good only
        // until TearDown resets the form. A failed check here keeps the test body from running,
        // but TearDown still runs.
        tools = form->findChild<TSearchHelpTools *>();
        ASSERT_NE(tools, nullptr);
    }
    // The form goes before the till whose data it shows. The globals are restored after both, and
    // the approval state is set back to its default so that nothing carries over into the next
    // test.
    void TearDown() override {
        form.reset();
        till.reset();
        UserRights = m_rights;
        OnShowOverrideDialog = m_dialog;
        Approval = TApprovalState{};
    }

    void Type(const QString &text) {
        QTest::keyClicks(form->lcdSearchCode, text, Qt::NoModifier, 40);
        QTest::qWait(40);
        QTest::keyClick(form->lcdSearchCode, Qt::Key_Return);
        Settle();
    }
    // Gives the event loop 50 ms, so that queued calls and short timers have run before a test
    // looks at the result.
    void Settle() {
        QTest::qWait(50);
        QApplication::processEvents();
    }
    TDataSet &Lines() { return form->Sale().TblSalesDtl; }
    TDataSetModel *GridModel() { return qobject_cast<TDataSetModel *>(form->wwDBGPos->model()); }
    // False both for a field without a column in the model and for a hidden column. The index is
    // tested first because a missing field gives a negative one, which must not reach the view.
    bool Shown(const QString &field) {
        const int c = GridModel()->ColumnOfField(field);
        return c >= 0 && !form->wwDBGPos->isColumnHidden(c);
    }

    // Search By Code, answered with a kind (0 to 2) or with Close (-1);
    // true when the choice was shown.
    bool ChooseCode(int kind) {
        // A window of another type is left alone here, and the next tick of the timer closes it.
        ModalAnswer answer([kind](QWidget *w) {
            auto *dlg = qobject_cast<TdlgSchCode *>(w);
            if (!dlg) return;
            if (kind < 0) {
                dlg->btnClose->click();
                return;
            }
            // The button's index is the kind itself: 0 is the SKU code, 1 the bar code and 2 the
            // ALU code.
            dlg->rbCode[kind]->click();
            dlg->btnOK->click();
        });
        form->RunAction(QStringLiteral("Search By Code"));
        Settle();
        return answer.answered;
    }

    // Created with the fixture and so before SetUp builds the till and the form; it also outlives
    // both.
    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> till;
    std::unique_ptr<TFrmKELV> form;
    TSearchHelpTools *tools = nullptr;

private:
    QStringList m_rights;
    TOverrideDialog m_dialog;
};

TEST_F(SearchHelpForm, ChoosingAluCodeLooksItemsUpByAluAndNamesItInTheNotFoundMessage) {
    ASSERT_EQ(form->lblSearch->text(), "BAR CODE");
    ASSERT_TRUE(Shown("SDTL_BARCODE"));
    bool preselectedBar = false;
    ModalAnswer answer([&](QWidget *w) {
        auto *dlg = qobject_cast<TdlgSchCode *>(w);
        // Inside a lambda a failed ASSERT leaves only the lambda. The test goes on, and the timer
        // closes the window that was left open.
        ASSERT_NE(dlg, nullptr);
        // Read before the click below, which changes the chosen kind.
        preselectedBar = dlg->Kind() == 1;
        dlg->rbCode[2]->click();
        dlg->btnOK->click();
    });
    form->RunAction(QStringLiteral("Search By Code"));
    Settle();
    ASSERT_TRUE(answer.answered);
    EXPECT_TRUE(preselectedBar) << "the current kind is preselected";

    EXPECT_EQ(form->lblSearch->text(), "ALU Code");
    EXPECT_EQ(tools->SearchCodeKind, 2);
    EXPECT_EQ(form->lcdSearchCode->maxLength(), 44);
    EXPECT_TRUE(Shown("SDTL_ALU"));
    EXPECT_FALSE(Shown("SDTL_BARCODE"));
    EXPECT_FALSE(Shown("SDTL_PLUNO"));

    // A1001 is the water's ALU code. The line still stores the item's bar code, whichever kind it
    // was found by.
    Type(QStringLiteral("A1001"));
    ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kWater);
    EXPECT_EQ(form->wwDBGPos->model()->index(0, GridModel()->ColumnOfField("SDTL_ALU")).data().toString(), "A1001");

    // Drops earlier messages, so that the check below can only be met by the one this entry
    // causes.
    script.Clear();
    Type(kBread);
    EXPECT_EQ(Lines().RecordCount(), 1) << "a bar code is no ALU code";
    EXPECT_TRUE(script.Texts().join("|").contains(QStringLiteral("ALU Code Not Found !")))
        << script.Texts().join(" | ").toStdString();
}

TEST_F(SearchHelpForm, ClosingTheChoiceChangesNothing) {
    const QString caption = form->lblSearch->text();
    const int columns = GridModel()->columnCount();
    // After Close the caption, the kind and the columns are compared, and then a bar code is typed
    // to show that the lookup itself is unchanged too.
    ASSERT_TRUE(ChooseCode(-1));
    EXPECT_EQ(form->lblSearch->text(), caption);
    EXPECT_EQ(form->Screen().SearchCaption, "BAR CODE");
    EXPECT_EQ(tools->SearchCodeKind, 1);
    EXPECT_EQ(GridModel()->columnCount(), columns);
    Type(kWater);
    EXPECT_EQ(Lines().RecordCount(), 1) << "items are still looked up by bar code";
}

TEST_F(SearchHelpForm, TheChoiceDoesNothingWhileTheBusyLabelShowsText) {
    form->LabelErr->setText(QStringLiteral("  Processing ...  "));
    // The action is followed by a 50 ms wait, longer than two ticks of the answer's timer, so a
    // dialog that did open would have been noticed.
    EXPECT_FALSE(ChooseCode(0)) << "no choice is shown";
    EXPECT_EQ(form->lblSearch->text(), "BAR CODE");

    form->LabelErr->setText(QStringLiteral("   "));
    EXPECT_TRUE(ChooseCode(0));
    EXPECT_EQ(form->lblSearch->text(), "SKU Code") << "blanks alone are no busy text";
}

TEST_F(SearchHelpForm, StockQuantitySearchPutsTheCodeOfTheCurrentKindIntoTheEntryField) {
    // While no enquiry is set on the tools, the action only shows a message.
    form->RunAction(QStringLiteral("Search Qty By PLU/Desc"));
    EXPECT_EQ(script.LastText(), "Search Qty By PLU/Desc is not available in this version.");

    QStringList captions;
    // The blanks around the codes are deliberate: the entry field must receive them trimmed, \"
    // 1001 \" as \"1001\".
    std::optional<screen::TItemCodes> pick = screen::TItemCodes{" 1001 ", kWater + "  ", "A1001 "};
    // Holds references to this test's locals, so clearing pick further down changes what the next
    // enquiry returns. It must not be called once the test body has ended.
    tools->StockBalanceEnquiry = [&](QWidget *owner, const QString &caption) {
        EXPECT_EQ(owner, form.get());
        captions << caption;
        return pick;
    };
    ASSERT_TRUE(ChooseCode(0));
    // Text already in the field shows that the code replaces it and isn't added to it.
    form->lcdSearchCode->setText(QStringLiteral("old"));
    form->RunAction(QStringLiteral("Search Qty By PLU/Desc"));
    EXPECT_EQ(form->lcdSearchCode->text(), "1001");

    ASSERT_TRUE(ChooseCode(1));
    form->RunAction(QStringLiteral("Search Qty By PLU/Desc"));
    Settle();
    EXPECT_EQ(captions, (QStringList{"Search Qty By PLU/Desc", "Search Qty By PLU/Desc"}));
    EXPECT_EQ(form->lcdSearchCode->text(), kWater) << "the bar code, not the PLU code";
    EXPECT_EQ(form->lcdSearchCode->cursorPosition(), 0);
    EXPECT_EQ(form->focusWidget(), form->lcdSearchCode);
    EXPECT_EQ(Lines().RecordCount(), 0) << "the cashier confirms the code himself";
    // The enquiry only fills the field; the line comes into the sale with this Enter.
    QTest::keyClick(form->lcdSearchCode, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Lines().RecordCount(), 1);

    pick.reset();
    form->lcdSearchCode->setText(QStringLiteral("keep"));
    form->RunAction(QStringLiteral("Search Qty By PLU/Desc"));
    EXPECT_EQ(form->lcdSearchCode->text(), "keep") << "an enquiry left without a choice changes nothing";
}

TEST_F(SearchHelpForm, HelpScreenShowsTheKeysOfKelvIniAndSwitchesPages) {
    // Keys are stored as numbers: 113 is F2, so F3 is 114, and 16498 is 114 with 16384 added for
    // Ctrl.
    KelvIniFile->WriteInteger(QStringLiteral("P.O.S FUNCTION KEY"), QStringLiteral("Tender"), 113);          // F2
    KelvIniFile->WriteInteger(QStringLiteral("TENDER FUNCTION KEY"), QStringLiteral("Gift Voucher"), 16498); // Ctrl+F3
    QString tenderKey, giftKey, voidKey;
    int pageAfterCtrlF3 = -1;
    bool boldThird = false, plainFirst = false;
    ModalAnswer answer([&](QWidget *w) {
        auto *help = qobject_cast<TdlgShortCutHelp *>(w);
        ASSERT_NE(help, nullptr);
        tenderKey = help->KeyField(0, "Tender")->text();
        giftKey = help->KeyField(1, "Gift Voucher")->text();
        // A function without a key in the ini shows an empty field.
        voidKey = help->KeyField(0, "Redemption Screen")->text();
        // Ctrl+F3 is also the key given to Gift Voucher above, but inside the help window it turns
        // to the third page, which is index 2 as pages count from 0.
        QTest::keyClick(help, Qt::Key_F3, Qt::ControlModifier);
        pageAfterCtrlF3 = help->CurrentPage();
        boldThird = help->lblPage[2]->font().bold();
        plainFirst = !help->lblPage[0]->font().bold();
        QTest::keyClick(help, Qt::Key_Escape);
    });
    form->RunAction(QStringLiteral("Help Screen"));
    Settle();
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(tenderKey, "F2");
    EXPECT_EQ(giftKey, "Ctrl+F3");
    EXPECT_EQ(voidKey, "");
    EXPECT_EQ(pageAfterCtrlF3, 2);
    EXPECT_TRUE(boldThird);
    EXPECT_TRUE(plainFirst);
    EXPECT_EQ(answer.seen, QStringList{"dlgShortCutHelp"}) << "Esc closed it";
}

TEST_F(SearchHelpForm, CalculatorThatCannotBeFoundIsNamedInTheMessage) {
    KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CALCULATOR"),
                             QStringLiteral("no-such-calculator-here"));
    form->RunAction(QStringLiteral("Calculator"));
    EXPECT_TRUE(script.LastText().contains(QStringLiteral("\"no-such-calculator-here\"")))
        << script.LastText().toStdString();
    EXPECT_EQ(Lines().RecordCount(), 0);
}

TEST_F(SearchHelpForm, CalculatorStartsTheProgramOfKelvIniWithItsArguments) {
    TempDir dir;
    const QString out = dir.File("ran.txt");
    // The stub writes each argument it gets followed by a bar, so the file shows where one
    // argument ends and the next begins. arg() fills in %1 only and leaves the shell's %s as it
    // is.
    const QString stub =
        dir.Write("calc.sh", QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(out).toUtf8());
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The quotes keep an argument with a blank in one piece: the stub is to get two arguments,
    // --mode and basic view, and its own path isn't among them.
    KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CALCULATOR"),
                             QStringLiteral("\"%1\" --mode \"basic view\"").arg(stub));
    form->RunAction(QStringLiteral("Calculator"));
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
    QElapsedTimer clock;
    // The calculator runs as a process of its own, so the test polls for its file, for at most
    // five seconds.
    clock.start();
    while (!QFile::exists(out) && clock.elapsed() < 5000) QTest::qWait(20);
    // The shell creates the file before printf writes into it, so existing doesn't yet mean
    // filled.
    QTest::qWait(50);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the calculator did not run";
    EXPECT_EQ(f.readAll(), "--mode|basic view|");
}

class LineColours : public SearchHelpForm {
protected:
    TLineColourDelegate *Colours() { return tools->GridColours; }
    QModelIndex Cell(int row, const char *field) {
        return GridModel()->index(row, GridModel()->ColumnOfField(QString::fromLatin1(field)));
    }
    // Empty when the delegate sets no colour and the cell keeps its usual one. Settling first
    // matters after a change to the stock, since the balance read for an earlier painting would
    // otherwise still be used.
    std::optional<QColor> Colour(int row, const char *field) {
        Settle(); // the stock read for one painting is dropped
        return Colours()->Foreground(Cell(row, field));
    }
    // Rows count from 0 and record numbers from 1, hence the + 1. The dataset is left standing on
    // the changed line.
    void Mark(int row, const char *field, const QString &value) {
        Lines().SetRecNo(row + 1);
        Lines().Edit();
        Lines().FieldByName(QString::fromLatin1(field))->SetAsString(value);
        Lines().Post();
        Settle();
    }
    // The levels of an item (Mas_Stock) and its balance (STK_MOVEMENT) lie in two databases, so
    // the stock tests write to both.
    TDatabase &App() { return dmFBackEnd->dbGavAppData; }
    TDatabase &Stock() { return dmFBackEnd->dbGavStkData; }
};

TEST_F(LineColours, APriceChangedMixAndMatchLineIsMaroonAndAChangedPriceAloneBlue) {
    ASSERT_EQ(Colours(), qobject_cast<TLineColourDelegate *>(form->wwDBGPos->itemDelegate()));
    ASSERT_NE(tools->TouchGridColours, nullptr);
    Type(kWater);
    Type(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2);
    EXPECT_FALSE(Colour(0, "SDTL_SHORTDESC"));
    Mark(0, "SDTL_CHANGEPRICE", "T");
    EXPECT_EQ(Colour(0, "SDTL_SHORTDESC"), QColor(0, 0, 255));
    // The line now carries both marks, and maroon wins over the blue of the changed price alone.
    Mark(0, "SDTL_MIXMATCH", "T");
    EXPECT_EQ(Colour(0, "SDTL_SHORTDESC"), QColor(0x80, 0, 0));
    EXPECT_FALSE(Colour(1, "SDTL_SHORTDESC")) << "the other line keeps its colour";
    EXPECT_FALSE(Shown("SDTL_MIXMATCH")) << "the marks are not shown";
    // The second argument says that the cell is highlighted; the delegate then gives no colour,
    // although the line is still marked.
    EXPECT_FALSE(Colours()->Foreground(Cell(0, "SDTL_SHORTDESC"), true)) << "a highlighted cell keeps its colour";

    form->Action(QStringLiteral("Tender"))->setEnabled(false);
    EXPECT_FALSE(Colour(0, "SDTL_SHORTDESC")) << "no colours while the tender key is off";
}

TEST_F(LineColours, QuantityIsGreenAtTheMinimumBelowReorderAndRedWithoutAStockRow) {
    // With a minimum of 100 and a reorder level of 150 the demo balance gives green. Further down
    // a balance of 160 gives no colour, and 99 gives red.
    App().ExecSQL(QStringLiteral("Update Mas_Stock set M_ORDQTY = 150, M_MINLEVEL = 100 where M_PLULINKID = ?"),
                  {QStringLiteral("1001-1001")});
    Type(kWater);
    Type(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Colour(0, "SDTL_QTY"), QColor(0, 0x80, 0));
    EXPECT_FALSE(Colour(0, "SDTL_SHORTDESC")) << "the stock shows in the quantity cell only";
    EXPECT_FALSE(Colour(1, "SDTL_QTY"));

    // The stock changes under the sale (the office, another counter); the
    // next painting shows it.
    Stock().ExecSQL(QStringLiteral("Delete from STK_MOVEMENT where S_PLULINKID = ?"), {QStringLiteral("1002-1002")});
    EXPECT_EQ(Colour(1, "SDTL_QTY"), QColor(0xff, 0, 0)) << "no stock row";
    Stock().ExecSQL(QStringLiteral("Update STK_MOVEMENT set S_BALANCE = 160 where S_PLULINKID = ?"),
                    {QStringLiteral("1001-1001")});
    EXPECT_FALSE(Colour(0, "SDTL_QTY"));
    Stock().ExecSQL(QStringLiteral("Update STK_MOVEMENT set S_BALANCE = 99 where S_PLULINKID = ?"),
                    {QStringLiteral("1001-1001")});
    EXPECT_EQ(Colour(0, "SDTL_QTY"), QColor(0xff, 0, 0)) << "below the minimum";

    // The grid paints with the colours (and without failing on them).
    form->wwDBGPos->viewport()->repaint();
}

TEST(PhotoWindow, ShowsThePictureAndClosesWithClose) {
    TdlgTSPicture dlg;
    QPixmap picture(40, 30);
    picture.fill(Qt::red);
    dlg.SetPicture(picture);
    EXPECT_EQ(dlg.windowTitle(), "Photo");
    ASSERT_FALSE(dlg.Image1->pixmap().isNull());
    EXPECT_EQ(dlg.Image1->pixmap().size(), QSize(40, 30));
    // Queued now but run only once exec() has started its event loop, so the click meets an open
    // dialog.
    QTimer::singleShot(0, &dlg, [&] { dlg.btnClose->click(); });
    // If the button failed to close the dialog, this would reject it after three seconds, and the
    // test would fail on the result instead of hanging.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &dlg, [&] { dlg.reject(); });
    guard.start(3000);
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

TEST(SearchCodeDialog, EscClosesLikeCloseAndAnUnknownKindPreselectsNothing) {
    QTimer esc;
    esc.setInterval(20);
    QObject::connect(&esc, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget()) QTest::keyClick(w, Qt::Key_Escape);
    });
    esc.start();
    // Kind 2 is preselected, yet Esc returns -1, so a caller can tell leaving from confirming the
    // old kind.
    EXPECT_EQ(TdlgSchCode::ChooseSearchCode(2), -1);
    TdlgSchCode dlg;
    // Kinds run from 0 to 2; with 5 no button is chosen and Kind() gives -1.
    dlg.SetKind(5);
    EXPECT_EQ(dlg.Kind(), -1);
    dlg.SetKind(0);
    EXPECT_EQ(dlg.Kind(), 0);
}

} // namespace
