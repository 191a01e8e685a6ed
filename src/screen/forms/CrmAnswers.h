#pragma once
// What the CRM exchange answers, as the sales screen's functions take it, and
// a voided sale as the exchange reports it. The exchange and the functions
// sit side by side, so the screen's forms join them here.
#include "payment/CrmExchange.h"
#include "screen/CustomerFunctions.h"
#include "screen/SaleFunctions.h"

namespace screen {

// An answer other than found ends the search quietly; a program that hung,
// crashed or did not start is named to the cashier.
inline TCrmSearchAnswer CrmSearchAnswerOf(const payment::TCrmCustomer &c) {
    using payment::TCrmOutcome;
    TCrmSearchAnswer a;
    a.Found = c.Run.Ok();
    const TCrmOutcome o = c.Run.Outcome;
    if (o == TCrmOutcome::TimedOut || o == TCrmOutcome::Crashed || o == TCrmOutcome::NotRun) a.Problem = c.Run.Message;
    a.Id = c.Id;
    a.Name = c.Name;
    a.PriceLevel = c.PriceLevel;
    a.Group = c.Group;
    a.Point = c.Point;
    for (int i = 0; i < 4; ++i) a.Address[i] = c.Address[i];
    return a;
}

inline payment::TCrmSale CrmSaleOf(const TVoidTarget &t) {
    payment::TCrmSale sale;
    sale.CustomerId = t.CustomerId;
    sale.DateTime = t.DateTime;
    sale.Store = t.Store;
    sale.Counter = t.CtrNo;
    sale.TransNo = QString::number(t.TransNo);
    sale.NetSales = Currency::FromDouble(t.NetSales);
    return sale;
}

} // namespace screen
