/* Office application database. */

/* Workstations of every store; m_Connect is "T" while a till runs on it.
   Only workstations of m_WsType 'C' are counters a till may take.
   m_PointAmt and m_Point: the amount that earns the counter's points. */
CREATE TABLE MAS_WORKSTATION (
  M_STORE            VARCHAR(6) NOT NULL,
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             D_DESC,
  M_WSCLASS          VARCHAR(20),
  M_CONNECT          D_FLAG,
  M_WSTYPE           VARCHAR(1) DEFAULT 'C',
  M_POINTAMT         D_DOUBLE,
  M_POINT            D_DOUBLE,
  PRIMARY KEY (M_STORE, M_CODE));

/* Users. M_PASSWORD is kept scrambled; M_DATEFROM and M_DATETO give the
   login hours (only the time of day counts); m_Link limits the items a user
   works with: 1 brand, 2 category, 3 group, 4 department, 0 none. */
CREATE TABLE MAS_USER (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_USERGROUP        VARCHAR(6),
  M_PASSWORD         VARCHAR(100) DEFAULT '',
  M_DRAWER           VARCHAR(1) DEFAULT '1',
  M_PHOTO            BLOB SUB_TYPE 0,
  M_COMMISSION       DOUBLE PRECISION DEFAULT 0,
  M_COMMTYPE         VARCHAR(1),
  M_ACTIVE           VARCHAR(1) DEFAULT 'T',
  M_DATEFROM         TIMESTAMP,
  M_DATETO           TIMESTAMP,
  M_CARDID           VARCHAR(40),
  M_LINK             D_SMALLINT DEFAULT 0,
  PRIMARY KEY (M_CODE));

/* Stores a user may log in at; a user without rows may log in anywhere. */
CREATE TABLE MAS_USER_STORE (
  M_USERCODE         VARCHAR(6) NOT NULL,
  M_STORE            VARCHAR(6) NOT NULL,
  PRIMARY KEY (M_USERCODE, M_STORE));

/* Sales shifts with their login hours. */
CREATE TABLE MAS_SHIFT (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_STARTTIME        TIMESTAMP,
  M_ENDTIME          TIMESTAMP,
  M_ODESC            VARCHAR(40),
  PRIMARY KEY (M_CODE));

CREATE TABLE MAS_USER_LINK (
  M_USER             D_CODE NOT NULL,
  M_LINK             VARCHAR(2) NOT NULL,
  M_CODE             D_CODE NOT NULL,
  PRIMARY KEY (M_USER, M_LINK, M_CODE));

/* Payment types of the office; M_SEQNO orders them on the tender screen.
   M_LOWLIMIT and M_HIGHLIMIT bound one payment's amount; left empty they
   bound nothing. M_DEFAULT 'T': the type the tender screen starts on. */
CREATE TABLE MAS_PAYMENT (
  M_CODE             D_CODE NOT NULL,
  M_DESC             D_DESC,
  M_PAYTYPE          VARCHAR(20),
  M_DRAWER           D_FLAG,
  M_REMARK1          D_DESC,
  M_REMARK2          D_DESC,
  M_REMARK3          D_DESC,
  M_NEED_REMARK      D_FLAG,
  M_POINT            D_FLAG,
  M_DEFAULT_VALUE    D_AMOUNT,
  M_ROUND            VARCHAR(1),
  M_ROUND_METHOD     VARCHAR(1),
  M_ROUND_AMT        D_AMOUNT,
  M_SEQNO            INTEGER DEFAULT 0,
  M_ODESC            D_DESC,
  M_REMNOTE1         D_DESC,
  M_REMNOTE2         D_DESC,
  M_REMNOTE3         D_DESC,
  M_ACTIVE           VARCHAR(1) DEFAULT 'T',
  M_DEFAULT          D_FLAG,
  M_LOWLIMIT         NUMERIC(18,4),
  M_HIGHLIMIT        NUMERIC(18,4),
  M_GLCODE           VARCHAR(10),
  PRIMARY KEY (M_CODE));

