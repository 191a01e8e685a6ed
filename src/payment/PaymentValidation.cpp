// Applying the highlighted payment type to the payment row: card, voucher,
// limits, cash rounding, drawer and remarks.
#include "payment/PaymentValidation.h"

#include "payment/PaymentScreen.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace payment {

namespace {

// A flag column counts as on only when its text is a lone T once blanks are cut: "t " is on, while
// "Y", "1" and an empty or missing field are off.
bool FlagOn(const QString &flag) { return flag.trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0; }

} // namespace

// A number outside 1 to 3 answers false before the array is touched; n is one-based while Remark
// is indexed from 0, so remark 1 reads Remark[0].
bool TPayTypeMaster::AsksRemark(int n) const { return n >= 1 && n <= 3 && FlagOn(Remark[n - 1]); }

// The caption is the only key, and it goes in as a parameter, so a quote in a description cannot
// break the statement. If several rows share the description, the first one returned is used. A
// column the table lacks gives an empty text or no limit instead of an error.
std::optional<TPayTypeMaster> FindPayTypeMaster(const QString &caption) {
    TQuery q(S("qryMasPymt"));
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select * from MAS_PAYMENT Where M_DESC = :desc"));
    q.ParamByName(S("desc"))->SetAsString(caption);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    auto text = [&q](const char *f) {
        TField *fld = q.FindField(S(f));
        return fld ? fld->AsString() : QString();
    };
    // Null and zero differ here: a null limit binds nothing, while a stored 0.00 is a real bound
    // that step 9 compares with.
    auto limit = [&q](const char *f) -> std::optional<Currency> {
        TField *fld = q.FindField(S(f));
        if (!fld || fld->IsNull()) return std::nullopt;
        return fld->AsCurrency();
    };
    TPayTypeMaster m;
    m.Code = text("M_CODE").trimmed();
    m.Desc = text("M_DESC");
    m.PayType = text("M_PAYTYPE").trimmed().toUpper();
    m.Drawer = text("M_DRAWER");
    m.Round = text("M_ROUND");
    m.RoundMethod = text("M_ROUND_METHOD");
    if (TField *f = q.FindField(S("M_ROUND_AMT"))) m.RoundAmt = f->AsCurrency();
    m.LowLimit = limit("M_LOWLIMIT");
    m.HighLimit = limit("M_HIGHLIMIT");
    for (int i = 0; i < 3; ++i) {
        // The column names run M_REMARK1 to M_REMARK3. The temporary byte array behind constData()
        // lives until the whole statement ends, so the pointer holds during the call.
        m.Remark[i] = text(QStringLiteral("M_REMARK%1").arg(i + 1).toLatin1().constData());
        m.RemNote[i] = text(QStringLiteral("M_REMNOTE%1").arg(i + 1).toLatin1().constData()).trimmed();
    }
    return m;
}

// Raw() counts ten-thousandths, so 0.05 is 500 and gives 5. The division cuts off fractions of a
// cent: 0.125 gives 12.
int StepCents(Currency step) { return int(step.Raw() / 100); }

bool IsWholeSteps(Currency amount, Currency step) {
    const int cents = StepCents(step);
    if (cents <= 0) return true;
    // The amount is first rounded to whole cents. With a step of 0.05, 1.049 becomes 105 cents and
    // passes, while 1.02 is 102 cents, leaves 2 and fails. Zero passes for any step.
    const int64_t amountCents = DivRoundHalfAway(amount.Raw(), 100);
    return amountCents % cents == 0;
}

QString RoundStepMessage(const QString &lead, Currency step) {
    return QStringLiteral("%1 %2 Cents !").arg(lead, FormatFloat(S("0.00"), step.ToDouble()));
}

