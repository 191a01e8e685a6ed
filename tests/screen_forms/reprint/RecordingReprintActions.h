#pragma once
// Stands for what the re-print form does beyond showing a receipt and notes
// each call: the receipts composed again, the pages printed or previewed
// (with the printing flag as it stood), and the two after-sale changes
// asked for (none is opened).
#include "screen/forms/frm_RePrintRc.h"
#include "shell/u_SysUtil.h"

#include <QList>
#include <QStringList>
#include <vector>

struct RecordingReprintActions : IReprintActions {
    QStringList composed;
    QList<QStringList> pages;
    QList<bool> previews;
    QList<bool> printingFlags; // DirectToPrinter at each page
    std::vector<TFoundSale> payment, customer;
    QString paymentAllowedBy = QStringLiteral("not called");

    void ReprintReceipt(const QString &rcptNo) override { composed << rcptNo; }
    bool OpenPaymentChange(QWidget *, const TFoundSale &sale, const QString &authorisedBy) override {
        payment.push_back(sale);
        paymentAllowedBy = authorisedBy;
        return false;
    }
    bool OpenCustomerChange(QWidget *, const TFoundSale &sale) override {
        customer.push_back(sale);
        return false;
    }
    void PrintOnPage(const QStringList &lines, bool preview) override {
        printingFlags << SysSettings().Devices.DirectToPrinter;
        pages << lines;
        previews << preview;
    }
};
