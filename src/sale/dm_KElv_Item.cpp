// Finding an item by the code entered, its price at the sale's level, and
// adding it to the sale as a new line.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QFileInfo>

#include <optional>

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");

// The look-ups below borrow this module's queries as working storage, so they raise EPosError
// rather than go on without it.
TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    return *dmFCustomer;
}

// A token of a price record, trimmed; empty when absent.
QString Token(const QString &record, int index) { return GetToken(record, QStringLiteral("|"), index).trimmed(); }
// Text that is absent or not a number counts as 0, so a short or empty record gives zero prices
// and percentages instead of an error.
double TokenNumber(const QString &record, int index) {
    const QString t = Token(record, index);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}
// An empty token is not an integer either, so a true answer also guarantees at least one
// character, which PutOfferOnLine relies on when it takes the first.
bool TokenIsInteger(const QString &record, int index) {
    bool ok = false;
    Token(record, index).toInt(&ok);
    return ok;
}

// A column of an item table that a code entered at the till is compared
// with, and its width in characters (0 for a column that is not text).
struct CodeColumn {
    QString name;
    int width = 0;
};

// Returns the name as the catalogue spells it, and it is this name, not the caller's text, that is
// joined into the SQL. A name that matches no column raises EPosError.
CodeColumn FindColumn(const QString &table, const QString &column) {
    const QString want = column.trimmed();
    for (const auto &c : dmFBackEnd->dbGavAppData.GetTableInfo(table).columns) {
        // The catalogue is read once a connection.
        if (c.name.compare(want, Qt::CaseInsensitive) == 0) return {c.name, c.TextWidth()};
    }
    throw EPosError(QStringLiteral("Unknown item search field: ") + want);
}

// The field of Mas_Stock that the sales screen searches by; field names
// cannot travel as parameters, so only a real column of the table passes.
CodeColumn StockColumn(const QString &searchField) { return FindColumn(S("MAS_STOCK"), searchField); }

} // namespace

// ---------------------------------------------------------------- lookup

