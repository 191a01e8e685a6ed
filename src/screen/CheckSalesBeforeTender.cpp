/*
 * Decides whether a sale may go on to payment and brings its figures up to date on the way.
 * RunChecks works directly on the header and line datasets of the sale: refusals that need no new
 * figures come first, then the recalculation, then the customer's limit, and the total is logged
 * last. CheckSalesBeforeTender wraps it and turns the exceptions it catches into a log line, a
 * message and false. The screen's own part of the work is reached through the hooks.
 */
#include "screen/CheckSalesBeforeTender.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "shell/KelvKeys.h"

#include <exception>

namespace {

// Without the back-end module the line is dropped and the checks run on unchanged.
void TenderLog(const QString &message) {
    if (dmFBackEnd) dmFBackEnd->WriteTenderLog(message);
}

// The order is fixed: discountable amount, then the net from the header's subtotal discount field,
// then the spread over the items. Each log line is written before its step, so after an exception
// the last step named is the one that failed. The spread is logged as CalcItemSubDiscount, which
// is the text to search for.
void Recalculate(TdmKELV &sale, ITenderCheckHooks &hooks, const QString &prefix) {
    TenderLog(prefix + QStringLiteral("UpdateSalesDiscountableAmt"));
    hooks.UpdateSalesDiscountableAmt();
    TenderLog(prefix + QStringLiteral("UpdateNet"));
    sale.UpdateNet(sale.tblSales.FieldByName(QStringLiteral("SALES_SUBTOTALDISCPCN")));
    TenderLog(prefix + QStringLiteral("CalcItemSubDiscount"));
    sale.SpreadSubtotalDisc();
}

bool RunChecks(TdmKELV &sale, const TTenderCheckSettings &settings, ITenderCheckHooks &hooks) {
    TDataSet &header = sale.tblSales;
    TDataSet &lines = sale.TblSalesDtl;
    const auto h = [&header](const char *name) { return header.FieldByName(QString::fromLatin1(name)); };

    sale.CheckNotCompleted();

    // The limit itself still passes: 999999999.00 is accepted and 999999999.01 is refused.
    if (h("SALES_GROSS")->AsFloat() > kLargestTenderGross) {
        const QString message = QStringLiteral("Amount too large !");
        TenderLog(QStringLiteral("ABORT: ") + message);
        ui::MessageBox(message, ui::MsgType::Information);
        return false;
    }

    // A line still being edited is posted first, so that the empty test and the recalculation work
    // on the posted data.
    if (lines.State() == TDataSetState::dsEdit || lines.State() == TDataSetState::dsInsert) lines.Post();
    // This refusal is only logged; the cashier sees no message.
    if (lines.IsEmpty()) {
        TenderLog(QStringLiteral("ABORT: Salesdtl is empty"));
        return false;
    }

    if (settings.UseOnlineStock) {
        // Serial validation takes this flag as text: status NS gives T, any other status F.
        const QString nonStock =
            h("SALES_STATUS")->AsString() == QLatin1String("NS") ? QStringLiteral("T") : QStringLiteral("F");
        if (!sale.ValidateSerialNos(h("SALES_STORE")->AsString(), h("SALES_CTRNO")->AsString(), nonStock,
                                    h("SALES_TRANSNO")->AsInteger())) {
            ui::MessageBox(QStringLiteral("Serial Number Error !"), ui::MsgType::Error);
            return false;
        }
    }

    // The line the dataset stands on decides for the whole sale. With order purchase off the text
    // is not looked at, and the sale is recalculated as an ordinary one.
    const bool fromStockOrder =
        settings.EnableOrderPurchase && !lines.FieldByName(QStringLiteral("SDTL_STATUSDESC"))->AsString().isEmpty();
    if (fromStockOrder) {
        // A stock order keeps its prices unless its customer's discount applies.
        if (settings.EnjoyCustDiscForOrder) Recalculate(sale, hooks, QStringLiteral("STOCK ORDER: "));
    } else {
        Recalculate(sale, hooks, QStringLiteral("SALES: "));
    }

    TenderLog(QStringLiteral("SALES: chkCustSalesLimit"));
    // This runs after the recalculation, and its refusal arrives as an exception, not as a return
    // value. The total below is then not logged.
    hooks.CheckCustomerSalesLimit(h("SALES_CUSTOMERID")->AsString(), false);

    // With TOTAL, the symbol $ and a net of 12.5 the line reads "TOTAL $12.50".
    if (dmFBackEnd)
        dmFBackEnd->WriteTovLog(settings.CharTotal + QLatin1Char(' ') + settings.CurrencySymbol +
                                    QString::number(h("SALES_NETSALES")->AsFloat(), 'f', 2),
                                false);
    return true;
}

} // namespace

TTenderCheckSettings TTenderCheckSettings::Read(const TIniFile &kelvIni) {
    TTenderCheckSettings s;
    const QString front = QStringLiteral("FRONT POS SETTING");
    // The system object's switch wins when there is one; the ini value, off by default, is used
    // only without it.
    s.UseOnlineStock = SysUtil
                           ? SysUtil->UseOnlineStock
                           : ReadKelvBool(&kelvIni, QStringLiteral("STOCK"), QStringLiteral("USE ONLINE STOCK"), false);
    s.EnableOrderPurchase = ReadKelvBool(&kelvIni, front, QStringLiteral("ENABLE_ORDER_PURCHASE"), false);
    s.EnjoyCustDiscForOrder = ReadKelvBool(&kelvIni, front, QStringLiteral("ENJOY_CUSTDISC_FOR_ORDER"), false);
    s.CharTotal = ReadKelvString(&kelvIni, QStringLiteral("RECEIPT SETTING"), QStringLiteral("CHAR_TOTAL"),
                                 QStringLiteral("TOTAL"));
    s.CurrencySymbol = ReadKelvString(&kelvIni, front, QStringLiteral("DISPLAY CURRENCY SYMBOL"), QString());
    return s;
}

bool CheckSalesBeforeTender(TdmKELV &sale, const TTenderCheckSettings &settings, ITenderCheckHooks &hooks) {
    QString errorClass, message;
    // The first matching handler wins, so the named classes stand before std::exception to keep
    // their own name in the message. Anything thrown that matches none of them passes on to the
    // caller.
    try {
        return RunChecks(sale, settings, hooks);
    } catch (const EDatabaseError &e) {
        errorClass = QStringLiteral("EDatabaseError");
        message = e.Message();
    } catch (const EConvertError &e) {
        errorClass = QStringLiteral("EConvertError");
        message = e.Message();
    } catch (const EPosError &e) {
        errorClass = QStringLiteral("EPosError");
        message = e.Message();
    } catch (const EAbort &e) {
        // The silent abort of a check that has shown its own message.
        errorClass = QStringLiteral("EAbort");
        message = QString::fromLatin1(e.what());
    } catch (const std::exception &e) {
        errorClass = QStringLiteral("Exception");
        message = QString::fromUtf8(e.what());
    }
    TenderLog(QStringLiteral("ERR: ") + message);
    ui::MessageBox(errorClass + QStringLiteral(" error raised, with message : ") + message, ui::MsgType::Information);
    return false;
}
