#pragma once
// A till of the demo home (store S01, cashier C01) with its stock documents,
// and the answers the user gives recorded.
#include "devices/TillContext.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "stock/StockDocument.h"
#include "stock/StockPosting.h"
#include "support/TillHarness.h"

#include <QSqlQuery>
#include <QVariantList>
#include <gtest/gtest.h>

class StockFixture : public ::testing::Test {
public:
    StockFixture()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              o.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices}, docs(TStockWork::Of(context)) {
        LeaveOutDemoStockDocuments(Stock());
    }

    TDatabase &Stock() { return till.be->dbGavStkData; }

    // A held document of the type with a supplier where it needs one (and
    // the store it goes to for a transfer out).
    TStockHeader Held(const QString &type) {
        auto h = docs.CreateHeader(type);
        EXPECT_TRUE(h.has_value()) << script.Texts().join(" / ").toStdString();
        if (!h) return {};
        if (type == stock::kReceiving || type == stock::kReturnOutward) h->Supplier = QStringLiteral("SUP01");
        if (type == stock::kTransferOut) h->StoreTo = QStringLiteral("S02");
        EXPECT_TRUE(docs.SaveHeader(*h));
        return *h;
    }
    // A saved line of the item (code as typed) with quantity, free
    // quantity and cost.
    TStockLine AddLine(TStockHeader &h, const QString &code, double qty, double foc = 0,
                       std::optional<double> cost = std::nullopt) {
        auto l = docs.NewLine(h);
        EXPECT_TRUE(l.has_value());
        if (!l) return {};
        EXPECT_TRUE(docs.EnterCode(h, *l, code)) << script.Texts().join(" / ").toStdString();
        l->Qty = qty;
        l->Foc = foc;
        if (cost) l->Cost = *cost;
        EXPECT_TRUE(docs.SaveLine(h, *l)) << script.Texts().join(" / ").toStdString();
        return *l;
    }
    // The item's balance row in S01: balance, average cost and the named
    // columns; empty when there is none.
    QVariantList Movement(const QString &item, const QString &columns = QStringLiteral("S_BALANCE, S_AVGCOST")) {
        QSqlQuery q(Stock().Connection());
        q.prepare(QStringLiteral("select %1 from STK_MOVEMENT where S_STORE = 'S01' and S_PLULINKID = ?").arg(columns));
        q.addBindValue(item);
        EXPECT_TRUE(q.exec());
        QVariantList row;
        if (q.next())
            for (int i = 0; i < columns.count(',') + 1; ++i) row << q.value(i);
        return row;
    }
    QString StatusOf(const QString &id) {
        return Stock().SelectValue("select S_STATUS from STK_MLEDGER where S_ID = ?", {id}).toString();
    }
    QStringList LineStatuses(const QString &id) {
        QStringList s;
        for (const TStockLine &l : docs.ReadLines(id)) s << l.Status;
        return s;
    }

    ui::ScriptedUi script;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
    TStockDocuments docs;
};