std::optional<TStockItem> TdmKELV::FindStockItem(const QString &searchField, const QString &code) {
    // The search leaves QryStock open on the row chosen, and sets the item state members
    // (ItemActive, ItemExpired, GstCodeError, BelowStockBalance) that ShowAddItemWarnings reads
    // later. A new search overwrites both, so they belong to the last code looked up.
    TdmFCustomer &cust = Customer();
    TQuery &q = cust.QryStock;
    QString altBarcode;
    const QString restriction = dmFBackEnd ? dmFBackEnd->UserStockFilter() : QString();
    // Sorted as an expression: ordered by the bare column, Firebird walks
    // the whole key index of the item master to find the few matching rows,
    // which costs a look-up time in proportion to the catalogue.
    const QString order = QStringLiteral(" Order By m_PluLinkID || '' ");
    // Replaces whatever QryStock held, so anything needed from the old row must be copied out
    // first. The values are bound by position, which works because the caller's condition is the
    // first part of the text; the parameters of the user's stock restriction come after it and are
    // bound by BindUserStockFilter.
    auto open = [&](const QString &first, const QVariantList &values, bool ordered) {
        q.Close();
        q.SetSQL(QStringList{first, restriction, ordered ? order : QString()});
        for (int i = 0; i < values.size(); ++i) q.Params.Items(i).Value = values[i];
        if (dmFBackEnd) dmFBackEnd->BindUserStockFilter(q);
        q.Open();
    };
    // A code too long for the searched column is looked for as no value,
    // which matches no row and leaves the query open and empty.
    const CodeColumn searched = StockColumn(searchField);
    const std::optional<QString> key = FitToWidth(code, searched.width);
    open(QStringLiteral("Select * from Mas_Stock where ") + searched.name + QStringLiteral(" = :code"),
         {key ? QVariant(*key) : QVariant(QMetaType::fromType<QString>())}, true);
    // The second attempt tries the code as barcode, ALU and PLU code in one query, and runs only
    // if the chosen field found nothing and the setting allows it.
    if (q.IsEmpty() && Settings.SequentialStockSearch) {
        QStringList tests;
        QVariantList values;
        for (const char *column : {"M_BARCODE", "M_ALU", "M_PLUCODE"}) {
            if (const auto fitted = FitToWidth(code, StockColumn(S(column)).width)) {
                // Numbering by the values gathered so far keeps names and positions in step when a
                // column is skipped. If the code is too long for M_ALU alone, the tests are
                // M_BARCODE = :code0 and M_PLUCODE = :code1.
                tests << S(column) + QStringLiteral(" = :code") + QString::number(values.size());
                values << *fitted;
            }
        }
        if (!tests.isEmpty())
            open(QStringLiteral("Select * from Mas_Stock where ") + tests.join(QStringLiteral(" or ")), values, true);
    }
    // Taken before the colour and size step below opens the query again; the return value at the
    // end depends on this, not on the later result.
    bool found = !q.IsEmpty();
    std::optional<QString> altKey;
    // The table of additional barcodes is the last resort. A code too wide for its column leaves
    // altKey empty and skips the query altogether.
    if (!found && Settings.DefaultCode == 1)
        altKey = FitToWidth(code, FindColumn(S("MAS_STOCK_BARCODE"), S("M_BARCODE")).width);
    if (altKey) {
        TQuery &alt = cust.qrytemp;
        alt.Close();
        alt.SetSQL(QStringLiteral("Select * from Mas_Stock_BarCode where M_BarCode = :code"));
        alt.ParamByName(S("code"))->SetAsString(*altKey);
        alt.Open();
        if (!alt.IsEmpty()) {
            const QString link = alt.FieldByName(S("M_PLULINKID"))->AsString();
            open(QStringLiteral("Select * from Mas_Stock where m_PluLinkID = :link"), {link}, false);
            if (!q.IsEmpty()) {
                found = true;
                // Kept as it was entered, because the stock row carries another barcode;
                // AddItemLine stores it in SDTL_ALTBARCODE.
                altBarcode = code;
            }
        }
        alt.Close();
    }

    auto f = [&](const char *name) { return q.FieldByName(S(name)); };
    // Copied out now because the next open replaces the row. The PLU code serves as the parameter
    // of that query, in the colour and size dialog and in the balance check.
    const QString plu = q.IsEmpty() ? QString() : f("M_PLUCODE")->AsString();
    const QString type = q.IsEmpty() ? QString() : f("M_TYPE")->AsString();
    // Row and column both -1 mark the master row of a colour and size item, which is not itself
    // what is sold. Searching again by PLU code brings in its variants, so that more than one row
    // follows.
    if (!q.IsEmpty() && type == QLatin1String("CS") && f("M_CS_ROW")->AsInteger() == -1 &&
        f("M_CS_COL")->AsInteger() == -1)
        open(QStringLiteral("Select * from Mas_Stock where  m_PluCode  = :plu"), {plu}, true);

    // Cleared for every search; FindItemWithPrices sets it again when the item has several price
    // rows.
    SeveralPriceRows = false;

    if (q.RecordCount() > 1 && f("M_TYPE")->AsString() == QLatin1String("CS")) {
        // The rows come ordered by link, and the first one is expected to be the master. If it has
        // a real row and a real column, it is a variant and there is no master to choose from.
        if (f("M_CS_ROW")->AsInteger() != -1 && f("M_CS_COL")->AsInteger() != -1)
            ShowErrorAndAbort(QStringLiteral("Master Record Not Found !"));
        int row = 0, col = 0;
        // Nothing picked ends the whole operation: Abort leaves before any line is begun.
        if (!ScreenView().PickColourSize(searchField, plu, f("M_CS")->AsString(), row, col)) Abort();
        // Moves QryStock to the picked variant. The checks below and the returned item read the
        // current row, so they then describe that variant.
        if (!q.Locate(S("M_CS_ROW;M_CS_COL"), QVariantList{row, col}))
            ShowErrorAndAbort(QStringLiteral("Operation Not Found !"));
    } else if (!q.IsEmpty()) {
        q.First();
    }
    // The state of the item actually sold: for a colour and size, the
    // variant picked, not the matrix row the code found.
    BelowStockBalance = false;
    if (Settings.ItemIndicatorBelowStock && !plu.trimmed().isEmpty()) {
        TQuery &b = cust.qryTempStk;
        b.Close();
        b.SetSQL(QStringLiteral("Select s_Balance from stk_Movement where  s_Store = :store and s_PluLinkID = :link"));
        b.ParamByName(S("store"))->SetAsString(SysUtil ? SysUtil->StoreCode : CounterStore());
        b.ParamByName(S("link"))->SetAsString(f("M_PLULINKID")->AsString());
        b.Open();
        // No movement row, or a null balance, counts as -1, so an item never stocked is treated
        // like one that has run out. A balance of 0 raises the flag too, while 0.5 does not.
        const double balance = b.IsEmpty() || b.Fields(0)->IsNull() ? -1 : b.Fields(0)->AsFloat();
        b.Close();
        if (balance <= 0 && Settings.ItemIndicatorBelowStockNoSell) BelowStockBalance = true;
    }
    if (q.IsEmpty()) {
        // With no row there is nothing to call inactive or expired, so those two flags get their
        // harmless values instead of keeping the previous item's.
        ItemActive = true;
        ItemExpired = false;
        GstCodeError = Settings.StartGst;
    } else {
        // Only F switches an item off; a blank field counts as active.
        ItemActive = f("M_ACTIVE")->AsString().trimmed() != QLatin1String("F");
        // The expiry day itself still sells: an item expiring today is expired from tomorrow. One
        // without an expiry date never expires.
        ItemExpired = !f("M_EXPIRE")->IsNull() && Clock::Now().date() > f("M_EXPIRE")->AsDate();
        GstCodeError = false;
        // With GST on, an item needs both an output code and at least one of its four tax flags at
        // T. A code with no flag set is an error, and so is a flag without a code.
        if (Settings.StartGst) {
            bool anyTax = false;
            for (const char *t : {"M_TAX1", "M_TAX2", "M_TAX3", "M_TAX4"})
                anyTax = anyTax || f(t)->AsString() == QLatin1String("T");
            GstCodeError = f("M_GST_CODE_OUTPUT")->AsString().trimmed().isEmpty() || !anyTax;
        }
    }
    if (!found) return std::nullopt;
    // Built last, from the row QryStock stands on after any colour and size choice.
    TStockItem item = TStockItem::FromRecord(q);
    item.AltBarcode = altBarcode;
    return item;
}

// Adds the price information of the sale's current level to FindStockItem's result. The price
// query stays open on its first row, and LevelPriceFound and LevelPriceText keep the offer for
// later use.
std::optional<TStockItem> TdmKELV::FindItemWithPrices(const QString &searchField, const QString &code) {
    HasQtyPriceRows = false;
    LevelPriceHasOffer = false;
    std::optional<TStockItem> item = FindStockItem(searchField, code);
    TdmFCustomer &cust = Customer();
    TQuery &p = cust.qryStockPrice;
    p.Close();
    p.SetSQL(QStringLiteral("Select * from Mas_Stock_Price Where M_PLULINKID  = :M_PLULINKID  and M_LEVEL = :lvl"));
    // An item that was not found is queried with an empty link. This way the price query and the
    // members are renewed in that case too, and do not keep the previous item's prices.
    p.ParamByName(S("M_PLULINKID"))->SetAsString(item ? item->PluLinkId : QString());
    p.ParamByName(S("lvl"))->SetAsString(tblSales.FieldByName(S("SALES_PRICELVL"))->AsString());
    p.Open();
    const int rows = p.RecordCount();
    cust.GetPeriodOfferPrice(p.ParamByName(S("M_PLULINKID"))->AsString(), LevelPriceFound, LevelPriceText);
    const QString code4 = Token(LevelPriceText, 4);
    // Token 4 is the discount code that PutOfferOnLine would write to the line; both an empty one
    // and "0" mean no offer.
    if (!code4.isEmpty() && code4 != QLatin1String("0")) LevelPriceHasOffer = true;
    if (rows > 1) {
        SeveralPriceRows = true;
        for (p.First(); !p.Eof(); p.Next()) {
            const QString kind = p.FieldByName(S("M_MIX_MATCH"))->AsString();
            // One row of a kind other than N or E is enough, so the search stops there. Rows of
            // just these two kinds leave HasQtyPriceRows false although SeveralPriceRows is true.
            if (kind != QLatin1String("N") && kind != QLatin1String("E")) {
                HasQtyPriceRows = true;
                break;
            }
        }
        // The loop may have stopped on any row or at the end, so the query is put back on its
        // first.
        p.First();
    }
    if (item) item->HasLevelPrice = rows > 0;
    return item;
}