/* Voucher batches: a voucher whose number begins with M_TYPE + M_BATCH is
   taken while today lies in the batch's date window. */
CREATE TABLE MAS_PAYMENT_VOUCHER (
  M_TYPE             VARCHAR(10) NOT NULL,
  M_BATCH            VARCHAR(10) NOT NULL,
  M_DATEFROM         DATE,
  M_DATETO           DATE,
  PRIMARY KEY (M_TYPE, M_BATCH));

/* Payment types a store may take; a store without rows takes them all. */
CREATE TABLE MAS_PAYMENT_STORE (
  M_STORE            VARCHAR(6) NOT NULL,
  M_CODE             D_CODE NOT NULL,
  PRIMARY KEY (M_STORE, M_CODE));

/* Price levels of the item prices. */
CREATE TABLE MAS_PRICELEVEL (
  M_CODE             D_CODE NOT NULL,
  M_DESC             D_DESC,
  M_ODESC            D_DESC,
  PRIMARY KEY (M_CODE));

/* Customers and members; the sale copies their name and address.
   M_PRICELEVEL: the customer's own price level. M_LIMIT with M_LIMITDAY (the
   period: D day, M month, Y year, T total) and M_LIMITTYPE (D a debt limit,
   S a sales limit). M_PREPAID 'T' for a prepaid account. M_CHECKDATE 'T'
   when the membership expiry M_EXPIRE is enforced. */
CREATE TABLE MAS_CUSTOMER (
  M_CODE             VARCHAR(20) NOT NULL,
  M_DESC             D_DESC,
  M_SHORTDESC        D_SHORTDESC,
  M_ADDR1            D_ADDR,
  M_ADDR2            D_ADDR,
  M_ADDR3            D_ADDR,
  M_TEL              D_PTC,
  M_PTC              D_PTC,
  M_REG_NO           VARCHAR(30),
  M_GST_NO           VARCHAR(30),
  M_PRICELEVEL       VARCHAR(6),
  M_DISCOUNT         D_DOUBLE,
  M_LIMIT            D_AMOUNT,
  M_LIMITDAY         VARCHAR(1) DEFAULT 'T',
  M_LIMITTYPE        VARCHAR(1) DEFAULT 'N',
  M_PREPAID          VARCHAR(1) DEFAULT 'F',
  M_CHECKDATE        D_FLAG,
  M_EXPIRE           DATE,
  M_BIRTHDAY         DATE,
  M_CLASS            VARCHAR(20),
  M_TYPE             VARCHAR(20),
  M_IC               VARCHAR(30),
  M_MEMO             VARCHAR(200),
  M_EMAIL            VARCHAR(100),
  M_HPHONE           D_PTC,
  M_FAX              D_PTC,
  M_ACTIVE           VARCHAR(1) DEFAULT 'T',
  PRIMARY KEY (M_CODE));

/* Extra card codes of a customer: a swiped or typed M_SUBCODE stands for
   the customer M_CODE. */
CREATE TABLE MAS_CUSTOMER_SUB (
  M_SUBCODE          VARCHAR(40) NOT NULL,
  M_CODE             VARCHAR(20) NOT NULL,
  PRIMARY KEY (M_SUBCODE));

/* Tax master: one row a tax slot (M_CODE "TAX1".."TAX4"). M_STATUS: position
   1 the tax mode (1, 2 or 3, the same on every active row), 2-4 the rounding
   code (000, 004, 500, 504, 900, 904), 5 the method (2 exclusive, 3
   inclusive, 4 exclusive with tax on tax), 6-11 the rate in ten-thousandths
   of a percent (6 % is 060000), 12 the taxable-amount basis of a line (0
   quantity x price, 1 net, 2 and 3 the same less the subtotal-discount
   share). Rows of M_TAX_SYSTEM '1' belong to another tax system and are
   not read by the till. */
