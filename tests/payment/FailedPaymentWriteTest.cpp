// A payment whose write fails, on a sale rung up through the sales screen's
// logic: the sale, its lines, its payments, the counter row and the tender
// are exactly as before the attempt, the cashier reads a sentence (the
// database's own text goes to the tender log), and the same tender then
// goes through. The same for a recalled bill with lines, a refund line and a
// discount added after the recall, and for the sale whose line discount was
// changed twice.
#include "support/ScreenLogicFixture.h"

#include "payment/Conclusion.h"
#include "payment/PaymentScreen.h"
#include "support/PaymentViewDoubles.h"
#include "promotions/dm_FCustomer.h"
#include "screen/LineDiscounts.h"
#include "screen/SaleFunctions.h"
#include "platform/data/LookupRoutines.h"
#include "support/CaseName.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <ostream>

namespace {

using payment::TConclusion;
using Result = TConclusion::TResult;

QString L(const char *text) { return QString::fromLatin1(text); }

const QString kWater = L("9555000010012");    // 1.50 plus 6 % tax
const QString kBread = L("9555000010029");    // 3.20
const QString kMagazine = L("9555000010081"); // 8.00

const QString kAsBefore = L(". The sale is as it was before this payment; please tender again.");

// One line of the sale as the screen holds it.
struct LineState {
    int seq;
    QString barcode, discCode, discDesc;
    double qty, net;
    bool operator==(const LineState &) const = default;
};
void PrintTo(const LineState &l, std::ostream *os) {
    *os << l.seq << ' ' << l.barcode.toStdString() << " x" << l.qty << " net " << l.net << ' '
        << l.discCode.toStdString() << " '" << l.discDesc.toStdString() << "'";
}

// What the cashier and the next write see of the sale.
struct SaleState {
    int transNo = 0, rcptNo = 0;
    double net = 0, paid = 0;
    std::vector<LineState> lines;
    int payments = 0;
    int counterTrans = 0, counterRcpt = 0;
    QString proposed;
    bool operator==(const SaleState &) const = default;
};
void PrintTo(const SaleState &s, std::ostream *os) {
    *os << "trans " << s.transNo << " rcpt " << s.rcptNo << " net " << s.net << " paid " << s.paid << " payments "
        << s.payments << " counter " << s.counterTrans << '/' << s.counterRcpt << " proposed "
        << s.proposed.toStdString() << " lines:";
    for (const auto &l : s.lines) {
        *os << " [";
        PrintTo(l, os);
        *os << ']';
    }
}

class FailedPaymentWrite : public ScreenLogicFixture {
protected:
    QString Rights() const override { return L("DISPER\nDISMIN\nREFUND\nPOSLGI\nPOSLGO\nRECALL"); }

    void SetUp() override {
        ScreenLogicFixture::SetUp();
        till->su->UserGroup = L("CSH");
        till->be->dbGavSysData.ExecSQL(L("update MAS_USERGROUP set M_DISCOUNT = 10 where M_CODE = 'CSH'"));
        disc = std::make_unique<screen::TLineDiscounts>(*screen, dialogs);
        dialogs.pickFromLookup = [this](TLookupSpec &spec) {
            return spec.LookupTable && spec.LookupTable->Locate(L("M_CODE"), pick);
        };
        dialogs.askAmount = [this](const QString &, const QString &, QString &text, const QString &, const QString &,
                                   const QString &) {
            if (!typed) return false;
            text = *typed;
            return true;
        };
        funcs = std::make_unique<screen::TSaleFunctions>(*screen, dialogs, programs);
        dialogs.pickSuspendedSale = [this](TdmKELV &sale) {
            return sale.tblRecall.Locate(L("SALES_CTRNO;SALES_TRANSNO"), QVariantList{L("C01"), recallTrans});
        };
    }
    void TearDown() override {
        conclusion.reset();
        pay.reset();
        funcs.reset();
        disc.reset();
        ScreenLogicFixture::TearDown();
    }

