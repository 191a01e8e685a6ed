#pragma once
// The cashier's line discounts on the demo till: cashier C01 (group CSH,
// limit 10 %) with an empty sale, the sales screen's logic over it and the
// line discounts over that, their dialogs answered by the test.
//
//   Ring("9555000010012")          demo item through the sale core
//   SetLine({{"SDTL_MIN_PRICE", 1.5}}) fields of the current line, posted
//   pick = "D10"; applyAll = true  the discount list's answer
//   typed = "7.5"                  the amount dialog's answer (nullopt: Cancel)
//   Aborted([&] { disc->Discount(true); })
//   ActivityRows()                 POS_ACTIVITIESLOG, oldest first
#include "support/ScreenLogicFixture.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "promotions/dm_FCustomer.h"
#include "screen/LineDiscounts.h"
#include "platform/data/LookupRoutines.h"
#include "support/SaleViewDoubles.h"

#include <QVariantMap>
#include <initializer_list>
#include <optional>
#include <utility>

// Demo items: water carries tax 1 (6 % on top), bread is not taxed, coffee
// and chocolate are taxed like water.
inline const QString kWaterCode = QStringLiteral("9555000010012");
inline const QString kBreadCode = QStringLiteral("9555000010029");
inline const QString kCoffeeCode = QStringLiteral("9555000010036");
inline const QString kChocolateCode = QStringLiteral("9555000010043");

class LineDiscFixture : public ScreenLogicFixture {
protected:
    // Every right the discount functions ask for.
    QString Rights() const override { return QStringLiteral("DISPER\nDISMIN\nPRICHG\nVVCPCN\nVVCAMT\nPOS003\nEXMP01"); }

    void SetUp() override {
        ScreenLogicFixture::SetUp();
        views.Attach(*till->sale);
        TdmKELV::RebuildTaxIni();
        // The login puts the cashier's group in the session.
        till->su->UserGroup = QStringLiteral("CSH");
        disc = std::make_unique<screen::TLineDiscounts>(*screen, dialogs);
        dialogs.pickFromLookup = [this](TLookupSpec &spec) {
            ++listsShown;
            listCaption = spec.Settings.Caption;
            listButton = spec.Settings.UserButton1Caption;
            if (pick.isEmpty() || !spec.LookupTable) return false;
            if (!spec.LookupTable->Locate(QStringLiteral("M_CODE"), pick)) return false;
            if (applyAll && dmFCustomer) dmFCustomer->ldDiscountPctUserButton1Click();
            return true;
        };
        dialogs.askAmount = [this](const QString &caption, const QString &prompt, QString &text, const QString &l1,
                                   const QString &l2, const QString &l3) {
            ++dialogsShown;
            dialogCaption = caption;
            dialogPrompt = prompt;
            dialogStart = text;
            dialogLines = QStringList{l1, l2, l3};
            if (!typed) return false;
            text = *typed;
            return true;
        };
        dialogs.showFocForm = [this] { return focOk; };
    }
    void TearDown() override {
        disc.reset();
        ScreenLogicFixture::TearDown();
    }

    TdmKELV &Sale() { return *till->sale; }
    // The sale module's screen answers the tests give.
    TestSaleViews views;

    // ---- lines

    // A demo item by bar code at its level price, as the code field adds it.
    void Ring(const QString &barcode, double qty = 1) {
        const std::optional<TStockItem> item = Sale().FindItemWithPrices(QStringLiteral("M_BARCODE"), barcode);
        ASSERT_TRUE(item && item->HasLevelPrice) << barcode.toStdString();
        Sale().AddItemLine(*item, qty, QStringLiteral("F"), QString(), 0, 0, true, true);
    }
    // The same at a price of the test's.
    void RingAt(const QString &barcode, double price, double qty = 1) {
        const std::optional<TStockItem> item = Sale().FindItemWithPrices(QStringLiteral("M_BARCODE"), barcode);
        ASSERT_TRUE(item && item->HasLevelPrice) << barcode.toStdString();
        Sale().AddItemLine(*item, qty, QStringLiteral("F"), QString(), price, 0, false, true);
    }
    // Fields of the current line, posted through the line posting.
    void SetLine(std::initializer_list<std::pair<const char *, QVariant>> fields) {
        TDataSet &l = Lines();
        EnsureEdit(l);
        for (const auto &[name, value] : fields) l.FieldByName(QString::fromLatin1(name))->SetValue(value);
        l.Post();
    }
    // Stands on line n (1 first).
    void GoToLine(int n) { Lines().SetRecNo(n); }
    QVariant Line(const char *field) { return Lines().FieldByName(QString::fromLatin1(field))->Value(); }
    double LineNum(const char *field) { return Lines().FieldByName(QString::fromLatin1(field))->AsFloat(); }
    QString LineText(const char *field) { return Lines().FieldByName(QString::fromLatin1(field))->AsString(); }

    // ---- masters

    // The 20-character item flags (MAS_STOCK.M_STATUS) and tax 1 of a demo
    // item by PLU code, before it is rung up.
    void SetItemFlags(const QString &plu, const QString &flags, bool tax1 = true) {
        App(QStringLiteral("update MAS_STOCK set M_STATUS = ?, M_TAX1 = ? where M_PLUCODE = ?"),
            {flags, tax1 ? QStringLiteral("T") : QStringLiteral("F"), plu});
    }
    // The discount limit (percent) of the cashier's group CSH.
    void SetGroupLimit(double percent) {
        till->be->dbGavSysData.ExecSQL(QStringLiteral("update MAS_USERGROUP set M_DISCOUNT = ? where M_CODE = 'CSH'"),
                                       {percent});
    }

    // ---- running

    // Runs a function; true when it ended by an abort.

    // The activity log, oldest first: AL_CODE, AL_AUTHORISEID, AL_OPERID,
    // AL_DESCRIPTION, AL_PLUNO.
    QList<QVariantMap> ActivityRows() {
        QList<QVariantMap> rows;
        TQuery q(QStringLiteral("qActivity"));
        q.DatabaseName = QStringLiteral("DBData");
        q.SetSQL(QStringLiteral("select AL_CODE, AL_AUTHORISEID, AL_OPERID, AL_DESCRIPTION, AL_PLUNO "
                                "from POS_ACTIVITIESLOG order by AL_ID"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QVariantMap row;
            for (const char *c : {"AL_CODE", "AL_AUTHORISEID", "AL_OPERID", "AL_DESCRIPTION", "AL_PLUNO"})
                row[QString::fromLatin1(c)] = q.FieldByName(QString::fromLatin1(c))->AsString().trimmed();
            rows << row;
        }
        return rows;
    }

    std::unique_ptr<screen::TLineDiscounts> disc;

    // The discount list: the code picked (empty: closed without a pick) and
    // whether "&Apply All" was pressed; what it was shown with.
    QString pick;
    bool applyAll = false;
    int listsShown = 0;
    QString listCaption, listButton;
    // The amount dialog: the text typed and confirmed (nullopt: Cancel).
    std::optional<QString> typed;
    int dialogsShown = 0;
    QString dialogCaption, dialogPrompt, dialogStart;
    QStringList dialogLines;
    // The free-of-charge form closes with OK.
    bool focOk = true;
};