CREATE TABLE MAS_TAX (
  M_CODE             D_CODE NOT NULL,
  M_DESC             D_DESC,
  M_ACTIVE           D_FLAG,
  M_STATUS           VARCHAR(20) DEFAULT '',
  M_TAX_SYSTEM       VARCHAR(1) DEFAULT '0',
  PRIMARY KEY (M_CODE));

/* @tax-tables@ */

/* Items. M_PLULINKID is the item's own key and the key of every other item
   table; a colour-and-size matrix (M_TYPE 'CS') is one header row with
   M_CS_ROW and M_CS_COL both -1 and one row per colour and size, all with
   the same M_PLUCODE. M_STATUS is a flag string: position 1 open price,
   position 8 tax-exempt in BIR mode. M_QTY_PER_RCPT: the most a receipt may
   sell of the item, 0 for no limit. Widths follow the sale-line columns the
   item is copied into, so a line never overflows. */
CREATE TABLE MAS_STOCK (
  M_PLULINKID        VARCHAR(56) NOT NULL,
  M_PLUCODE          VARCHAR(15) NOT NULL,
  M_BARCODE          VARCHAR(40),
  M_ALU              VARCHAR(40),
  M_LINKCODE         VARCHAR(40),
  M_TYPE             VARCHAR(2) DEFAULT 'NM',
  M_CS               VARCHAR(6),
  M_CS_ROW           INTEGER DEFAULT 0,
  M_CS_COL           INTEGER DEFAULT 0,
  M_ACTIVE           VARCHAR(1) DEFAULT 'T',
  M_EXPIRE           DATE,
  M_SHORTDESC        VARCHAR(40),
  M_DESC             VARCHAR(40),
  M_ODESC            VARCHAR(40),
  M_REMARK           VARCHAR(100),
  M_SHELF            VARCHAR(20),
  M_COLOR            VARCHAR(10),
  M_SIZE             VARCHAR(10),
  M_GROUP            VARCHAR(6),
  M_DEPARTMENT       VARCHAR(6),
  M_CATEGORY         VARCHAR(6),
  M_BRAND            VARCHAR(6),
  M_DEFAULT_SUPPLIER VARCHAR(6),
  M_SN               D_FLAG,
  M_STATUS           VARCHAR(20) DEFAULT '00000000000000000000',
  M_EDITDESC         D_FLAG,
  M_DISCOUNT         VARCHAR(1) DEFAULT 'T',
  M_BELOWCOST        D_FLAG,
  M_NO_RECEIPT       INTEGER DEFAULT 0,
  M_SALESPERSON      D_FLAG,
  M_COMMISSION       D_DOUBLE,
  M_GST_CODE_OUTPUT  VARCHAR(6),
  M_GST_TRANS_OUTPUT VARCHAR(6),
  M_GST_TYPE_OUTPUT  VARCHAR(6),
  M_TAX1             D_FLAG,
  M_TAX2             D_FLAG,
  M_TAX3             D_FLAG,
  M_TAX4             D_FLAG,
  M_UNITCOST         D_AMOUNT,
  M_ORDERCOST        D_AMOUNT,
  M_MIN_PRICE        D_AMOUNT,
  M_POINT            D_DOUBLE,
  M_POINT_COLLECT    D_DOUBLE,
  M_CASH_REDEEM      D_AMOUNT,
  M_PROMTYPE         VARCHAR(2),
  M_PROMCODE         VARCHAR(6),
  M_PROMDESC         VARCHAR(20),
  M_CONS_FLAG        D_FLAG,
  M_CONS_RATE        D_DOUBLE,
  M_RECVPACK         VARCHAR(6),
  M_SALEPACK         VARCHAR(6),
  M_STOCKPACK        VARCHAR(6),
  M_RECVUNIT         D_QTY,
  M_SALEUNIT         DOUBLE PRECISION DEFAULT 1,
  M_QTY_PER_RCPT     INTEGER DEFAULT 0,
  M_ORDQTY           D_QTY,
  M_MINLEVEL         D_QTY,
  M_NORMLEVEL        D_QTY,
  M_MAXLEVEL         D_QTY,
  M_PHOTO_NAME       VARCHAR(200),
  M_PHOTO            BLOB SUB_TYPE 0,
  M_CREATE           TIMESTAMP,
  M_UPDATE           TIMESTAMP,
  PRIMARY KEY (M_PLULINKID));