// Uses a query of its own, so the row QryStock stands on after a search is not disturbed. The
// user's stock restriction is not applied here, unlike in FindStockItem.
std::optional<TStockItem> TdmKELV::StockItemByLink(const QString &pluLinkId) {
    TQuery q(QStringLiteral("qryStockItem"));
    q.DatabaseName = Customer().QryStock.DatabaseName;
    q.SetSQL(QStringLiteral("Select * from Mas_Stock where m_PluLinkID = :link"));
    q.ParamByName(S("link"))->SetAsString(pluLinkId);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return TStockItem::FromRecord(q);
}

// With reload the query is opened again for the given link; without it the photo belongs to the
// row the query already stands on, and pluLinkId is not used.
void TdmKELV::ShowItemPhoto(bool reload, TQuery &query, const QString &pluLinkId) {
    if (!DisplayItemPhoto) return;
    if (reload) {
        query.Close();
        query.SetSQL(QStringLiteral("Select * from Mas_Stock where m_PluLinkID  = :link"));
        query.ParamByName(S("link"))->SetAsString(pluLinkId);
        query.Open();
    }
    if (query.IsEmpty()) return;
    const QString folder = dmFBackEnd ? dmFBackEnd->StockPhotoPath : QString();
    // A configured folder takes precedence over the picture in the record. If the file is not
    // there, the screen gets an empty path and the stored picture is not tried.
    if (!folder.isEmpty()) {
        QString file = folder;
        // Either kind of slash is accepted as the folder's end, so no second separator is added.
        if (!file.endsWith(QLatin1Char('/')) && !file.endsWith(QLatin1Char('\\'))) file += QLatin1Char('/');
        file += query.FieldByName(S("M_PHOTO_NAME"))->AsString();
        ScreenView().ShowItemPhoto(QFileInfo::exists(file) ? file : QString(), QByteArray());
        return;
    }
    TField *photo = query.FieldByName(S("M_PHOTO"));
    // A null photo is passed on as empty data, so the screen is told about an item without a
    // picture as well.
    ScreenView().ShowItemPhoto(QString(), photo->IsNull() ? QByteArray() : photo->Value().toByteArray());
}

// Returns the header to the default price level with no customer and no subtotal discount. It
// writes the level straight to the header and, unlike ChangePriceLevel, does not go through the
// lines.
void TdmKELV::ResetCustomer() {
    if (!tblSales.Active()) return;
    // A sale still being inserted that already has lines may not be reset; the abort comes before
    // any field is changed.
    if (!TblSalesDtl.IsEmpty() && tblSales.State() == TDataSetState::dsInsert) Abort();
    PutHeaderInEdit();
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    QString level = SysUtil ? SysUtil->DefaultPriceLevel : QString();
    if (dmFCustomer) {
        TTable &lv = dmFCustomer->tblPriceLvl;
        if (!lv.Active()) lv.Open();
        // A default level that the level table does not know stops the reset, since there would be
        // no prices to sell at. This too happens before the fields are emptied.
        if (!lv.Locate(S("M_CODE"), level)) ShowErrorAndAbort(QStringLiteral("Normal Price Level , Not Define Yet !"));
        level = lv.FieldByName(S("M_CODE"))->AsString();
    }
    h("SALES_PRICELVL")->SetAsString(level);
    for (const char *f : {"SALES_LOCKER", "SALES_CUSTOMERID", "SALES_OPENMEMB_NAME", "SALES_CUSTOMERDESC",
                          "SALES_CUSTOMERADD1", "SALES_CUSTOMERADD2", "SALES_CUSTOMERADD3", "SALES_CUSTOMERADD4",
                          "SALES_CUSTOMERTEL", "SALES_CUSTOMERPTC", "SALES_CUSTOMERREGNO", "SALES_CUSTOMERGSTNO"})
        h(f)->SetAsString(QString());
    // UpdateNet is called after the percentage is zero, so that the net amount no longer rests on
    // the former customer's discount.
    h("SALES_SUBTOTALDISCPCN")->SetAsFloat(0);
    UpdateNet(h("SALES_SUBTOTALDISCPCN"));
    if (dmFCustomer) {
        dmFCustomer->OpenPriceLevel(level);
        dmFCustomer->CloseCustomerTables();
    }
    ScreenView().ClearItemPhotos();
    if (Settings.CrmOn) ScreenView().ClearCustomerLabels();
    ScreenView().CustomerOnSale(false);
}

// Writes the level to the header and prices the lines again from the offers of that level.
// Discounts given on those lines are lost, which is why SetSaleCustomer calls it only for a level
// that differs.
void TdmKELV::ChangePriceLevel(const QString &level) {
    TdmFCustomer &cust = Customer();
    // A guard object opens the table and its destructor closes it, so the table is closed again on
    // the early return below and when an exception leaves the method.
    struct Shadow {
        TTable &t;
        explicit Shadow(TTable &table) : t(table) { t.Open(); }
        ~Shadow() { t.Close(); }
    } shadow(cust.tblPricelvlsdw);
    PutHeaderInEdit();
    tblSales.FieldByName(S("SALES_PRICELVL"))->SetAsString(level);
    // The new level must be opened before the lines are walked, because GetPeriodOfferPrice is
    // given just the item and no level.
    cust.OpenPriceLevel(level);
    if (TblSalesDtl.IsEmpty()) return;
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    bool mixMatch = false;
    {
        TDisabledControls quiet(TblSalesDtl);
        for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next()) {
            // Mix and match lines are not priced one by one. They are passed over here and handed
            // to RepriceMixMatchLines once the other lines have their new prices.
            if (l("SDTL_MIXMATCH")->AsString() == QLatin1String("T")) {
                mixMatch = true;
                continue;
            }
            // A with-purchase line keeps its offer price: the field holds the
            // offer's code.
            if (!l("SDTL_WITHPURCHASE")->AsString().trimmed().isEmpty()) continue;
            TblSalesDtl.Edit();
            QString record;
            bool found = false;
            cust.GetPeriodOfferPrice(l("SDTL_PLULINKID")->AsString(), found, record);
            LevelPriceFound = found;
            LevelPriceText = record;
            // Comes before the offer is written: it has to see the old percentage, and afterwards
            // it would wipe the new one. A line with no offer at this level keeps its selling
            // price but loses its discount.
            ClearLineDiscount();
            if (found) {
                // Token 0 is the price and token 1 the percentage: a record beginning "12.50|10"
                // sells at 12.50 with 10 percent off.
                l("SDTL_SELLPRICE")->SetAsCurrency(Rounded(TokenNumber(record, 0)));
                l("SDTL_DISCBYPCN")->SetAsFloat(TokenNumber(record, 1));
                PutOfferOnLine(TblSalesDtl, record);
            }
            TblSalesDtl.Post();
        }
    }
    if (mixMatch) RepriceMixMatchLines();
    // Waits until all lines are posted, the mix and match ones included, so that the amount is
    // taken from the final prices.
    UpdateDiscountableAmt();
}

