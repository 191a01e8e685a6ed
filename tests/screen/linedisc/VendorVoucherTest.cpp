// The vendor vouchers in the table of line discounts: the percentage
// voucher with its master value, a typed value and a cancelled entry; the
// amount voucher replacing a percent, thousands separators, refunds, lines
// whose price was changed; invalid entries leaving the line as it was.
#include "AmountDiscFixture.h"

namespace {

using L = AmountLine;
using W = AmountWant;

const AmountWant kPlain{0, 0, "", "", "", 20};

} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Voucher, AmountDiscTable,
    ::testing::Values(
        // A cancelled entry keeps the line's percentage under the voucher.
        AmountCase{"PercentCancelledKeepsPercentage", AmountFn::VoucherPcn, {L{2, 10, 0, true, false, 10}}, 10,
                   "VPOPEN", false, std::nullopt, false, {W{2, 10, "VP", "VPOPEN", "VENDOR OPEN %", 18}}, {}, false,
                   "10.00 %"},
        // The voucher's percentage is money off the line, beyond the
        // cashier's limit.
        AmountCase{"PercentFromTheMaster", AmountFn::VoucherPcn, {L{}}, 5, "VP10", false, {}, false,
                   {W{2, 10, "VP", "VP10", "VENDOR 10%", 18}}, {}, false, "10.00 %"},
        AmountCase{"PercentTyped", AmountFn::VoucherPcn, {L{}}, 5, "VPOPEN", false, "25", false,
                   {W{5, 25, "VP", "VPOPEN", "VENDOR OPEN %", 15}}, {}, false, "25.00 %"},
        AmountCase{"PercentAbove100Refused", AmountFn::VoucherPcn, {L{}}, 10, "VPOPEN", false, "150", false, {kPlain},
                   {"Invalid Amount !"}, true, {}},
        AmountCase{"PercentNegativeRefused", AmountFn::VoucherPcn, {L{}}, 10, "VPOPEN", false, "-5", false, {kPlain},
                   {"Invalid Amount !"}, true, {}},
        AmountCase{"PercentNotANumber", AmountFn::VoucherPcn, {L{}}, 10, "VPOPEN", false, "abc", false, {kPlain},
                   {"Invalid Amount !"}, true, {}},
        // 3.00 on 2 x 10.00 that had 10 %: 15 % of the line, type "VA".
        AmountCase{"AmountReplacesPercent", AmountFn::VoucherAmt, {L{2, 10, 0, true, false, 10}}, 10, "VAOPEN", false,
                   "3.00", false, {W{3, 15, "VA", "VAOPEN", "VENDOR OPEN", 17}}, {}, false, "3.00"},
        AmountCase{"AmountWithThousandsSeparator", AmountFn::VoucherAmt, {L{1, 2000}}, 10, "VAOPEN", false,
                   "1,000.50", false, {W{1000.5, 50.025, "VA", "VAOPEN", "VENDOR OPEN", 999.5}}, {}, false,
                   "1,000.50"},
        AmountCase{"AmountOnChangedPriceLine", AmountFn::VoucherAmt, {L{2, 10, 0, true, true}}, 10, "VV1", false, {},
                   false, {W{1, 5, "VA", "VV1", "VENDOR VOUCHER 1.00", 19}}, {}, false, {}},
        AmountCase{"AmountRefundLine", AmountFn::VoucherAmt, {L{-1, 10}}, 10, "VAOPEN", false, "3", false,
                   {W{-3, 30, "VA", "VAOPEN", "VENDOR OPEN", -7}}, {}, false, "-3.00"},
        AmountCase{"AmountNotANumber", AmountFn::VoucherAmt, {L{}}, 10, "VAOPEN", false, "x", false, {kPlain},
                   {"Invalid Amount !\nConversion Error"}, true, {}},
        AmountCase{"AmountNegativeRefused", AmountFn::VoucherAmt, {L{}}, 10, "VAOPEN", false, "-2", false, {kPlain},
                   {"Invalid Amount !"}, true, {}},
        AmountCase{"AmountOverTheLineTotal", AmountFn::VoucherAmt, {L{}}, 10, "VAOPEN", false, "20.01", false,
                   {kPlain}, {}, true, {}},
        AmountCase{"AmountNotDiscountable", AmountFn::VoucherAmt, {L{2, 10, 0, false}}, 10, "VV1", false, {}, false,
                   {kPlain}, {"Item Not Discountable !"}, false, {}},
        // Another store's voucher is not in the list.
        AmountCase{"OtherStoresVoucherNotListed", AmountFn::VoucherAmt, {L{}}, 10, "VAX", false, {}, false, {kPlain},
                   {}, false, {}}),
    [](const ::testing::TestParamInfo<AmountCase> &info) { return info.param.name; });
// clang-format on
