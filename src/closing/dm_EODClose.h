#pragma once
// The closing data module: made by the Z reading (day end) and the X
// reading (end of shift) for the length of one closing text. It holds the
// queries the report sections share, the sale-status filters every section
// puts into its SQL, the writer of one pay-code totaliser row and the
// section builders, each appending 40-column lines to the caller's list.
//
// Store, counter, shift and operator reach the database as bound values.
// The analysis sections of the day take no account of the shift; those of a
// shift take its code, an empty one meaning every shift (the X reading of
// all shifts); the voucher and card-type sections take a shift code or "[ALL]",
// which alone means no shift condition; the rounding section leaves out the
// shift and operator conditions when they are empty.
#include "platform/data/DBDataSet.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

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
    // The server's pay codes (PRCUPDSHIFTRPT) of the counter's day or of a
    // shift and operator of it (blank: every one), into the counter's own
    // rows, which the reading's run holds until it commits.
    void UpdatePayCodes(const QString &store, const QString &counter, const QString &shift, const QString &operId);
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

    // The analysis sections of the readings, computed from the sales or the
    // sale lines of a store and counter: of the day (the shift is not looked
    // at) or of a shift (an empty shift: every shift). The sections of one
    // source read its sale lines once, whatever number of them is asked.
    enum class TSection { Hourly, Sku, Foc, Brand, Category, Department, Group, SkuByDepartment };
    enum class TScope { Day, Shift };
    struct TSectionSource {
        QString store, counter, shift;
        TScope scope = TScope::Day;
    };
    // A section and whether it leaves out the rows of nothing (the hourly
    // section's hours and the grouped sections' master rows without sales).
    struct TSectionRequest {
        TSection section;
        bool omitEmpty = true;
    };
    void AddSections(QStringList &list, const TSectionSource &source, const std::vector<TSectionRequest> &sections);
    void AddSection(TSection section, QStringList &list, const TSectionSource &source, bool omitEmpty = true);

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
    // The sale lines of a source that the line sections take, added up by
    // item, groups and flag tests.
    struct TSoldLines;
    TSoldLines GatherLines(const TSectionSource &source);
    // One section from what was gathered (the hourly section reads its own).
    void RenderSection(QStringList &list, TSection section, const TSectionSource &source, const TSoldLines *sold,
                       bool omitEmpty);
    void OpenDepartments();
    QString Qty(double value) const;
    QString Amt(double value) const;
    // The figure line of the line-based sections: quantity, discount, net.
    QString FigureLine(const QString &label, Currency qty, Currency disc, Currency net) const;

    const TTillContext &m_till;
    bool m_bir = false;
    bool m_showPromotionLines = false; // SHOW PROMOTION ITEM DISCOUNT ON REPORT
};