// Writes tokens 3 to 7 of an offer record; price and percentage are left to the caller. The line
// must already be in edit or insert state, and it is not posted here.
void TdmKELV::PutOfferOnLine(TDataSet &lines, const QString &record) {
    auto l = [&](const char *f) { return lines.FieldByName(S(f)); };
    SetFitted(l("SDTL_DISCTYPE"), Token(record, 3));
    SetFitted(l("SDTL_DISCCODE"), Token(record, 4));
    // Token 7 is taken just for period offers, recognised by either their code or their type; for
    // others SDTL_PROFIT keeps its value.
    if (Token(record, 4) == QLatin1String("PERIOD") || Token(record, 3) == QLatin1String("PO"))
        l("SDTL_PROFIT")->SetAsFloat(TokenNumber(record, 7));
    SetFitted(l("SDTL_DISCDESC"), Token(record, 5));
    // One flag position holds one character, so a token "12" would store "1". A token that is no
    // integer leaves the flag as it was.
    if (TokenIsInteger(record, 6))
        l("SDTL_FUNCSTATUS")->SetAsString(SetFlagChar(l("SDTL_FUNCSTATUS")->AsString(), 40, 6, Token(record, 6).at(0)));
}

void TdmKELV::ClearLineDiscount() {
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    // Flag 5 records whether the line was discountable when AddItemLine made it. A line now at F
    // that carried a percentage and has this flag on goes back to T. The test must precede the
    // zeroing below, since it needs the old percentage.
    if (l("SDTL_DISCBYPCN")->AsFloat() != 0 && FlagIsOn(l("SDTL_FUNCSTATUS")->AsString(), 40, 5) &&
        l("SDTL_DISCOUNTABLE")->AsString() == QLatin1String("F"))
        l("SDTL_DISCOUNTABLE")->SetAsString(S("T"));
    l("SDTL_DISCBYPCN")->SetAsFloat(0);
    l("SDTL_DISCBYMNY")->SetAsFloat(0);
    for (const char *f : {"SDTL_DISCCODE", "SDTL_DISCDESC", "SDTL_DISCTYPE"}) l(f)->SetAsString(QString());
}

// Works in two steps: the highest level listed for the user's group, then the item's price at the
// next level above it. If the group has levels 1 and 2, the price is that of the first level after
// 2. A group without levels compares with an empty string.
Currency TdmKELV::UserLowestLevelPrice() {
    TDatabase &app = dmFBackEnd->dbGavAppData;
    const QVariant level = app.SelectValue(
        QStringLiteral("Select m_Level from mas_User_PriceLevel Where m_User  = ? order by m_Level desc "),
        {SysUtil ? SysUtil->UserGroup : QString()});
    const QVariant price = app.SelectValue(
        QStringLiteral("Select m_Price from mas_stock_Price  Where m_PlulinkID = ? and m_Level > ? order by m_level "),
        {TblSalesDtl.FieldByName(S("SDTL_PLULINKID"))->AsString(), level.isNull() ? QString() : level.toString()});
    // This value stands for no price found; CheckUserPriceControl starts from the same one.
    if (price.isNull()) return Currency::FromRaw(-10000);
    return Rounded(price.toDouble());
}

// Both members are reset first, so any of the early returns leaves the control off with no floor
// left from another line.
bool TdmKELV::CheckUserPriceControl() {
    UserPriceControl = false;
    UserFloorPrice = Currency::FromRaw(-10000);
    if (!KelvBool(kFront, S("PRICE CONTROL BY USER GROUP LOWEST PRICE_LEVEL"), false)) return false;
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    // The control covers ordinary NS lines with a whole quantity. Mix and match and with-purchase
    // lines are exempt because their prices come from an offer.
    if (l("SDTL_STATUS")->AsString() != QLatin1String("NS")) return false;
    if (!IsWholeNumber(l("SDTL_QTY")->AsString())) return false;
    if (l("SDTL_MIXMATCH")->AsString() == QLatin1String("T") || !l("SDTL_WITHPURCHASE")->AsString().trimmed().isEmpty())
        return false;
    UserPriceControl = true;
    UserFloorPrice = UserLowestLevelPrice();
    return true;
}

// ---------------------------------------------------------------- quantity and checks

double TdmKELV::ParseEntryQty(const QString &entry, double defaultQty) {
    // Reads the quantity typed before a star and multiplies it by the default. The entry "3*12345"
    // gives 3 with a default of 1, and 18 with a default of 6; without a star the default stands.
    double qty = 0;
    const int star = int(entry.indexOf(QLatin1Char('*')));
    // A star in first place has no quantity before it, so "*12345" takes the default as well.
    if (star > 0) {
        const QString prefix = entry.left(star);
        // Does not return, so the code after a call can rely on a valid value. Malformed text and
        // too many decimals also cancel the line in progress; a failed conversion leaves it alone.
        const auto refuse = [this](bool cancelLine) {
            if (cancelLine) TblSalesDtl.Cancel();
            ShowErrorAndAbort(QStringLiteral("Invalid Quantity !") + QLatin1Char('\n') +
                              QStringLiteral("Conversion Error !"));
        };
        if (!IsFloatText(prefix)) refuse(true);
        double value = 0;
        try {
            value = ParseAmount(prefix);
        } catch (const EConvertError &) {
            refuse(false);
        }
        // Two separate limits: the number of decimals in the quantity format, and whole numbers
        // when decimal quantities are off. The second tests the text typed rather than the
        // converted value.
        if (!DecimalsWithin(value, m_sysSettings.Formats.QtyDecimals) ||
            (!Settings.AllowDecimalQty && !IsWholeNumber(prefix)))
            refuse(true);
        qty = defaultQty * value;
    } else {
        qty = defaultQty;
    }
    // A refund turns the sign here, so lines added in refund mode carry negative quantities and
    // lower the sums of LineQtyOf.
    return RefundMode ? -qty : qty;
}