    TdmKELV &Sale() { return *till->sale; }
    void Ring(const QString &barcode) {
        Enter(barcode);
        ASSERT_FALSE(Editing(Lines())) << Messages().toStdString();
    }
    void RingRefund(const QString &barcode) {
        screen->SetRefundMode(true, false);
        Enter(barcode);
        screen->SetRefundMode(false, false);
    }
    // The line discount of the master's code on the current line; an open
    // one takes the typed text.
    void Discount(const char *code, std::optional<QString> text = std::nullopt) {
        pick = L(code);
        typed = text;
        disc->Discount(true);
        ASSERT_FALSE(Editing(Lines())) << Messages().toStdString();
    }

    // The tender screen over the sale as the tender key opens it, and the
    // conclusion over it.
    void OpenTender() {
        pay = std::make_unique<payment::TPaymentScreen>(Sale(), doubles.Views());
        pay->LoadPaymentTypes(L("S01"));
        pay->PreparePayment();
        pay->PaymentReady = true;
        conclusion = std::make_unique<TConclusion>(*pay);
        conclusion->Settings.CustCalculate = false;
    }
    // The type highlighted, the amount typed over the proposal, CONCLUDE;
    // the message raised, if any.
    QString Tender(const char *caption, const QString &typedAmount, Result *result = nullptr) {
        EXPECT_TRUE(pay->SelectCaption(L(caption))) << caption;
        pay->FillDueAmount();
        proposal = pay->AmountText;
        pay->AmountText = typedAmount;
        try {
            const Result r = conclusion->Run();
            if (result) *result = r;
            return QString();
        } catch (const EPosError &e) {
            return e.Message();
        }
    }
    SaleState State() {
        SaleState s;
        TdmKELV &sale = Sale();
        auto h = [&](const char *f) { return sale.tblSales.FieldByName(f); };
        s.transNo = h("SALES_TRANSNO")->AsInteger();
        s.rcptNo = h("SALES_RCPTNO")->AsInteger();
        s.net = h("SALES_NETSALES")->AsFloat();
        s.paid = h("SALES_PAID")->AsFloat();
        TDataSet &l = sale.TblSalesDtl;
        const TBookmark at = l.GetBookmark();
        for (l.First(); !l.Eof(); l.Next())
            s.lines.push_back({l.FieldByName("SDTL_SEQNO")->AsInteger(), l.FieldByName("SDTL_BARCODE")->AsString(),
                               l.FieldByName("SDTL_DISCCODE")->AsString().trimmed(),
                               l.FieldByName("SDTL_DISCDESC")->AsString(), l.FieldByName("SDTL_QTY")->AsFloat(),
                               l.FieldByName("SDTL_NETPRICE")->AsFloat()});
        if (at && l.BookmarkValid(at)) l.GotoBookmark(at);
        s.payments = sale.tblsPymt.RecordCount();
        s.counterTrans = sale.qryCounter.FieldByName("CTR_TRANSNO")->AsInteger();
        s.counterRcpt = sale.qryCounter.FieldByName("CTR_RCPTNO")->AsInteger();
        s.proposed = pay ? pay->AmountText : QString();
        return s;
    }
    int Stored(const char *table, const char *transColumn, int trans) {
        return Front(L("Select count(*) from ") + L(table) + L(" Where ") + L(transColumn) + L(" = ?"), {trans})
            .toInt();
    }
    QString TenderLog() {
        QString all;
        QDir dir(SysSettings().Paths.AppPath + L("Log/TENDER/S01"));
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
        }
        return all;
    }
    void FrontExec(const QString &sql) { TDatabase::FindByAlias(L("DBData"))->ExecSQL(sql); }

    // The table refuses every new or changed row until Unlock.
    void Lock(const char *table) {
        FrontExec(L("Create exception E_LOCKED 'locked for the test'"));
        FrontExec(L("Create trigger T_LOCKED for ") + L(table) +
                  L(" before insert or update as begin exception E_LOCKED; end"));
    }
    void Unlock() { FrontExec(L("Drop trigger T_LOCKED")); }