CREATE INDEX IDX_MAS_STOCK_BARCODE ON MAS_STOCK (M_BARCODE);
CREATE INDEX IDX_MAS_STOCK_ALU ON MAS_STOCK (M_ALU);
CREATE INDEX IDX_MAS_STOCK_PLUCODE ON MAS_STOCK (M_PLUCODE);

/* Extra bar codes of an item. The key, bar code first, finds the item of
   a scanned code. */
CREATE TABLE MAS_STOCK_BARCODE (
  M_BARCODE          VARCHAR(40) NOT NULL,
  M_PLULINKID        VARCHAR(56) NOT NULL,
  PRIMARY KEY (M_BARCODE, M_PLULINKID));
CREATE INDEX IDX_MAS_STOCK_BARCODE_LINK ON MAS_STOCK_BARCODE (M_PLULINKID);

/* The sub-items of a packaging item (a hamper, "HM", or a component item,
   "CP"): one row per sub-item M_HMPLULINKID of the item M_PLULINKID, M_QTY
   of it in one unit of the item. The codes are kept beside the links so a
   sale can write the sub-item's stock row without reading the item again. */
CREATE TABLE MAS_STOCK_HM (
  M_PLULINKID        VARCHAR(56) NOT NULL,
  M_PLUCODE          VARCHAR(15),
  M_LINKCODE         VARCHAR(40),
  M_HMPLULINKID      VARCHAR(56) NOT NULL,
  M_HMPLUCODE        VARCHAR(15),
  M_HMLINKCODE       VARCHAR(40),
  M_QTY              D_QTY,
  PRIMARY KEY (M_PLULINKID, M_HMPLULINKID));

/* Price rows of an item per price level. A single-unit row has M_QTY and
   M_OFQTY 1; a mix-and-match row prices M_QTY units from a break of
   M_OFQTY (M_MIX_MATCH kind R, O, C, N; E and other kinds are ignored by
   the sale). Two offer windows: window 1 (M_DATEACTIVE, M_TIMEACTIVE 'T'
   switch its date and time ranges on; M_TIMEFROM/M_TIMETO count only
   their time of day) and window 2 (the same columns with the suffix 2). A
   window with M_PROMTYPE set is a promotion, without it a period offer at
   M_DISCPRICE. M_SGST_O, M_CGST_O, M_IGST_O and M_TAX_HSN_O are the India
   GST rates and HSN code of the row. The key, item and level first, finds
   an item's row at a level. */
