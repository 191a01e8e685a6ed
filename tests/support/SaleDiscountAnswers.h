#pragma once
// The tender screen's pick lists and amount dialog in a test: each list's
// caption and each prompt kept, the code picked and the values typed as the
// test sets them.
#include "payment/AmountEntry.h"
#include "payment/SaleDiscounts.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/LookupRoutines.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class TDiscountAnswers : public payment::ISaleDiscountLists, public payment::IAmountDialog {
public:
    QString pick;                             // the code picked; empty cancels the list
    std::deque<std::optional<QString>> typed; // the dialog's answers; none cancels
    QStringList lists, prompts;
    // The discounts (M_DISCOUNT) of the last list's rows as the list shows
    // them.
    QStringList shownDiscounts;

    bool PickFromList(const TLookupSpec &spec) override {
        lists << spec.Settings.Caption;
        shownDiscounts.clear();
        TDataSet &rows = *spec.LookupTable;
        if (TField *f = rows.FindField(QStringLiteral("M_DISCOUNT")))
            for (rows.First(); !rows.Eof(); rows.Next()) shownDiscounts << f->DisplayText();
        return !pick.isEmpty() && spec.LookupTable->Locate(QStringLiteral("M_CODE"), pick);
    }
    bool Ask(const payment::TAmountRequest &r, QString &text) override {
        prompts << r.Caption + QStringLiteral(": ") + r.Prompt;
        if (typed.empty()) return false;
        const std::optional<QString> answer = typed.front();
        typed.pop_front();
        if (!answer) return false;
        text = *answer;
        return true;
    }
};