// Reads the flags left by the latest FindStockItem, so it must follow the search for this same
// item with no other search in between.
void TdmKELV::ShowAddItemWarnings(const QString &code) {
    if (!ItemActive) ShowErrorDlg(QStringLiteral("Stock Not Active !"), code);
    if (GstCodeError) ShowErrorDlg(QStringLiteral("GST Error"), code);
    if (BelowStockBalance) ShowErrorDlg(QStringLiteral("Selling Below Stock Balance Not Allow."), code);
    if (ItemExpired) {
        if (Settings.NotAllowSelectExpired) ui::ShowError(QStringLiteral("Stock Item Expired ."));
        // Any answer other than Yes, closing the dialog included, aborts.
        if (ui::MessageBox(QStringLiteral("Stock Item Expired .") + QLatin1Char('\n') + QStringLiteral("Continue ?"),
                           ui::MsgType::Warning, ui::mbYes | ui::mbNo | ui::mbCancel,
                           QStringLiteral("Warning")) != ui::mbYes)
            Abort();
    }
}

// Adds up the item's quantity over the sale's lines. With fromFirst false the count starts at the
// current line and leaves out those above it. Links are compared without regard to case.
double TdmKELV::LineQtyOf(const QString &pluLinkId, bool fromFirst) {
    double sum = 0;
    TDisabledControls quiet(TblSalesDtl, true);
    TField *link = TblSalesDtl.FieldByName(S("SDTL_PLULINKID"));
    TField *qty = TblSalesDtl.FieldByName(S("SDTL_QTY"));
    if (fromFirst) TblSalesDtl.First();
    for (; !TblSalesDtl.Eof(); TblSalesDtl.Next())
        if (link->AsString().compare(pluLinkId, Qt::CaseInsensitive) == 0) sum += qty->AsFloat();
    return sum;
}

// A limit of zero or less means none. With a limit of 5 and 3 already on the sale, adding 2 passes
// and adding 3 is refused.
void TdmKELV::CheckPluQtyLimit(const QString &pluLinkId, int limit, bool fromFirst, double addQty) {
    if (limit <= 0) return;
    const double sum = LineQtyOf(pluLinkId, fromFirst);
    if (addQty + sum > limit) {
        // The line in progress is cancelled before the message, so nothing half entered remains
        // when Abort leaves.
        TblSalesDtl.Cancel();
        ui::ShowWarning(QStringLiteral("Over Quantity Limit Of ") + QString::number(limit));
        Abort();
    }
}

// Does nothing for a user holding the right, or unless stock is deducted with the local database.
// A missing balance row reads as zero.
void TdmKELV::CheckStockBalance(const QString &pluLinkId, double addQty) {
    if (UserHasRight(S("ZERBAL"))) return;
    if (!KelvBool(kFront, S("DEDUCT STOCK WITH LOCAL FRONT DATABASE"), false)) return;
    const QString store = SysUtil ? SysUtil->StoreCode : CounterStore();
    const QVariant balance = dmFBackEnd->dbGavStkData.SelectValue(
        QStringLiteral("Select s_Balance from stk_Movement where  s_Store = ? and s_PluLinkID = ?"),
        {store, pluLinkId});
    double pending = 0;
    // Without online stock, quantities in the local sales lines are added as still to be deducted
    // from the balance.
    if (!UseOnlineStock)
        pending = dmFBackEnd->DBGavo
                      .SelectValue(QStringLiteral("Select Sum(sdtl_Qty) from Pos_SalesDtl  Where sdtl_Store = ? and "
                                                  "sdtl_Status  in ('NS','LO','RD','HB')  and sdtl_PluLinkId = ?"),
                                   {store, pluLinkId})
                      .toDouble();
    // For example, adding 4 with 4 pending and 3 on this sale needs 11, which is more than a
    // balance of 10.
    const double needed = addQty + pending + LineQtyOf(pluLinkId, true);
    if (needed > balance.toDouble()) {
        TblSalesDtl.Cancel();
        CheckFunctionAccess(S("ZERBAL"), QStringLiteral("Sell Below Zero Stock Balance"), true);
    }
}

// ---------------------------------------------------------------- the new line