CREATE TABLE MAS_STOCK_PRICE (
  M_PLULINKID        VARCHAR(56) NOT NULL,
  M_LEVEL            VARCHAR(6) NOT NULL,
  M_OFQTY            DOUBLE PRECISION DEFAULT 1 NOT NULL,
  M_QTY              DOUBLE PRECISION DEFAULT 1,
  M_PLUCODE          VARCHAR(15),
  M_LINKCODE         VARCHAR(40),
  M_PRICE            D_AMOUNT,
  M_MIX_MATCH        VARCHAR(5) DEFAULT 'N',
  M_PROFIT           D_DOUBLE,
  M_MARKUP           D_DOUBLE,
  M_MARKDOWN         D_DOUBLE,
  M_DATEACTIVE       D_FLAG,
  M_DATEFROM         TIMESTAMP,
  M_DATETO           TIMESTAMP,
  M_TIMEACTIVE       D_FLAG,
  M_TIMEFROM         TIMESTAMP,
  M_TIMETO           TIMESTAMP,
  M_DISCPERC         D_DOUBLE,
  M_DISCAMT          D_AMOUNT,
  M_DISCPRICE        D_AMOUNT,
  M_DATEACTIVE2      D_FLAG,
  M_DATEFROM2        TIMESTAMP,
  M_DATETO2          TIMESTAMP,
  M_TIMEACTIVE2      D_FLAG,
  M_TIMEFROM2        TIMESTAMP,
  M_TIMETO2          TIMESTAMP,
  M_DISCPERC2        D_DOUBLE,
  M_DISCAMT2         D_AMOUNT,
  M_DISCPRICE2       D_AMOUNT,
  M_PROMTYPE         VARCHAR(2),
  M_PROMCODE         VARCHAR(6),
  M_PROMDESC         VARCHAR(20),
  M_SGST_O           DOUBLE PRECISION,
  M_CGST_O           DOUBLE PRECISION,
  M_IGST_O           DOUBLE PRECISION,
  M_TAX_HSN_O        VARCHAR(20),
  PRIMARY KEY (M_PLULINKID, M_LEVEL, M_OFQTY));
CREATE INDEX IDX_MAS_STOCK_PRICE_LEVEL ON MAS_STOCK_PRICE (M_LEVEL, M_PLULINKID);
CREATE INDEX IDX_MAS_STOCK_PRICE_PLUCODE ON MAS_STOCK_PRICE (M_PLUCODE, M_LEVEL);

/* Departments of the item master. */
CREATE TABLE MAS_DEPARTMENT (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_ODESC            D_DESC,
  PRIMARY KEY (M_CODE));

/* The headings of a colour-and-size matrix: M_COLUMN holds the column
   headings and M_ROW the row headings, one heading per line. */
CREATE TABLE MAS_STOCK_CS (
  M_CS               VARCHAR(6) NOT NULL,
  M_PLUCODE          VARCHAR(15) NOT NULL,
  M_ROW              VARCHAR(2000),
  M_COLUMN           VARCHAR(2000),
  PRIMARY KEY (M_CS, M_PLUCODE));

/* Units of measure: M_QTY is the number of the smallest weight unit in
   one M_CODE (1000 for a kilogram weighed in grams). */
CREATE TABLE MAS_MEASUREMENT_LINK (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_QTY              DOUBLE PRECISION DEFAULT 1,
  PRIMARY KEY (M_CODE));

/* Price levels a user group may sell at (M_USER holds the group code). */
CREATE TABLE MAS_USER_PRICELEVEL (
  M_USER             VARCHAR(6) NOT NULL,
  M_LEVEL            VARCHAR(6) NOT NULL,
  PRIMARY KEY (M_USER, M_LEVEL));

/* Promotions by type, level and code; M_ALL_STORE 'T' runs one in every
   store, otherwise MAS_PROMOTION_STORE lists its stores (for every level). */
CREATE TABLE MAS_PROMOTION (
  M_PROMTYPE         VARCHAR(2) NOT NULL,
  M_LEVEL            VARCHAR(6) NOT NULL,
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_ALL_STORE        D_FLAG,
  PRIMARY KEY (M_PROMTYPE, M_LEVEL, M_CODE));

CREATE TABLE MAS_PROMOTION_STORE (
  M_PROMTYPE         VARCHAR(2) NOT NULL,
  M_CODE             VARCHAR(6) NOT NULL,
  M_STORE            VARCHAR(6) NOT NULL,
  PRIMARY KEY (M_PROMTYPE, M_CODE, M_STORE));

/* Suppliers; M_CONS_RATE is the consignment rate of their consigned items
   that carry no rate of their own. */