    std::unique_ptr<screen::TLineDiscounts> disc;
    screen::TNoSaleFunctionPrograms programs;
    std::unique_ptr<screen::TSaleFunctions> funcs;
    // What the tender screen shows, prints and runs.
    TPaymentDoubles doubles;
    std::unique_ptr<payment::TPaymentScreen> pay;
    std::unique_ptr<TConclusion> conclusion;
    QString pick;
    std::optional<QString> typed;
    int recallTrans = 0;
    int &receipts = doubles.Devices.Receipts;
    QString proposal; // the amount the tender proposed before the cashier typed
};

// Where the write fails: a table of the front database that refuses its row,
// or a failure raised after a step of the write (as an update conflict on a
// balance row would be).
struct FailCase {
    const char *name;
    const char *table; // null: a failure after the step
    const char *step;
    const char *part; // what the cashier is told was refused; null: not checked
};
void PrintTo(const FailCase &c, std::ostream *os) { *os << c.name; }

const FailCase kFailures[] = {
    {"Lines", "POS_SALESDTL", nullptr, "the sale's lines"},
    {"Payments", "POS_PAYMENT", nullptr, "the sale's payments"},
    {"Counter", "POS_COUNTER", nullptr, "the counter's numbers"},
    {"Header", "POS_SALES", nullptr, "the sale's header"},
    {"AfterPayment", nullptr, "payment", nullptr},
    {"AfterBalances", nullptr, "balances", nullptr},
    {"AfterSale", nullptr, "sale", nullptr},
    {"AfterPoints", nullptr, "points", nullptr},
    {"AfterCompletion", nullptr, "completion", nullptr},
};

