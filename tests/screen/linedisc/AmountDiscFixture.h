#pragma once
// The amount discount and the vendor vouchers as one table: lines of bread
// at the test's prices, the cashier's group limit, what the list and the
// amount dialog answer, and what each line holds afterwards.
#include "support/LineDiscFixture.h"

#include "screen/ScreenDisplay.h"
#include "support/CaseName.h"

#include <ostream>
#include <string>
#include <vector>

enum class AmountFn { Amount, VoucherPcn, VoucherAmt };

// A line of the sale before the function runs; the last one is current.
struct AmountLine {
    double qty = 2, price = 10;
    double minPrice = 0;
    bool discountable = true, changedPrice = false;
    // An ordinary percent discount already on the line (D10's code).
    double discPcn = 0;
    // Or an amount discount already on it (DA2's code).
    double discMny = 0;
};

// What a line holds afterwards.
struct AmountWant {
    double mny = 0, pcn = 0;
    QString type, code, desc;
    double net = 0;
};

struct AmountCase {
    std::string name;
    AmountFn fn = AmountFn::Amount;
    std::vector<AmountLine> lines;
    double limit = 10;
    QString pick; // the code picked in the list
    bool applyAll = false;
    std::optional<QString> typed; // the amount dialog's text; nullopt: Cancel
    bool bir = false;
    // expected
    std::vector<AmountWant> want;
    QStringList messages;
    bool aborted = false;
    QString pole; // the display's second line, trimmed; empty: not checked
};

inline std::ostream &operator<<(std::ostream &os, const AmountCase &c) { return os << c.name; }

class AmountDiscTable : public LineDiscFixture, public ::testing::WithParamInterface<AmountCase> {
protected:
    void SetUp() override {
        LineDiscFixture::SetUp();
        // The group the login gives the demo cashier.
        SysUtil->UserGroup = QStringLiteral("CSH");
        // Vendor rows beside the demo's VV1, one of them for this store only
        // and one for another store, which the lists never show.
        for (const QVariantList &row : {QVariantList{"VP10", "VENDOR 10%", "P", 10, "ALL"},
                                        QVariantList{"VPOPEN", "VENDOR OPEN %", "P", 0, "ALL"},
                                        QVariantList{"VAOPEN", "VENDOR OPEN", "A", 0, "S01"},
                                        QVariantList{"VAX", "OTHER STORE", "A", 7, "S99"}}) {
            App(QStringLiteral("insert into MAS_DISCOUNT (M_CODE, M_DESC, M_STATUS, M_DISCOUNT_TYPE, M_DISCOUNT) "
                               "values (?, ?, 'V', ?, ?)"),
                {row[0], row[1], row[2], row[3]});
            App(QStringLiteral("insert into MAS_DISCOUNT_STORE (M_DISCCODE, M_STORE) values (?, ?)"), {row[0], row[4]});
        }
    }

    void MakeLines(const std::vector<AmountLine> &lines) {
        for (const AmountLine &d : lines) {
            RingAt(kBreadCode, d.price, d.qty);
            // The cost stays out of the way of the discounts under test.
            SetLine({{"SDTL_UNITCOST", 0.0}, {"SDTL_MIN_PRICE", d.minPrice}});
            if (d.discPcn != 0)
                SetLine({{"SDTL_DISCTYPE", "DP"},
                         {"SDTL_DISCCODE", "D10"},
                         {"SDTL_DISCDESC", "10% OFF"},
                         {"SDTL_DISCBYPCN", d.discPcn}});
            if (d.discMny != 0)
                SetLine({{"SDTL_DISCTYPE", "DA"},
                         {"SDTL_DISCCODE", "DA2"},
                         {"SDTL_DISCDESC", "2.00 OFF"},
                         {"SDTL_DISCBYMNY", d.discMny}});
            if (!d.discountable || d.changedPrice)
                SetLine({{"SDTL_DISCOUNTABLE", d.discountable ? "T" : "F"},
                         {"SDTL_CHANGEPRICE", d.changedPrice ? "T" : "F"}});
        }
        till->TotalFromLines();
    }

    void Run(AmountFn fn, bool fromAction = true) {
        switch (fn) {
        case AmountFn::Amount: disc->DiscountAmount(fromAction); break;
        case AmountFn::VoucherPcn: disc->VendorVoucherPcn(fromAction); break;
        case AmountFn::VoucherAmt: disc->VendorVoucherAmt(fromAction); break;
        }
    }

    AmountWant LineNow() {
        return {LineNum("SDTL_DISCBYMNY"), LineNum("SDTL_DISCBYPCN"), LineText("SDTL_DISCTYPE"),
                LineText("SDTL_DISCCODE"), LineText("SDTL_DISCDESC"), LineNum("SDTL_NETPRICE")};
    }

    // The screen's display lines last shown.
    screen::TDisplayLines Shown() const {
        return view.displayLines.empty() ? screen::TDisplayLines{} : view.displayLines.back();
    }
};