CREATE TABLE MAS_SUPPLIER (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_CONS_RATE        D_DOUBLE,
  PRIMARY KEY (M_CODE));

/* The shop's notes and coins, which the end of shift counts in its cash
   declaration: M_DESC as shown, M_RATE the value of one. */
CREATE TABLE MAS_MONEYNOTE (
  M_CODE             VARCHAR(10) NOT NULL,
  M_DESC             D_DESC,
  M_RATE             D_AMOUNT,
  M_ODESC            D_DESC,
  PRIMARY KEY (M_CODE));

/* Exchange rates: a foreign amount f is worth f * M_LOCAL / M_FOREIGN in
   the till's own money. */
CREATE TABLE MAS_EXCHANGE (
  M_CODE             VARCHAR(10) NOT NULL,
  M_DESC             D_DESC,
  M_ODESC            D_DESC,
  M_LOCAL            D_DOUBLE,
  M_FOREIGN          D_DOUBLE,
  M_SYMBOL           VARCHAR(10),
  PRIMARY KEY (M_CODE));

/* Discounts of the manual and subtotal discount functions. M_STATUS: "D"
   ordinary discount, "S" store voucher, "C" senior citizen, "P" PWD, "V"
   vendor voucher; M_DISCOUNT_TYPE "P" percent or "A" amount; M_DISCOUNT 0
   lets the cashier type the value. MAS_DISCOUNT_STORE lists the stores of
   a discount ("ALL" for every store). */
CREATE TABLE MAS_DISCOUNT (
  M_CODE             VARCHAR(10) NOT NULL,
  M_DESC             D_DESC,
  M_STATUS           VARCHAR(1),
  M_DISCOUNT_TYPE    VARCHAR(1),
  M_DISCOUNT         D_DOUBLE,
  PRIMARY KEY (M_CODE));

CREATE TABLE MAS_DISCOUNT_STORE (
  M_DISCCODE         VARCHAR(10) NOT NULL,
  M_STORE            VARCHAR(6) NOT NULL,
  PRIMARY KEY (M_DISCCODE, M_STORE));

/* Premiums (surcharges) of the tender screen; M_PREMIUM 0 lets the cashier
   type the percentage. */
CREATE TABLE MAS_PREMIUM (
  M_CODE             VARCHAR(10) NOT NULL,
  M_DESC             D_DESC,
  M_PREMIUM          D_DOUBLE,
  M_ODESC            D_DESC,
  PRIMARY KEY (M_CODE));

/* Item groupings beside the department. */
CREATE TABLE MAS_CATEGORY (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_ODESC            D_DESC,
  PRIMARY KEY (M_CODE));

CREATE TABLE MAS_GROUP (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_ODESC            D_DESC,
  PRIMARY KEY (M_CODE));

CREATE TABLE MAS_BRAND (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             VARCHAR(40),
  M_ODESC            D_DESC,
  PRIMARY KEY (M_CODE));

/* Quantity promotions. One group row per type, code, level and member
   item: M_SEQ numbers the members of a "one of each" (MB) group (1 to 11),
   M_PRICE is the member's promotion price, M_QTY the set size of a buy-x
   (BX) group, M_MIX_MATCH the kind of a quantity discount or price (QD, QP:
   "C" or "R"). The two windows open the promotion; M_PROMDISCAMT and
   M_PROMDISCAMT2 are the discount per set in window 1 and 2. */