class FailedPaymentWriteAt : public FailedPaymentWrite, public ::testing::WithParamInterface<FailCase> {
protected:
    void Inject() {
        const FailCase &c = GetParam();
        if (c.table) {
            Lock(c.table);
            return;
        }
        conclusion->OnWriteStep = [step = L(c.step)](const QString &s) {
            if (s == step) throw EDatabaseError(L("update conflicts with concurrent update"));
        };
    }
    void Heal() {
        if (GetParam().table)
            Unlock();
        else
            conclusion->OnWriteStep = nullptr;
    }
    // The failed tender: its message, the sale and the screen as before, and
    // nothing of the attempt in the database.
    void FailOnce(const char *caption, const QString &amount, int storedPaymentsBefore) {
        const SaleState before = State();
        const int trans = before.transNo;
        const int storedLines = Stored("POS_SALESDTL", "SDTL_TRANSNO", trans);
        const QVariant storedCounter =
            Front(L("Select CTR_TRANSNO from POS_COUNTER Where CTR_STORE = 'S01' and CTR_CODE = 'C01'"));
        Inject();

        const QString raised = Tender(caption, amount);

        const FailCase &c = GetParam();
        if (c.part) {
            EXPECT_EQ(raised, L("The payment was not stored: the database refused ") + L(c.part) + kAsBefore);
        }
        EXPECT_TRUE(raised.startsWith(L("The payment was not stored: "))) << raised.toStdString();
        EXPECT_TRUE(raised.endsWith(kAsBefore)) << raised.toStdString();
        EXPECT_FALSE(raised.contains(L("locked for the test")) || raised.contains(L("concurrent")))
            << "the database's own text goes to the log: " << raised.toStdString();
        const QString log = TenderLog();
        EXPECT_TRUE(log.contains(L("locked for the test")) || log.contains(L("concurrent update"))) << "tender log";

        SaleState after = State();
        EXPECT_EQ(after.proposed, proposal) << "the tender proposes what is due again";
        SaleState expected = before;
        expected.proposed = after.proposed;
        EXPECT_EQ(after, expected);
        TDataSet &p = Sale().tblsPymt;
        EXPECT_EQ(p.State(), TDataSetState::dsInsert) << "a fresh row for the next tender";
        EXPECT_TRUE(p.FieldByName("PYMT_PAYBYCODE")->AsString().isEmpty());
        EXPECT_TRUE(pay->PaymentReady);
        EXPECT_EQ(receipts, 0);

        EXPECT_EQ(Stored("POS_PAYMENT", "PYMT_TRANSNO", trans), storedPaymentsBefore);
        EXPECT_EQ(Stored("POS_SALESDTL", "SDTL_TRANSNO", trans), storedLines);
        EXPECT_EQ(Front(L("Select CTR_TRANSNO from POS_COUNTER Where CTR_STORE = 'S01' and CTR_CODE = 'C01'")),
                  storedCounter);
        Heal();
    }
    // The same tender again, paid in full and stored with every line.
    void PaysNow(const char *caption, const QString &amount) {
        const SaleState before = State();
        Result result = Result::NotRun;
        const QString raised = Tender(caption, amount, &result);
        ASSERT_TRUE(raised.isEmpty()) << raised.toStdString();
        ASSERT_EQ(result, Result::Completed) << Messages().toStdString();
        const int trans = before.transNo;
        EXPECT_EQ(Front(L("Select SALES_COMPLETE from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toString(), L("T"));
        EXPECT_NEAR(Front(L("Select SALES_NETSALES from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toDouble(),
                    before.net, 1e-9);
        EXPECT_EQ(Stored("POS_SALESDTL", "SDTL_TRANSNO", trans), int(before.lines.size()));
        EXPECT_EQ(receipts, 1);
    }
};

} // namespace

// A new sale never stored: a failed write keeps its header, its lines and
// the numbers it took, and the screen proposes the same amount again.
TEST_P(FailedPaymentWriteAt, ANewSaleIsPayableAgainAsItWas) {
    Ring(kWater);
    Ring(kMagazine);
    Discount("D10");
    OpenTender();
    FailOnce("Cash", L("20.00"), 0);
    PaysNow("Cash", L("20.00"));
}

// A bill suspended and recalled on this counter, then a bread, a refunded
// water and a discount on the bread: a failed write loses none of what was
// added after the recall, and the tender shows what the sale is worth.
TEST_P(FailedPaymentWriteAt, ARecalledSaleKeepsWhatWasAddedAfterTheRecall) {
    if (GetParam().table && QLatin1String(GetParam().table) == QLatin1String("POS_COUNTER"))
        GTEST_SKIP() << "a bill recalled on its own counter keeps its numbers: no counter row is written";
    Ring(kMagazine);
    Ring(kWater);
    recallTrans = Sale().tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    Sale().SuspendSale();
    Sale().StartNextSale();
    funcs->Recall(false);
    ASSERT_EQ(Sale().tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), recallTrans) << Messages().toStdString();
    ASSERT_EQ(Lines().RecordCount(), 2);
    Ring(kBread);
    Discount("D10");
    RingRefund(kWater);
    ASSERT_EQ(Lines().RecordCount(), 4) << Messages().toStdString();
    OpenTender();
    FailOnce("Cash", L("20.00"), 0);
    PaysNow("Cash", L("20.00"));
}

INSTANTIATE_TEST_SUITE_P(Demo, FailedPaymentWriteAt, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// The line discount changed twice, the second time to an open percentage
// typed as 5.00: its description is cut to what the column holds, and the
// sale is paid and stored.
TEST_F(FailedPaymentWrite, ALineWhoseDiscountChangedTwiceIsPaid) {
    Ring(kMagazine);
    Discount("D10");
    Discount("DOPEN", L("5.00"));
    const QString desc = Lines().FieldByName("SDTL_DISCDESC")->AsString();
    EXPECT_EQ(desc, L("OPEN DISCOUNT % 5.00")) << "\"OPEN DISCOUNT % 5.00%\" cut to 20";
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_DISCBYPCN")->AsFloat(), 5);
    OpenTender();
    Result result = Result::NotRun;
    const QString raised = Tender("Cash", L("10.00"), &result);
    ASSERT_TRUE(raised.isEmpty()) << raised.toStdString();
    EXPECT_EQ(result, Result::Completed);
    const int trans = Sale().ConcludedTransNo.toInt();
    EXPECT_EQ(Front(L("Select SDTL_DISCDESC from POS_SALESDTL Where SDTL_TRANSNO = ?"), {trans}).toString(), desc);
    EXPECT_EQ(Front(L("Select SALES_COMPLETE from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toString(), L("T"));
}
