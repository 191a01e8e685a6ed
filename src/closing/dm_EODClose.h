#pragma once
// The closing data module: made by the Z reading (day end) and the X
// reading (end of shift) for the length of one closing text. It holds the
// queries the report sections share, the sale-status filters every section
// puts into its SQL, the writer of one pay-code totaliser row and the
// section builders, each appending 40-column lines to the caller's list.
//
// Store, counter, shift and operator reach the database as bound values.
// The day builders take no account of the shift. The shift builders take a
// shift code, an empty one meaning every shift (the X reading of all
// shifts); the voucher and card-type sections take a shift code or "[ALL]",
// which alone means no shift condition; the rounding section leaves out the
// shift and operator conditions when they are empty.
#include "platform/data/DBDataSet.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <array>

struct TTillContext;

class TdmEODClose {
public:
    explicit TdmEODClose(const TTillContext &till);
    ~TdmEODClose();
    TdmEODClose(const TdmEODClose &) = delete;
    TdmEODClose &operator=(const TdmEODClose &) = delete;

    TQuery qryTemp{QStringLiteral("qryTemp")};                    // front POS (DBData)
    TQuery qryTmp{QStringLiteral("qryTmp")};                      // application (dbGavApp): master codes
    TQuery QryDept{QStringLiteral("QryDept")};                    // application: departments the user may see
    TStoredProc spPayCode{QStringLiteral("spPayCode")};           // PRCUPDSHIFTRPT
    TStoredProc prcClearTmpRpt{QStringLiteral("prcClearTmpRpt")}; // PRCCLEARTMPREP

    // SQL conditions beginning with " and " for a WHERE clause: the status
    // field not one of the statuses the readings leave out, and on a sale
    // line's status (flags on) the free-of-charge and promotion-line test
    // of the flags. The returned text holds no value of the caller: the
    // flag test is a LIKE on a parameter (":FocMask", ":ItemMask" or
    // ":LineMask") that BindFilterMasks fills once the query holds the text.
    QString StatusFilter(const QString &field, bool flags) const;
    QString FocStatusFilter(const QString &field, bool flags) const;
    QString ItemStatusFilter(const QString &field, bool flags) const;
    void BindFilterMasks(TQuery &query) const;
    // The LIKE patterns of the flag tests: the free-of-charge flag
    // (position 1) is always tested by the FOC and item filters, the
    // promotion-line flag (position 9) only while "SHOW PROMOTION ITEM
    // DISCOUNT ON REPORT" is off.
    QString FocMask() const;
    QString ItemMask() const;
    QString LineMask() const; // empty: no test

    void ClearTempReport();
    // Inserts the Pos_PayCode row of the code (type "T") when the code has
    // none, else sets count and amount of the code's row: a row of the
    // store's list, or with a counter the counter's own row once it has
    // its own rows.
    void SavePayCodeTotal(const QString &code, const QString &desc, double count, double amount);
    void SavePayCodeTotal(const QString &store, const QString &counter, const QString &code, const QString &desc,
                          double count, double amount);
    bool PayCodeListed(bool exclude, const QString &code) const;
    QString ReadTaxSetting(const QString &section, const QString &key) const;
    bool Bir() const { return m_bir; }