CREATE TABLE MAS_PROMOTION_GROUP (
  M_PROMTYPE         VARCHAR(2) NOT NULL,
  M_CODE             VARCHAR(6) NOT NULL,
  M_LEVEL            VARCHAR(6) NOT NULL,
  M_PLULINKID        VARCHAR(56) NOT NULL,
  M_SEQ              INTEGER DEFAULT 0,
  M_PRICE            D_AMOUNT,
  M_MIX_MATCH        VARCHAR(5) DEFAULT 'N',
  M_QTY              DOUBLE PRECISION DEFAULT 1,
  M_DESC             VARCHAR(40),
  M_DATEACTIVE       D_FLAG,
  M_DATEFROM         TIMESTAMP,
  M_DATETO           TIMESTAMP,
  M_TIMEACTIVE       D_FLAG,
  M_TIMEFROM         TIMESTAMP,
  M_TIMETO           TIMESTAMP,
  M_DATEACTIVE2      D_FLAG,
  M_DATEFROM2        TIMESTAMP,
  M_DATETO2          TIMESTAMP,
  M_TIMEACTIVE2      D_FLAG,
  M_TIMEFROM2        TIMESTAMP,
  M_TIMETO2          TIMESTAMP,
  M_PROMDISCAMT      D_AMOUNT,
  M_PROMDISCAMT2     D_AMOUNT,
  PRIMARY KEY (M_PROMTYPE, M_CODE, M_LEVEL, M_PLULINKID));

/* Quantity breaks of a quantity discount (QD: discount per set) or a
   quantity price (QP: unit price). The value of window 1 is the third
   column and that of window 2 the fourth: they are read by position. */
CREATE TABLE MAS_PROMOTION_QTY_PRICE (
  M_CODE             VARCHAR(6) NOT NULL,
  M_LEVEL            VARCHAR(6) NOT NULL,
  M_VALUE1           D_AMOUNT,
  M_VALUE2           D_AMOUNT,
  M_QTY              DOUBLE PRECISION NOT NULL,
  PRIMARY KEY (M_CODE, M_LEVEL, M_QTY));

/* The items a buy-x (BX) promotion gives per set: quantity, price (0 for a
   free item) and the text written as the line's discount description. */
CREATE TABLE MAS_PROMOTION_ITEM (
  M_PROMTYPE         VARCHAR(2) NOT NULL,
  M_CODE             VARCHAR(6) NOT NULL,
  M_PLULINKID        VARCHAR(56) NOT NULL,
  M_QTY              DOUBLE PRECISION DEFAULT 1,
  M_PRICE            D_AMOUNT,
  M_DESC             VARCHAR(40),
  PRIMARY KEY (M_PROMTYPE, M_CODE, M_PLULINKID));

/* Purchase with purchase: the amount bands of a code with their date and
   time windows, and per code, item and level the PWP price and the limit
   quantity. */
CREATE TABLE MAS_PURCHASE_AMOUNT (
  M_CODE             VARCHAR(10) NOT NULL,
  M_PRICEFROM        D_AMOUNT NOT NULL,
  M_PRICETO          D_AMOUNT,
  M_DESC             VARCHAR(40),
  M_DATEACTIVE       D_FLAG,
  M_DATEFROM         TIMESTAMP,
  M_DATETO           TIMESTAMP,
  M_TIMEACTIVE       D_FLAG,
  M_TIMEFROM         TIMESTAMP,
  M_TIMETO           TIMESTAMP,
  PRIMARY KEY (M_CODE, M_PRICEFROM));

CREATE TABLE MAS_STOCK_PURC_AMT (
  M_CODE             VARCHAR(10) NOT NULL,
  M_PLULINKID        VARCHAR(56) NOT NULL,
  M_LEVEL            VARCHAR(6) NOT NULL,
  M_PRICE            D_AMOUNT,
  M_QTY              DOUBLE PRECISION DEFAULT 1,
  PRIMARY KEY (M_CODE, M_PLULINKID, M_LEVEL));
CREATE INDEX IDX_MAS_STOCK_PURC_AMT_ITEM ON MAS_STOCK_PURC_AMT (M_PLULINKID, M_LEVEL);

/* Sales discounts of the back office. M_SALESDISC_TYPE: "I" item promotion,
   "O" priced per item row, "S" sales value discount. A discount has one or
   more groups (the qualifying quantity or value), item filters per group,
   and optional store and price-level lists (no row: every store, level). */