void TdmKELV::AddItemLine(const TStockItem &item, double qty, const QString &priceText, const QString &pwpCodeIn,
                          double sellPrice, double discPcn, bool useLevelPrice, bool discountable) {
    // Settles access, cost and promotion before a line exists, then appends it and fills it in:
    // taxes, price and offer, item details, open price, purchase-with-purchase checks. After the
    // post come the logs, the sales person, the tax exemption and the printing, which work with
    // the finished line.
    TdmFCustomer &cust = Customer();
    const TLineItemScope adding(*this, item);
    QString pwpCode = pwpCodeIn;
    // The first token of priceText is the mix and match flag and the second a one-character
    // marker: "T|3" gives T and "3". In other cases funcChar stays "0", so it is never empty when
    // its first character is taken below.
    QString mixFlag = GetToken(priceText, S("|"), 0);
    QString funcChar = S("0");
    if (mixFlag == QLatin1String("T") && !GetToken(priceText, S("|"), 1).isEmpty())
        funcChar = GetToken(priceText, S("|"), 1).left(1);
    // Emptied so that a promotion left by an earlier item cannot be mistaken for this one's when
    // the price is chosen.
    PromotionText.clear();
    const QString status = item.Status;
    // Asked before Append, so there is no new line to take back at this point.
    if (FlagIsOn(status, 20, 1)) CheckFunctionAccess(S("COPNPC"), QStringLiteral("Compulsory Open Price"), true);

    const Currency cost = NewLineCost(item);
    const QString note = item.ColourSizeText() + QStringLiteral(",") + item.Type + QStringLiteral(",\n") +
                         item.NoReceipt + QStringLiteral(",\n") + item.BelowCost + QStringLiteral(",");
    const double consRate = ConsignmentRate(item);

    const bool hasPromType = !item.PromType.trimmed().isEmpty();
    bool promotion = false;
    const int transNo = tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    const QString level = tblSales.FieldByName(S("SALES_PRICELVL"))->AsString();
    // With CalculatePwp at 0, or on a refund, a promotion is sought just for a plain line: no mix
    // and match and no purchase-with-purchase code. Otherwise the item's promotion type alone is
    // enough.
    if (Settings.CalculatePwp == 0 || RefundMode) {
        if (mixFlag == QLatin1String("F") && pwpCode.isEmpty() && hasPromType)
            promotion = cust.GetItemPromotion(transNo, level, item.PromType, item.PluLinkId, PromotionText, qty);
    } else if (hasPromType) {
        promotion = cust.GetItemPromotion(transNo, level, item.PromType, item.PluLinkId, PromotionText, qty);
    }

    TblSalesDtl.Append();
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    // A blank setting means not discountable. An item at T falls back to F when the caller forbids
    // discounts, or when promotion items get none and this line has a purchase-with-purchase code
    // or is mix and match.
    QString disc = item.Discount.trimmed();
    if (disc.isEmpty()) disc = S("F");
    if (disc == QLatin1String("T") && !discountable) disc = S("F");
    if (discountable && Settings.NoDiscountForPromotionItem && (!pwpCode.isEmpty() || mixFlag == QLatin1String("T")))
        disc = S("F");

    l("SDTL_MIN_PRICE")->SetAsCurrency(Rounded(item.MinPrice));
    l("SDTL_PLUNO")->SetAsString(item.PluCode);
    l("SDTL_SHORTDESC")->SetAsString(item.Description(ItemDescField));
    l("SDTL_POINT_COLLECT")->SetValue(item.PointCollect);
    l("SDTL_MEMOMISC")->SetAsString(note);
    QString func = l("SDTL_FUNCSTATUS")->AsString();
    // Flag 4 is read again further down: it decides whether selling below cost may be asked for at
    // all.
    func = SetFlagChar(func, 40, 4, BoolDigit(item.BelowCost == QLatin1String("T")));
    func = SetFlagChar(func, 40, 3, BoolDigit(item.NoReceiptCopies() > 1));
    l("SDTL_FUNCSTATUS")->SetAsString(func);

    // Sets the header's tax slots and may take the new line back if a tax setting cannot be read,
    // so it comes early, before the price is worked out.
    SetItemTaxFlags(item);
    MarkLineTaxes(item, Settings.EnableIndiaGst);
    l("SDTL_PLULINKID")->SetAsString(item.PluLinkId);
    l("SDTL_STK_LINKCODE")->SetAsString(item.LinkCode);
    l("SDTL_PROMOTERID")->SetAsString(QString());

    double pcn = 0;
    QString record;
    if (useLevelPrice) {
        // A promotion text of type QP counts as a promotion even when GetItemPromotion answered
        // no.
        const bool isPromotion = promotion || Token(PromotionText, 3) == QLatin1String("QP");
        if (isPromotion) {
            LevelPriceText = PromotionText;
            const QString p0 = Token(LevelPriceText, 0);
            // An empty, zero or unreadable promotion price is no price, so the item's level price
            // is used instead of selling for nothing.
            double price = !p0.isEmpty() && p0 != QLatin1String("0") ? TokenNumber(LevelPriceText, 0) : 0;
            if (price == 0) price = cust.GetLevelPrice(item.PluLinkId);
            l("SDTL_SELLPRICE")->SetAsFloat(price);
            pcn = 0;
        } else {
            cust.GetPeriodOfferPrice(item.PluLinkId, LevelPriceFound, LevelPriceText);
            l("SDTL_SELLPRICE")->SetAsFloat(TokenNumber(LevelPriceText, 0));
            pcn = TokenNumber(LevelPriceText, 1);
        }
        record = LevelPriceText;
        // With PromotionPriorityOffer at 0, a percentage off wins over the other offers: the line
        // loses its purchase-with-purchase code and its mix and match flag, so two offers do not
        // add up. The branch for a given price does the same.
        if (Settings.PromotionPriorityOffer == 0 && pcn > 0) {
            pwpCode.clear();
            mixFlag = S("F");
        }
        PutOfferOnLine(TblSalesDtl, record);
    } else {
        l("SDTL_SELLPRICE")->SetAsFloat(sellPrice);
        l("SDTL_FUNCSTATUS")->SetAsString(SetFlagChar(l("SDTL_FUNCSTATUS")->AsString(), 40, 6, funcChar.at(0)));
        pcn = discPcn;
        if (Settings.PromotionPriorityOffer == 0 && pcn > 0) {
            pwpCode.clear();
            mixFlag = S("F");
        }
        // Checked after the step above, so a line that has just lost its other offers is also
        // labelled with the item's own promotion.
        if (mixFlag == QLatin1String("F") && pwpCode.isEmpty()) {
            SetFitted(l("SDTL_DISCTYPE"), item.PromType);
            SetFitted(l("SDTL_DISCCODE"), item.PromCode);
            SetFitted(l("SDTL_DISCDESC"), item.PromDesc);
        }
    }
    l("SDTL_DISCBYPCN")->SetAsFloat(pcn);

    l("SDTL_TRANSNO_RF")->SetAsString(tblSales.FieldByName(S("SALES_TRANSNO_RF"))->AsString());
    // Must precede the below-cost check, which reads the SDTL_CONS_FLAG written here.
    CopyItemToLine(item, cost, consRate);
    l("SDTL_DISCOUNTABLE")->SetAsString(disc);
    // Remembers the discount right as the line starts out; ClearLineDiscount uses it to restore
    // SDTL_DISCOUNTABLE.
    l("SDTL_FUNCSTATUS")
        ->SetAsString(SetFlagChar(l("SDTL_FUNCSTATUS")->AsString(), 40, 5, BoolDigit(disc == QLatin1String("T"))));
    l("SDTL_STK_STATUS")->SetAsString(SetFlagChar(status, 20, 7, BoolDigit(item.EditDesc == QLatin1String("T"))));
    l("SDTL_QTY")->SetAsFloat(qty);
    l("SDTL_MIXMATCH")->SetAsString(mixFlag);
    l("SDTL_ALTBARCODE")->SetAsString(item.AltBarcode);

    // The cashier's price has to be in before the zero-price check and the logs, which read the
    // line's price back. If the dialog is refused, AskOpenPrice cancels the line and nothing below
    // runs.
    if (FlagIsOn(l("SDTL_STK_STATUS")->AsString(), 20, 1)) AskOpenPrice(QStringLiteral("Open Pricing"));

    if (Settings.EnableIndiaGst) {
        // The rates come as one text: token 0 goes to SDTL_CASHBILLNO and tokens 1 to 3 are the
        // three tax percentages.
        const QString rates = GetIndiaGstRates(item.PluCode, item.LinkCode, level);
        l("SDTL_CASHBILLNO")->SetAsString(Token(rates, 0));
        l("SDTL_TAX1PCN")->SetAsFloat(TokenNumber(rates, 1));
        l("SDTL_TAX2PCN")->SetAsFloat(TokenNumber(rates, 2));
        l("SDTL_TAX3PCN")->SetAsFloat(TokenNumber(rates, 3));
    }

    // Decides whether the line may keep its purchase-with-purchase code. A failed test clears the
    // code and not the line, which is then sold as an ordinary one.
    if (Settings.CalculatePwp == 1 && !pwpCode.isEmpty()) {
        const bool foc = FlagIsOn(l("SDTL_FUNCSTATUS")->AsString(), 40, 1);
        int pwpQty = 0;
        double pwpPrice = 0;
        QString band;
        cust.FindPwpOffer(item.PluLinkId, level, pwpQty, pwpPrice, band);
        if (Settings.NotAllowZeroPrice && l("SDTL_SELLPRICE")->AsFloat() == 0 && !foc) pwpCode.clear();
        // The price tests are for real sales; refunds, lines with flag 1 on, quantities not above
        // zero and items of type SI skip them.
        if (!RefundMode && !foc && qty > 0 && item.Type != QLatin1String("SI")) {
            const Currency pwp = Rounded(pwpPrice);
            // With a cost of 8.00 and an offer price of 5.00 the item must allow selling below
            // cost and the user must have access. Access is not asked for when the item's own flag
            // already refuses, and lines whose consignment flag is not F are not tested.
            if (Rounded(cost) > pwp && l("SDTL_CONS_FLAG")->AsString() == QLatin1String("F")) {
                const bool allowed = FlagIsOn(l("SDTL_FUNCSTATUS")->AsString(), 40, 4) &&
                                     CheckFunctionAccess(S("BELCOS"), QStringLiteral("Selling Below Unit Cost"), false);
                if (!allowed) pwpCode.clear();
            }
            if (Rounded(l("SDTL_MIN_PRICE")->AsCurrency()) > pwp &&
                !CheckFunctionAccess(S("BLWPRI"), QStringLiteral("Selling Below Minimum Price"), false))
                pwpCode.clear();
        }
    }
    // An empty code here is what later lets ChangePriceLevel price the line again like any other.
    l("SDTL_WITHPURCHASE")->SetAsString(pwpCode);
    // Read before Post, so the log texts do not depend on where the dataset stands or what its
    // fields hold afterwards.
    const QString desc = l("SDTL_SHORTDESC")->AsString().trimmed();
    const QString barcode = l("SDTL_BARCODE")->AsString();
    const double lineQty = l("SDTL_QTY")->AsFloat();
    const QString price = FormatFloat(m_sysSettings.Formats.AmtPicture, l("SDTL_SELLPRICE")->AsFloat());
    TblSalesDtl.Post();

    if (dmFBackEnd) {
        dmFBackEnd->WriteTovLog(desc);
        dmFBackEnd->WriteTovLog(FormatFloat(m_sysSettings.Formats.QtyPicture, lineQty) + QStringLiteral("x ") +
                                barcode + QStringLiteral("  ") + CurrencySymbol() + price);
    }
    WritePluSalesLog(QStringLiteral("#") + QString::number(transNo) + QLatin1Char(' ') + PadRight(barcode, 20) +
                     QLatin1Char(' ') + desc + QStringLiteral(" -> ") +
                     FormatFloat(m_sysSettings.Formats.QtyPicture, lineQty) + QStringLiteral(" -> ") + price);
    // Prompts come once the line is posted, so leaving them cannot undo the sale of the item.
    PromptSalesPerson(&item);
    if (Settings.EnableBir && (FlagIsOn(status, 20, 8) || Settings.TaxExemptZone)) ScreenView().TaxExempt1Action();
    PrintSoldLine();
}