// False means that nothing was checked or changed. A refused type does not return false but leaves
// through Abort or an exception, and true comes only after the type has been written to the row.
// The steps depend on their order: the card and voucher steps may fill the row before the master
// row and the limits are checked.
bool TPaymentScreen::ValidatePayType(bool fromList) {
    TdmKELV &sale = m_sale;
    TDataSet &h = sale.tblSales;
    TDataSet &p = sale.tblsPymt;
    auto pf = [&p](const char *f) { return p.FieldByName(S(f)); };
    const TPayTypeItem *item = Current();

    // 1. Nothing to pay, or paid already.
    if (!SaleHasLines() || SaleSettled() || !item || !p.Active()) return false;
    const QString caption = item->Caption;

    // 2. The type's master row.
    const std::optional<TPayTypeMaster> master = FindPayTypeMaster(caption);
    // A missing master row is not refused until step 8. Until then the empty code and pay type
    // simply match none of the EF, CR and VC tests.
    const QString masterCode = master ? master->Code : QString();
    const QString payType = master ? master->PayType : QString();

    // 3. Chosen in the list: the row's description and card fields start empty.
    if (fromList) {
        // Emptying the card number and type also re-arms step 5, which runs only while both are
        // empty. A call with fromList false therefore keeps a card already read.
        EnsureEdit(p);
        for (const char *f : {"PYMT_PAYBYCODEDESC", "PYMT_CC_NO", "PYMT_CC_TYPE", "PYMT_CC_HOLDER", "PYMT_CC_SLIPNO"})
            pf(f)->SetAsString(QString());
    }

    // 4. Card terminal.
    if (payType == QLatin1String("EF") && !(Validation.EdcTerminal && Validation.UseEdc)) {
        ui::ShowError(S(kMsgNoEdc));
        Abort();
    }

    // 5. Credit card, read once.
    if (payType == QLatin1String("CR") && pf("PYMT_CC_NO")->AsString().isEmpty() &&
        pf("PYMT_CC_TYPE")->AsString().isEmpty()) {
        EnsureEdit(p);
        if (Validation.UseCardReader) {
            // Shared by the failed and the cancelled swipe, so both leave the row without card
            // data before the error goes up.
            auto emptyCard = [&] {
                View().FocusList();
                PaymentReady = true;
                for (const char *f :
                     {"PYMT_PAYBYCODEDESC", "PYMT_CC_NO", "PYMT_CC_TYPE", "PYMT_CC_HOLDER", "PYMT_CC_SLIPNO"})
                    pf(f)->SetAsString(QString());
            };
            std::optional<TCardRead> card;
            try {
                card = Devices().SwipeCreditCard();
            } catch (...) {
                // No reader (or a reader that failed): the card is refused.
                emptyCard();
                // Rethrown as it came, so the caller sees the device's own error and not the
                // general validation message used for a cancelled swipe.
                throw;
            }
            if (!card) {
                emptyCard();
                throw EPosError(S(kMsgCardValidation));
            }
            pf("PYMT_PAYBYCODEDESC")->SetAsString(caption.toUpper());
            // Separators are stripped before masking, and the row receives only the result of the
            // mask.
            pf("PYMT_CC_NO")->SetAsString(sale.MaskCardNumber(TdmKELV::DigitsOnly(card->Number)));
            pf("PYMT_CC_TYPE")->SetAsString(card->TypeLabel.toUpper());
            pf("PYMT_CC_HOLDER")->SetAsString(card->Holder.toUpper());
            if (Validation.CheckCardType) {
                // The first three letters of the caption's first word must occur somewhere in the
                // card's type: "Visa Card" gives "VISA", then "VIS", which a type of "VISA"
                // contains and "MASTERCARD" does not.
                const QString word = pf("PYMT_PAYBYCODEDESC")->AsString().toUpper().section(QLatin1Char(' '), 0, 0);
                if (!pf("PYMT_CC_TYPE")->AsString().toUpper().contains(word.left(3))) {
                    View().FocusList();
                    PaymentReady = true;
                    throw EPosError(S(kMsgCardMismatch));
                }
            }
        } else {
            pf("PYMT_PAYBYCODEDESC")->SetAsString(caption.toUpper());
            for (const char *f : {"PYMT_CC_NO", "PYMT_CC_TYPE", "PYMT_CC_HOLDER", "PYMT_CC_SLIPNO"})
                pf(f)->SetAsString(QString());
        }
    }

    // 6-7. Vouchers.
    QString localPayType;
    bool asksRemarks = false;
    sale.GetListPayType(caption, localPayType, asksRemarks);
    NeedRemarks = asksRemarks;
    localPayType = localPayType.trimmed().toUpper();
    // This test uses the pay type from GetListPayType, the next one that of the master row. They
    // need opposite values of VoucherTracking, so at most one of the two voucher steps runs.
    if (localPayType == QLatin1String("VC") && !Validation.VoucherTracking) {
        if (!View().ShowVoucherEntry()) {
            ResetPaymentEntry();
            Abort();
        }
        View().ShowPaymentGrid();
    }
    if (payType == QLatin1String("VC") && Validation.VoucherTracking && sale.UserHasRight(S("SCANVC")) &&
        pf("PYMT_VCTYPE")->AsString().isEmpty()) {
        // Reached only while the row has no voucher type, so a voucher already taken is not
        // scanned again. A scan type other than VC or VST passes through without action.
        if (Validation.VoucherScanType == QLatin1String("VC")) {
            if (!View().GiftVoucherAction()) {
                ResetPaymentEntry();
                Abort();
            }
        } else if (Validation.VoucherScanType == QLatin1String("VST")) {
            ui::ShowError(S(kMsgVoucherIdRequired));
            Select(m_items.empty() ? -1 : 0);
            FillDueAmount();
            Abort();
        }
    }

    // 8. The master row must be there.
    if (!master || masterCode.isEmpty()) throw EPosError(S(kMsgNotInMaster));

    // 9. Limits of the type.
    const std::optional<Currency> typedValue = TypedAmountValue();
    // No typed amount counts as zero, so a low limit above zero refuses it. Both bounds are
    // inclusive: with a low limit of 10.00, 10.00 passes and 9.99 is refused.
    const Currency typed = typedValue.value_or(Currency());
    if ((master->LowLimit && typed < RoundAmount(AmountDecimals, *master->LowLimit)) ||
        (master->HighLimit && typed > RoundAmount(AmountDecimals, *master->HighLimit))) {
        ResetPaymentEntry();
        throw EPosError(S(kMsgLimits));
    }

    // 10. The drawer opens for this type.
    if (FlagOn(master->Drawer)) DrawerToOpen = true;

    // 11.
    EnsureEdit(p);
    pf("PYMT_PAYBYCODE")->SetAsString(payType);
    pf("PYMT_MASTCODE")->SetAsString(masterCode);

    // 12. Cash rounding.
    if (FlagOn(master->Round)) {
        const Currency step = master->RoundAmt;
        const Currency row = RoundAmount(AmountDecimals, pf("PYMT_PAYAMT")->AsCurrency());
        const bool normalSale = h.FieldByName(S("SALES_STATUS"))->AsString() == QLatin1String("NS");
        // A deposit is never rounded: both the typed amount and the row's must already be whole
        // steps.
        if (DepositMode && (!IsWholeSteps(typed, step) || !IsWholeSteps(row, step))) {
            ResetPaymentEntry();
            throw EPosError(RoundStepMessage(S(kMsgDepositStep), step));
        }
        const bool subtotalDisc = h.FieldByName(S("SALES_SUBTOTALDISCPCN"))->AsFloat() > 0 ||
                                  h.FieldByName(S("SALES_SUBTOTALDISCMNY"))->AsFloat() > 0;
        // A row smaller than one step, such as 0.03 with a step of 0.05, cannot be paid in steps.
        // When a subtotal discount is present it is cleared and the payment is refused.
        if (normalSale && StepCents(step) > 0 && row > Currency() && row < step && subtotalDisc) {
            ui::ShowError(RoundStepMessage(S(kMsgAmountStep), step) + S("\r\n") + S(kMsgDiscountReset));
            sale.ClearSubtotalDisc();
            ResetPaymentEntry();
            Abort();
        }
        if (normalSale && row > Currency() && !IsWholeSteps(typed, step)) {
            ui::ShowError(RoundStepMessage(S(kMsgAmountStep), step));
            ResetPaymentEntry();
            Abort();
        }
        // RoundCurrency's result is turned back into Currency and rounded to AmountDecimals, so
        // that the comparisons below are between amounts of the same precision.
        auto rounded = [&](Currency v) {
            return RoundAmount(AmountDecimals, Currency::FromDouble(RoundCurrency(master->RoundMethod, step, v)));
        };
        if (typed == row) {
            const Currency r = rounded(typed);
            if (row != r) pf("PYMT_ROUND_ADJ")->SetAsCurrency(r - row);
            pf("PYMT_PAYAMT")->SetAsCurrency(r);
        } else if (row < typed) {
            // More was typed than is due. If 10.03 rounds to 10.05, the adjustment is 0.02; for
            // pay type CS the row keeps 10.03, for other types it becomes 10.05.
            const Currency r = rounded(row);
            if (r != row) {
                pf("PYMT_ROUND_ADJ")->SetAsCurrency(r - row);
                if (payType != QLatin1String("CS")) pf("PYMT_PAYAMT")->SetAsCurrency(r);
            }
        } else {
            const Currency r = rounded(row);
            // Less was typed than is due. Only when it equals the rounded due is it a full
            // payment: 10.02 rounding to 10.00 with 10.00 typed stores -0.02 and 10.00. A part
            // payment such as 5.00 leaves both fields alone.
            if (typed == r) {
                if (r != row) pf("PYMT_ROUND_ADJ")->SetAsCurrency(r - row);
                pf("PYMT_PAYAMT")->SetAsCurrency(r);
            }
        }
    }

    // 13.
    if (payType != QLatin1String("CR")) pf("PYMT_PAYBYCODEDESC")->SetAsString(caption.toUpper());

    // 14. Remarks the type asks for.
    const bool r1 = master->AsksRemark(1), r2 = master->AsksRemark(2), r3 = master->AsksRemark(3);
    if (!r1 && !r2 && !r3) {
        View().ShowGrid(true);
        View().SetDetailCaption(S("Detail"));
        ShowRemarkFields(false, false, false);
    } else {
        View().SetDetailCaption(S("Payment REMARK"));
        for (int i = 0; i < 3; ++i)
            RemarkCaption[i] =
                master->RemNote[i].isEmpty() ? QStringLiteral("Remark %1").arg(i + 1) : master->RemNote[i];
        ShowRemarkFields(r1, r2, r3);
        // While remarks are asked for, the payment rows stay visible only for a voucher type
        // without tracking.
        View().ShowGrid(payType == QLatin1String("VC") && !Validation.VoucherTracking);
    }
    return true;
}

} // namespace payment