CREATE TABLE MAS_SALESDISC (
  M_SALESDISC        VARCHAR(10) NOT NULL,
  M_SALESDISC_TYPE   VARCHAR(1),
  M_DESC             VARCHAR(60),
  M_SHORTDESC        VARCHAR(30),
  M_COMMENT          VARCHAR(200),
  M_DATE_START       DATE,
  M_DATE_END         DATE,
  M_TIME_START       TIMESTAMP,
  M_TIME_END         TIMESTAMP,
  M_YSNSUNDAY        D_FLAG,
  M_YSNMONDAY        D_FLAG,
  M_YSNTUESDAY       D_FLAG,
  M_YSNWEDNESDAY     D_FLAG,
  M_YSNTHURDAY       D_FLAG,
  M_YSNFRIDAY        D_FLAG,
  M_YSNSATURDAY      D_FLAG,
  M_PRIORITY         INTEGER DEFAULT 0,
  M_CUSTOMER_GROUP   VARCHAR(10),
  M_CUSTOMER_CLASS   VARCHAR(6),
  M_REWARD_TYPE      VARCHAR(1),
  M_REWARD_PRICE     D_AMOUNT,
  M_COLLECTIVE_TYPE  VARCHAR(3),
  M_COLLECTIVE_AMT   D_AMOUNT,
  PRIMARY KEY (M_SALESDISC));

CREATE TABLE MAS_SALESDISC_GROUP (
  M_SALESDISC        VARCHAR(10) NOT NULL,
  M_SALESDISC_GROUP  VARCHAR(10) DEFAULT '1' NOT NULL,
  M_QUALIFY_TYPE     VARCHAR(1),
  M_QUALIFY_VALUE    D_AMOUNT,
  M_QUALIFY_QTY      DOUBLE PRECISION DEFAULT 0,
  M_QUALIFY_OF_QTY   DOUBLE PRECISION DEFAULT 0,
  PRIMARY KEY (M_SALESDISC, M_SALESDISC_GROUP));

CREATE TABLE MAS_SALESDISC_ITEM (
  M_SALESDISC        VARCHAR(10) NOT NULL,
  M_SALESDISC_GROUP  VARCHAR(10) DEFAULT '1' NOT NULL,
  M_SEQ              INTEGER DEFAULT 1 NOT NULL,
  M_BRAND            VARCHAR(6),
  M_CATEGORY         VARCHAR(6),
  M_GROUP            VARCHAR(6),
  M_DEPARTMENT       VARCHAR(6),
  M_FAMILY           VARCHAR(15),
  M_ALU              VARCHAR(20),
  M_BARCODE          VARCHAR(20),
  M_PRICELEVEL       VARCHAR(6),
  M_QUALIFY_QTY      DOUBLE PRECISION DEFAULT 0,
  M_QUALIFY_OF_QTY   DOUBLE PRECISION DEFAULT 0,
  M_REWARD_PRICE     D_AMOUNT,
  PRIMARY KEY (M_SALESDISC, M_SALESDISC_GROUP, M_SEQ));

CREATE TABLE MAS_SALESDISC_STORE (
  M_SALESDISC        VARCHAR(10) NOT NULL,
  M_SEQ              INTEGER DEFAULT 1 NOT NULL,
  M_STORE            VARCHAR(6),
  M_STORE_REGION     VARCHAR(10),
  M_STORE_GROUP      VARCHAR(10),
  PRIMARY KEY (M_SALESDISC, M_SEQ));

CREATE TABLE MAS_SALESDISC_PRICELEVEL (
  M_SALESDISC        VARCHAR(10) NOT NULL,
  M_PRICELEVEL       VARCHAR(6) NOT NULL,
  PRIMARY KEY (M_SALESDISC, M_PRICELEVEL));

/* @item-tables@ */