    // Sales analysis sections: the day builders sum the counter's rows in
    // the front tables, the shift builders one shift of them.
    void AddHourlySection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                          const QString &shift, bool omitEmpty);
    void AddDepartmentSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                              const QString &shift, bool omitEmpty);
    void AddGroupSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                         const QString &shift, bool omitEmpty);
    void AddBrandSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                         const QString &shift, bool omitEmpty);
    void AddCategorySection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                            const QString &shift, bool omitEmpty);
    void AddFocSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                       const QString &shift);
    void AddSkuSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                       const QString &shift);
    void AddSkuByDepartmentSection(QStringList &list, const QString &store, const QString &counter,
                                   const QString &operId, const QString &shift);
    void AddShiftHourlySection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                               const QString &shift, bool omitEmpty);
    void AddShiftDepartmentSection(QStringList &list, const QString &store, const QString &counter,
                                   const QString &operId, const QString &shift, bool omitEmpty);
    void AddShiftGroupSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                              const QString &shift, bool omitEmpty);
    void AddShiftBrandSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                              const QString &shift, bool omitEmpty);
    void AddShiftCategorySection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                                 const QString &shift, bool omitEmpty);
    void AddShiftSkuSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                            const QString &shift);
    void AddShiftSkuByDepartmentSection(QStringList &list, const QString &store, const QString &counter,
                                        const QString &operId, const QString &shift);

    // The records of the mall and airport sales interfaces, from the
    // counter's sales still in the front tables. The hourly export appends
    // one line per hour (prefix, hour, sales, amount without GST, GST), of
    // every sale the readings count; the sales record export appends the
    // opening record, per normal sale its 101 and 121 records and a 131
    // record per payment, and the closing record, or nothing without a
    // normal sale; the GST export clears the list and appends one CSV line
    // per normal sale. Operator and shift take no part.
    void BuildHourlyExport(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                           const QString &shift, const QString &prefix, bool omitEmpty);
    void BuildSalesRecordExport(QStringList &list, const QString &store, const QString &counter, const QString &userId,
                                const QString &shift, const QString &interfaceCode, const QString &closeDate,
                                const QString &zNumber);
    void BuildGstCsvExport(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                           const QString &shift, const QString &interfaceCode, const QString &closeDate);

    // Tax summaries from the Pos_PayCode rows of the dataset.
    void AddTaxSummary(TDataSet &payCodes, QStringList &list, bool zeroSkip, bool hide);
    void AddBirTaxSummary(TDataSet &payCodes, QStringList &list, bool zeroSkip, bool hide);

    // Payment sections.
    void AddVoucherSection(QStringList &list, const QString &store, const QString &counter, const QString &operId,
                           const QString &shift, bool mode);
    void AddCardTypeLines(QStringList &list, const QString &payDesc, const QString &store, const QString &counter,
                          const QString &operId, const QString &shift);
    // The cash rounding of the payments not yet closed, by payment type.
    struct TRounding {
        QStringList rows; // one text row per payment type with rounding
        int count = 0;
        Currency total;
    };
    // Brings the pay codes' total rounding row ("TRD") up to date, with or
    // without rounding, and returns what it holds: the readings take the
    // rounding from that row.
    TRounding UpdateRoundingTotal(const QString &store, const QString &fromCounter, const QString &toCounter,
                                  const QString &operId, const QString &shift);
    // The reading's section of that rounding (nothing without rows).
    void AddRoundingSection(QStringList &list, const TRounding &rounding);
    // Both: the row brought up to date, then the section.
    void AddRoundingSection(QStringList &list, const QString &store, const QString &fromCounter,
                            const QString &toCounter, const QString &operId, const QString &shift);

private:
    // A counter's sales by the hour they were rung (count and net sales,
    // with or without the cash rounding), the hours without sales unsold.
    struct THour {
        bool sold = false;
        int count = 0;
        Currency net;
    };
    std::array<THour, 24> HourlyTotals(const QString &store, const QString &counter, const QString *shift,
                                       bool withRounding);
    enum class TGrouping { Department, Group, Brand, Category };
    enum class TItemKind { Foc, Sku };
    void AddHourly(QStringList &list, const QString &store, const QString &counter, const QString *shift,
                   bool omitEmpty);
    void AddGrouped(TGrouping grouping, QStringList &list, const QString &store, const QString &counter,
                    const QString *shift, bool omitEmpty);
    void AddItems(TItemKind kind, QStringList &list, const QString &store, const QString &counter,
                  const QString *shift);
    void AddItemsByDepartment(QStringList &list, const QString &store, const QString &counter, const QString *shift);
    void OpenDepartments();
    QString Qty(double value) const;
    QString Amt(double value) const;
    // The figure line of the line-based sections: quantity, discount, net.
    QString FigureLine(const QString &label, Currency qty, Currency disc, Currency net) const;

    const TTillContext &m_till;
    bool m_bir = false;
    bool m_showPromotionLines = false; // SHOW PROMOTION ITEM DISCOUNT ON REPORT
};