double TdmKELV::ConsignmentRate(const TStockItem &item) {
    return Customer().GetConsignmentRate(item.ConsFlag, item.ConsRate, item.DefaultSupplier);
}

// The item's unit cost is used when the setting forces it, when there is no back end, or when the
// average is zero. A unit cost of 4.20 with an average of 3.95 gives 3.95, and with an average of
// 0 gives 4.20.
Currency TdmKELV::NewLineCost(const TStockItem &item) {
    const Currency unitCost = RoundAmount(m_sysSettings.Formats.CostDecimals, item.UnitCost);
    if (KelvBool(kFront, S("FORCE ITEM COSTING FROM UNIT COST"), false)) return unitCost;
    const Currency avg = dmFBackEnd ? dmFBackEnd->GetAvgCost(item.PluLinkId) : Currency();
    return avg == Currency() ? unitCost : avg;
}

// Fills the current line, which must be in edit or insert state, and leaves the posting to the
// caller.
void TdmKELV::CopyItemToLine(const TStockItem &item, const Currency &cost, double consRate) {
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    l("SDTL_BARCODE")->SetAsString(item.Barcode);
    l("SDTL_UOM")->SetAsString(item.StockPack.toUpper());
    l("SDTL_TAXSYMBOL")->SetAsString(item.GstCodeOutput);
    l("SDTL_TAXTRANS")->SetAsString(item.GstTransOutput);
    l("SDTL_TAXTYPE")->SetAsString(item.GstTypeOutput);
    l("SDTL_DATETIME")->SetAsDateTime(Clock::Now());
    l("SDTL_ALU")->SetAsString(item.Alu);
    l("SDTL_ITEMTYPE")->SetAsString(item.Type);
    l("SDTL_UNITCOST")->SetAsCurrency(cost);
    const QString consFlag = item.ConsFlag.trimmed();
    // A blank flag is stored as F, because the below-cost check in AddItemLine compares with F
    // exactly.
    l("SDTL_CONS_FLAG")->SetAsString(consFlag.isEmpty() ? S("F") : consFlag);
    l("SDTL_CONS_RATE")->SetAsFloat(consRate);
    for (const auto &[line, value] : item.LineClassification()) l(line)->SetAsString(*value);
}

