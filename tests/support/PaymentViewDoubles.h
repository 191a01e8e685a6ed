#pragma once
// Doubles of what the payment screen asks of the world around it: they
// record what was shown, printed and run, and give the answers a test sets.
// Left as they start, each answers as its null version does.
#include "payment/PaymentViews.h"
#include "sale/dm_KElv.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class TPaymentViewDouble : public payment::TNullPaymentView {
public:
    // The voucher entry's answer; none: no entry (refused with a message).
    std::optional<bool> VoucherAnswer;
    int VoucherEntries = 0;
    // The customer address's answer.
    bool AddressGiven = false;
    int Addresses = 0;
    int CloseAsks = 0;
    std::vector<bool> DepositEnabled;
    // The multi-currency change as last shown: the memo's caption, its text
    // and the reason its amount does not convert.
    QString MemoCaption, Memo, ConvertMessage;

    void ShowMultiCurrencyEntry(const QString &caption) override { MemoCaption = caption; }
    void ShowMemoText(const QString &memoText) override { Memo = memoText; }
    void ShowConvertText(const QString &, const QString &message) override { ConvertMessage = message; }

    bool ShowVoucherEntry() override {
        if (!VoucherAnswer) return TNullPaymentView::ShowVoucherEntry();
        ++VoucherEntries;
        return *VoucherAnswer;
    }
    bool CustomerAddress() override {
        ++Addresses;
        return AddressGiven;
    }
    void CloseScreen() override { ++CloseAsks; }
    void SetDepositEnabled(bool on) override { DepositEnabled.push_back(on); }
};

class TPaymentDevicesDouble : public payment::TNullPaymentDevices {
public:
    // The swipe reader: without Reader the till has none; with it, each
    // swipe reads Card (none: the swipe was cancelled).
    bool Reader = false;
    std::optional<payment::TCardRead> Card;
    int Swipes = 0;
    QStringList Pole;
    std::vector<std::pair<QString, double>> Customer;
    int Receipts = 0;
    int DrawerKicks = 0;
    // The last slip printed and how; each is printed unless SlipPrinted is
    // false.
    QStringList Slip;
    payment::TSlipPrinting SlipHow;
    int Slips = 0;
    bool SlipPrinted = true;
    // Set, the receipt is printed by that sale module as the program prints
    // it; otherwise only counted.
    TdmKELV *PrintingSale = nullptr;

    std::optional<payment::TCardRead> SwipeCreditCard() override {
        if (!Reader) return TNullPaymentDevices::SwipeCreditCard();
        ++Swipes;
        return Card;
    }
    void PoleDisplay(const QString &text) override { Pole << text; }
    void CustomerDisplay(const QString &caption, double amount) override { Customer.emplace_back(caption, amount); }
    void PrintSaleReceipt() override {
        ++Receipts;
        if (PrintingSale) PrintingSale->PrintSaleReceipt(QString());
    }
    void KickDrawer() override { ++DrawerKicks; }
    bool PrintSlip(const QStringList &lines, const QString &, const payment::TSlipPrinting &how) override {
        ++Slips;
        Slip = lines;
        SlipHow = how;
        return SlipPrinted;
    }
};

class TPaymentProgramsDouble : public payment::TNullPaymentPrograms {
public:
    // The e-payment program's answer; none: the program is not there.
    std::optional<bool> EPayment;
    int EPaymentRuns = 0;

    std::optional<bool> RunEPayment() override {
        if (EPayment) ++EPaymentRuns;
        return EPayment;
    }
};

// The three doubles together, as the payment screen takes them.
struct TPaymentDoubles {
    TPaymentViewDouble View;
    TPaymentDevicesDouble Devices;
    TPaymentProgramsDouble Programs;
    payment::TPaymentViews Views() { return {&View, &Devices, &Programs}; }
};
