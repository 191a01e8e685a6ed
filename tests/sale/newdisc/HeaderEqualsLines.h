#pragma once
// The header's gross, discount and quantity are the sums of the sale's
// lines, to the ten-thousandth.
#include "platform/data/DataSet.h"
#include "sale/dm_KElv.h"

#include <gtest/gtest.h>

inline void ExpectHeaderEqualsLines(TdmKELV &dm) {
    qint64 net = 0, disc = 0;
    double qty = 0;
    TDataSet &l = dm.TblSalesDtl;
    for (l.First(); !l.Eof(); l.Next()) {
        net += l.FieldByName("SDTL_NETPRICE")->AsCurrency().Raw();
        disc += l.FieldByName("DiscAmt")->AsCurrency().Raw();
        qty += l.FieldByName("SDTL_QTY")->AsFloat();
    }
    TDataSet &h = dm.tblSales;
    EXPECT_EQ(h.FieldByName("SALES_GROSS")->AsCurrency().Raw(), net);
    EXPECT_EQ(h.FieldByName("SALES_SUMDISCBYMNY")->AsCurrency().Raw(), disc);
    EXPECT_DOUBLE_EQ(h.FieldByName("SALES_QTY")->AsFloat(), qty);
}