// Turns on flag 7 for the taxes the item carries. With indiaSlots the first three are marked
// whatever the item says. A flag already on is not turned off for a tax the item lacks.
void TdmKELV::MarkLineTaxes(const TStockItem &item, bool indiaSlots) {
    const QString zeros(10, QLatin1Char('0'));
    for (int n = 1; n <= 4; ++n) {
        const bool carries = indiaSlots ? n <= 3 : item.Carries(n);
        TField *st = TblSalesDtl.FieldByName(QStringLiteral("SDTL_TAX%1STATUS").arg(n));
        // An empty status starts as ten zeros, so there is a full string to set the flag in.
        QString v = st->AsString().isEmpty() ? zeros : st->AsString();
        if (carries) v = SetFlagChar(v, 10, 7, QLatin1Char('1'));
        st->SetAsString(v);
    }
}

// Writes the item's tax flags as letters and looks up their code. In mode 1 or 3 an item with
// taxes 1 and 3 gives "TFT", code 5; mode 2 uses four letters and its own table. A combination not
// listed gives 0.
void TdmKELV::SetItemTaxFlags(const TStockItem &item) {
    const int mode = TdmFCustomer::TaxMode;
    if (mode < 1 || mode > 3) return;
    QString key;
    for (int n = 1; n <= (mode == 2 ? 4 : 3); ++n) key += item.Carries(n) ? QLatin1Char('T') : QLatin1Char('F');
    static const QHash<QString, int> three = {{"TFF", 1}, {"FTF", 2}, {"FFT", 4}, {"TTF", 3},
                                              {"TFT", 5}, {"FTT", 6}, {"TTT", 7}};
    static const QHash<QString, int> four = {{"TFFF", 1}, {"FTFF", 2}, {"FFTF", 3}, {"FFFT", 4},
                                             {"TTFF", 5}, {"TFTF", 6}, {"TFFT", 7}};
    SetHeaderTaxSlots((mode == 2 ? four : three).value(key, 0));
}

// Turns the code back into tax slots and copies the settings of those slots to the header. Code 5
// means slots 1 and 3 in the three-tax modes but slots 1 and 2 in mode 2, so the mode must be the
// one the code was made with.
void TdmKELV::SetHeaderTaxSlots(int code) {
    const int mode = TdmFCustomer::TaxMode;
    const QString exemptAddIn = KelvString(QStringLiteral("TAX"), S("EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT"), S("0"));
    auto slotUsed = [&](int n) {
        // Under India GST the first three slots are used whatever the code, even for a code of 0.
        if (Settings.EnableIndiaGst) return n <= 3;
        if (mode == 2) {
            switch (n) {
            case 1: return code == 1 || code == 5 || code == 6 || code == 7;
            case 2: return code == 2 || code == 5;
            case 3: return code == 3 || code == 6;
            default: return code == 4 || code == 7;
            }
        }
        // Here the code is a sum: 1 for the first tax, 2 for the second and 4 for the third, so 6
        // is the second and third. The codes of mode 2 are plain numbers and cannot be split this
        // way.
        switch (n) {
        case 1: return code == 1 || code == 3 || code == 5 || code == 7;
        case 2: return code == 2 || code == 3 || code == 6 || code == 7;
        case 3: return code >= 4 && code <= 7;
        default: return false;
        }
    };
    for (int n = 1; n <= 4; ++n) {
        if (!slotUsed(n)) continue;
        // A setting that cannot be read takes the new line back: its tax
        // is never guessed or left out.
        const std::optional<TTaxSlotSetting> slot = CheckedTaxSlot(n);
        if (!slot) AbortLinePost();
        // An inactive or empty slot is passed over, leaving the header's fields for that tax as
        // they were.
        if (!slot->active || slot->status.isEmpty()) continue;
        const QString &st = slot->status;
        PutHeaderInEdit();
        // Takes the first five characters of the setting and its twelfth, then the exemption
        // setting and three zeros. With a one-character exemption setting this makes ten
        // characters.
        tblSales.FieldByName(QStringLiteral("SALES_TAX%1STATUS").arg(n))
            ->SetAsString(st.left(5) + st.mid(11, 1) + exemptAddIn + QStringLiteral("000"));
        // The rate is the six characters after the first five, in ten-thousandths: "060000" gives
        // 6 percent. Under India GST the header gets none, as AddItemLine puts the rates on the
        // line.
        if (!Settings.EnableIndiaGst)
            tblSales.FieldByName(QStringLiteral("SALES_TAX%1PCN").arg(n))
                ->SetAsFloat(st.mid(5, 6).toDouble() / 10000.0);
    }
}

// Never answers false: a refused dialog cancels the line being entered and aborts, so callers need
// not test the result.
bool TdmKELV::AskOpenPrice(const QString &caption) {
    if (ScreenView().PriceChangeDialog(caption)) return true;
    TblSalesDtl.Cancel();
    Abort();
}

// Aborts on refusal like AskOpenPrice, but does not cancel the line, whose state is left to the
// caller.
bool TdmKELV::AskItemPriceDisc(const QString &caption) {
    if (ScreenView().ItemPriceDiscDialog(caption)) return true;
    Abort();
}

// A null item counts as one that needs no sales person. The member is set before the action
// starts, and is cleared for items that do not ask, so it does not carry over from the previous
// line.
void TdmKELV::PromptSalesPerson(const TStockItem *item) {
    SalesPersonRequired = item && item->SalesPerson == QLatin1String("T");
    if (SalesPersonRequired) ScreenView().SalesPersonAction();
}
