/* Office stock database. */

/* Stock position of an item in a store: S_BALANCE is the quantity in
   stock, lowered by every sale the tills report online and moved by the
   posted stock documents, which also add to the quantity and cost pairs of
   their kind (received, returned to suppliers, adjusted, transferred out).
   S_AVGCOST is the weighted average cost of the stock on hand, S_LPCOST and
   S_LPDATE the last purchase. */
CREATE TABLE STK_MOVEMENT (
  S_STORE            VARCHAR(6) NOT NULL,
  S_PLULINKID        VARCHAR(56) NOT NULL,
  S_BALANCE          D_QTY,
  S_AVGCOST          NUMERIC(18,4),
  S_PLUCODE          VARCHAR(15),
  S_LINKCODE         VARCHAR(40),
  S_RECEIVE          D_QTY,
  S_YRECEIVE         D_QTY,
  S_RECEIVE_COST     D_DOUBLE,
  S_YRECEIVE_COST    D_DOUBLE,
  S_RETURN           D_QTY,
  S_YRETURN          D_QTY,
  S_RETURN_COST      D_DOUBLE,
  S_YRETURN_COST     D_DOUBLE,
  S_ADJUST           D_QTY,
  S_YADJUST          D_QTY,
  S_ADJUST_COST      D_DOUBLE,
  S_YADJUST_COST     D_DOUBLE,
  S_TRFOUT           D_QTY,
  S_YTRFOUT          D_QTY,
  S_TRFOUT_COST      D_DOUBLE,
  S_YTRFOUT_COST     D_DOUBLE,
  S_LPCOST           DOUBLE PRECISION,
  S_LPDATE           TIMESTAMP,
  S_UPDATE           TIMESTAMP,
  PRIMARY KEY (S_STORE, S_PLULINKID));

/* The copied sales by the day they were closed on (the stock end-of-day
   file reads a day's lines by it). The counters' own tables hold one open
   day and do without them. */
CREATE INDEX IDX_SALES_CLOSEDATE ON POS_SALES (SALES_CLOSEDATE, SALES_STORE, SALES_CTRNO);
CREATE INDEX IDX_SDTL_CLOSE_STATUS ON POS_SALESDTL (SDTL_CLOSEDATE, SDTL_STORE, SDTL_STATUS);
CREATE INDEX IDX_SDTL_CLOSE_CTR_STATUS ON POS_SALESDTL (SDTL_CLOSEDATE, SDTL_STORE, SDTL_CTRNO, SDTL_STATUS);

/* One row per counter and business day: the receipt range, sales,
   discounts, movements, voids, taxes and rounding of the day. A reset
   number (the counter's Z number) above 0 marks a closed day. */
CREATE TABLE POS_CLOSEINFO (
  CI_STORE           VARCHAR(6) NOT NULL,
  CI_CTRNO           VARCHAR(6) NOT NULL,
  CI_CLOSEDATE       DATE NOT NULL,
  CI_RESETNO         INTEGER DEFAULT 0,
  CI_STRRCPTNO       INTEGER DEFAULT 0,
  CI_ENDRCPTNO       INTEGER DEFAULT 0,
  CI_NETSALES        D_AMOUNT,
  CI_GROSS           D_AMOUNT,
  CI_SUMDISCBYMNY    D_AMOUNT,
  CI_SUBTOTALDISCMNY D_AMOUNT,
  CI_PREMIUM         D_AMOUNT,
  CI_DEPAMT          D_AMOUNT,
  CI_PREPAID         D_AMOUNT,
  CI_DEBTPAID        D_AMOUNT,
  CI_PAIDOUT         D_AMOUNT,
  CI_ITEMVOID        D_AMOUNT,
  CI_TRANSVOID       D_AMOUNT,
  CI_REFUND          D_AMOUNT,
  CI_ALLVOID         D_AMOUNT,
  CI_HOUSEBON        D_AMOUNT,
  CI_TAXABLEAMT1     D_AMOUNT,
  CI_TAXABLEAMT2     D_AMOUNT,
  CI_TAXABLEAMT3     D_AMOUNT,
  CI_TAXABLEAMT4     D_AMOUNT,
  CI_TAX1            D_AMOUNT,
  CI_TAX2            D_AMOUNT,
  CI_TAX3            D_AMOUNT,
  CI_TAX4            D_AMOUNT,
  CI_TAXEXEMPT1      D_AMOUNT,
  CI_TAXEXEMPT2      D_AMOUNT,
  CI_TAXEXEMPT3      D_AMOUNT,
  CI_TAXEXEMPT4      D_AMOUNT,
  CI_TOTROUNDING     D_AMOUNT,
  CI_OVERSHORT       D_AMOUNT,
  PRIMARY KEY (CI_STORE, CI_CTRNO, CI_CLOSEDATE));

/* Daily customer-balance log: one open row per store, customer and day until
   the office closes the day (CB_CLOSEDATE). The front POS adds to it. */
CREATE TABLE SAL_CUSTOMER_LOG (
  CB_STORE           VARCHAR(6) NOT NULL,
  CB_CODE            D_CODE NOT NULL,
  CB_TRANSDATE       DATE NOT NULL,
  CB_CLOSEDATE       DATE,
  CB_SALESAMT        D_AMOUNT,
  CB_DEBTAMT         D_AMOUNT,
  CB_PREPAIDAMT      D_AMOUNT,
  CB_POINT           D_AMOUNT,
  CB_OPOINT          D_AMOUNT,
  CB_RPOINT          D_AMOUNT,
  CB_TPOINT          D_AMOUNT,
  CB_POINTADJUST     D_AMOUNT,
  CB_UPDATE          D_FLAG,
  CB_UPDATEFLAG      VARCHAR(20) DEFAULT '00000000000000000000',
  PRIMARY KEY (CB_STORE, CB_CODE, CB_TRANSDATE));

/* A customer's running balances: debt, prepaid and sales by day, month,
   year and in total, the points and the opening points. The counters add to
   it as sales are concluded; every change is also logged in
   SAL_CUSTOMER_LOG. */
CREATE TABLE SAL_CUSTOMER_BAL (
  CB_CODE            D_CODE NOT NULL,
  CB_DEBTAMT         D_AMOUNT,
  CB_MDEBTAMT        D_AMOUNT,
  CB_YDEBTAMT        D_AMOUNT,
  CB_TDEBTAMT        D_AMOUNT,
  CB_PREPAIDAMT      D_AMOUNT,
  CB_MPREPAIDAMT     D_AMOUNT,
  CB_YPREPAIDAMT     D_AMOUNT,
  CB_TPREPAIDAMT     D_AMOUNT,
  CB_SALESAMT        D_AMOUNT,
  CB_MSALESAMT       D_AMOUNT,
  CB_YSALESAMT       D_AMOUNT,
  CB_TSALESAMT       D_AMOUNT,
  CB_EXPSALESAMT     D_AMOUNT,
  CB_OPOINT          D_AMOUNT,
  CB_TPOINT          D_AMOUNT,
  CB_POINT           D_AMOUNT,
  CB_MPOINT          D_AMOUNT,
  CB_YPOINT          D_AMOUNT,
  CB_RPOINT          D_AMOUNT,
  CB_MRPOINT         D_AMOUNT,
  CB_YRPOINT         D_AMOUNT,
  CB_LASTTRANSDATE   TIMESTAMP,
  CB_DUPDATEDATE     TIMESTAMP,
  PRIMARY KEY (CB_CODE));

SET TERM ^ ;
/* Takes the quantity of a line sold at a counter off the item's stock in
   the store (a refund or a voided sale comes with a negative quantity and
   puts it back); an item without a stock row gets one. A hamper line ('HM')
   holds no stock itself: its components come as rows of their own (item
   type 'HMI'). The values come as the till's online-stock texts. */
CREATE PROCEDURE PRC_UPDATE_STOCK_BAL (
  ISTORE VARCHAR(6), IPLULINKID VARCHAR(56), IPLUCODE VARCHAR(40), ILINKCODE VARCHAR(40), IITEMTYPE VARCHAR(6),
  IHMSUBITEMTYPE VARCHAR(6), IQTY VARCHAR(40), IUNITCOST VARCHAR(40), IDISCAMT VARCHAR(40), INETPRICE VARCHAR(40),
  ICLOSEDATE VARCHAR(20))
RETURNS (OROWS INTEGER)
AS
DECLARE VARIABLE VQTY DOUBLE PRECISION;
BEGIN
  OROWS = 0;
  IF (COALESCE(:IITEMTYPE, '') = 'HM') THEN
    EXIT;
  VQTY = CAST(COALESCE(NULLIF(TRIM(:IQTY), ''), '0') AS DOUBLE PRECISION);
  UPDATE STK_MOVEMENT SET S_BALANCE = COALESCE(S_BALANCE, 0) - :VQTY
   WHERE S_STORE = :ISTORE AND S_PLULINKID = :IPLULINKID;
  OROWS = ROW_COUNT;
  IF (OROWS = 0) THEN
  BEGIN
    INSERT INTO STK_MOVEMENT (S_STORE, S_PLULINKID, S_BALANCE) VALUES (:ISTORE, :IPLULINKID, 0 - :VQTY);
    OROWS = ROW_COUNT;
  END
END^
/* Serial numbers of the stores' stock, one row per store, item and number.
   S_STATUS: 'F' available, 'T' sold, 'S' held by a suspended sale, 'L'
   written off. The tills re-flag them as sales are concluded, suspended and
   voided. */
CREATE TABLE STK_MOVEMENT_SN (
  S_STORE            VARCHAR(6) NOT NULL,
  S_PLULINKID        VARCHAR(56) NOT NULL,
  S_SN               VARCHAR(40) NOT NULL,
  S_STATUS           VARCHAR(1) DEFAULT 'F' NOT NULL,
  S_LASTUPDATE       TIMESTAMP,
  PRIMARY KEY (S_STORE, S_PLULINKID, S_SN))^

/* Sets the status of one serial number of a store's item; a status other
   than the four codes changes nothing. */
CREATE PROCEDURE PRC_UPDATE_SN (ISTORE VARCHAR(6), IPLULINKID VARCHAR(56), ISN VARCHAR(40), ISTATUS VARCHAR(6))
RETURNS (OROWS INTEGER)
AS
BEGIN
  OROWS = 0;
  IF (COALESCE(ISTATUS, '') IN ('T', 'F', 'S', 'L')) THEN
  BEGIN
    UPDATE STK_MOVEMENT_SN SET S_STATUS = :ISTATUS, S_LASTUPDATE = CURRENT_TIMESTAMP
     WHERE S_STORE = :ISTORE AND S_PLULINKID = :IPLULINKID AND S_SN = TRIM(:ISN);
    OROWS = ROW_COUNT;
  END
END^

/* Whether a serial number may take part in an operation: one row whose
   OREASON is empty when it may, and holds the reason when not (OSTATUS is
   the number's status, empty when the number is unknown).
   IPROCESS 'NM': a sale line about to be concluded. IOUT 'T' when the line
     takes the unit out of stock (a sale), 'F' when it brings it back (a
     refund); empty takes it from the sign of IQTY. ICHKEXIST 'T' refuses a
     number the store does not hold. INORMALSALE 'T' with ICHKHELD 'T'
     refuses a number held by a suspended sale: in a normal sale it is
     another sale's; a recalled suspended sale holds its own numbers.
   IPROCESS 'VOID': a stored sale line is reversed, so its unit must still
     stand as the line left it: sold after a sale (IQTY above 0), in stock
     after a refund. A number the store does not hold has nothing to put
     back and passes unless ICHKEXIST is 'T'. */
CREATE PROCEDURE PRC_VLD_SN (
  IPROCESS VARCHAR(10), ISTORE VARCHAR(6), IPLULINKID VARCHAR(56), ISN VARCHAR(40), IQTY VARCHAR(40),
  ICHKEXIST VARCHAR(10), IOUT VARCHAR(10), INORMALSALE VARCHAR(10), ICHKHELD VARCHAR(10))
RETURNS (OREASON VARCHAR(80), OSTATUS VARCHAR(1))
AS
DECLARE VARIABLE VPROCESS VARCHAR(10);
DECLARE VARIABLE VQTY DOUBLE PRECISION;
DECLARE VARIABLE VOUT VARCHAR(1);
BEGIN
  OREASON = '';
  OSTATUS = '';
  VPROCESS = UPPER(TRIM(COALESCE(IPROCESS, '')));
  BEGIN
    VQTY = CAST(TRIM(COALESCE(IQTY, '')) AS DOUBLE PRECISION);
    WHEN ANY DO
      VQTY = NULL;
  END
  IF (VPROCESS NOT IN ('NM', 'VOID')) THEN
    OREASON = 'Invalid Parameter Pass In !';
  ELSE IF (VQTY IS NULL) THEN
    OREASON = 'Invalid Quantity !';
  ELSE IF (TRIM(COALESCE(ISN, '')) = '') THEN
  BEGIN
    IF (VPROCESS = 'NM') THEN
      OREASON = 'Serial Number Blank !';
  END
  ELSE
  BEGIN
    SELECT S_STATUS FROM STK_MOVEMENT_SN
     WHERE S_STORE = :ISTORE AND S_PLULINKID = :IPLULINKID AND S_SN = TRIM(:ISN)
      INTO :OSTATUS;
    OSTATUS = COALESCE(OSTATUS, '');
    IF (OSTATUS = '') THEN
    BEGIN
      IF (COALESCE(ICHKEXIST, '') = 'T') THEN
        OREASON = 'Serial Number Not Found !';
    END
    ELSE IF (OSTATUS = 'L') THEN
      OREASON = 'Serial Number Write Off !';
    ELSE IF (VPROCESS = 'NM') THEN
    BEGIN
      VOUT = CASE WHEN COALESCE(IOUT, '') IN ('T', 'F') THEN IOUT WHEN VQTY > 0 THEN 'T' ELSE 'F' END;
      IF (OSTATUS = 'T' AND VOUT = 'T') THEN
        OREASON = 'Serial Number Sold !';
      ELSE IF (OSTATUS = 'F' AND VOUT = 'F') THEN
        OREASON = 'Serial Number In Stock !';
      ELSE IF (OSTATUS = 'S' AND COALESCE(INORMALSALE, '') = 'T' AND COALESCE(ICHKHELD, '') = 'T') THEN
        OREASON = 'Suspended / Committed !';
    END
    ELSE
    BEGIN
      IF (OSTATUS = 'S') THEN
        OREASON = 'Suspended / Committed !';
      ELSE IF (VQTY > 0 AND OSTATUS <> 'T') THEN
        OREASON = 'Serial Number In Stock !';
      ELSE IF (VQTY < 0 AND OSTATUS <> 'F') THEN
        OREASON = 'Serial Number Sold !';
    END
  END
  SUSPEND;
END^
SET TERM ; ^

/* Tracked vouchers: M_STATUS 'T' available, 'F' not active, 'C' used;
   M_BALANCE_COUNT counts the uses left of a voucher good for several. */
CREATE TABLE MAS_VOUCHER (
  M_ID               VARCHAR(40) NOT NULL,
  M_STATUS           VARCHAR(1) DEFAULT 'T',
  M_BALANCE_COUNT    INTEGER DEFAULT 0,
  M_CHECK_EXPIRY     D_FLAG,
  M_DATE_EXPIRY      TIMESTAMP,
  M_REFERENCE        VARCHAR(40),
  PRIMARY KEY (M_ID));

/* Stock documents: receiving (S_DOCUMENT 'R'), return outward ('E'),
   adjustment ('A'), transfer out ('O'), stock order ('I') and transfer
   request ('F'); S_STATUS 'H' on hold, 'P' posted (an order: sent, or sold
   through the till with the sale's invoice number), 'T' trashed. The key is
   store, type, reference number and store again. The lines carry the
   header's store, type, date, supplier and status. */
CREATE TABLE STK_MLEDGER (
  S_ID               VARCHAR(35) NOT NULL,
  S_STATUS           VARCHAR(1),
  S_INVOICENO        VARCHAR(40),
  S_DOCUMENT         VARCHAR(1),
  S_CUSTOMER         VARCHAR(20),
  S_STORE_FROM       VARCHAR(6),
  S_STORE_KEY        VARCHAR(6),
  S_STORE_TO         VARCHAR(6),
  S_REFNO            VARCHAR(10),
  S_REFNO_CALL       VARCHAR(10),
  S_DATE             TIMESTAMP,
  S_SUPPLIER         VARCHAR(6),
  S_REMARK           VARCHAR(40),
  S_USER             VARCHAR(6),
  S_SALESPERSON      VARCHAR(6),
  S_UPDATE           TIMESTAMP,
  S_USER_POST        VARCHAR(6),
  S_PRINTLABEL       VARCHAR(1),
  S_SETTLE           VARCHAR(1),
  S_QTY              DOUBLE PRECISION,
  S_TOTAL            DOUBLE PRECISION,
  S_NETTOTAL         DOUBLE PRECISION,
  S_COSTTOTAL        DOUBLE PRECISION,
  S_COSTNETTTL       DOUBLE PRECISION,
  S_SHIPPOST         VARCHAR(10),
  S_SHIPDESC         VARCHAR(40),
  S_SHIP1            VARCHAR(40),
  S_SHIP2            VARCHAR(40),
  S_SHIP3            VARCHAR(40),
  S_SHIPTEL          VARCHAR(20),
  S_SHIPFAX          VARCHAR(20),
  S_SHIPPTC          VARCHAR(20),
  S_SUB_DOCUMENT     VARCHAR(2),
  S_TOARSYS          VARCHAR(1),
  S_CURRENCY         VARCHAR(6),
  S_TERMS            VARCHAR(20),
  S_SHIPDATE         TIMESTAMP,
  S_VALIDDATE        TIMESTAMP,
  S_DISCOUNT         DOUBLE PRECISION,
  S_TOTALDISC        DOUBLE PRECISION,
  S_COSTDISC         DOUBLE PRECISION,
  S_COSTTTLDISC      DOUBLE PRECISION,
  S_DEPOSIT          DOUBLE PRECISION,
  S_TAXABLE          DOUBLE PRECISION,
  S_TAXRATE          DOUBLE PRECISION,
  S_TAXAMT           DOUBLE PRECISION,
  S_LOCAL            DOUBLE PRECISION,
  S_FOREIGN          DOUBLE PRECISION,
  S_MEMO             BLOB SUB_TYPE TEXT,
  PRIMARY KEY (S_ID));
CREATE INDEX STK_MLEDGER_STORE_DOC ON STK_MLEDGER (S_STORE_KEY, S_DOCUMENT);

CREATE TABLE STK_SLEDGER (
  S_ID               VARCHAR(35) NOT NULL,
  S_SEQNO            INTEGER NOT NULL,
  S_STATUS           VARCHAR(1),
  S_PLULINKID        VARCHAR(56),
  S_PRICE            DOUBLE PRECISION,
  S_COST             DOUBLE PRECISION,
  S_QTY              DOUBLE PRECISION,
  S_STORE            VARCHAR(6),
  S_DOCUMENT         VARCHAR(1),
  S_DATE             TIMESTAMP,
  S_SEQNO_CALL       INTEGER,
  S_REFNO            VARCHAR(10),
  S_SUPPLIER         VARCHAR(6),
  S_STORE_TO         VARCHAR(6),
  S_BARCODE          VARCHAR(40),
  S_PLUCODE          VARCHAR(15),
  S_LINKCODE         VARCHAR(40),
  S_DESC             VARCHAR(40),
  S_FOC              DOUBLE PRECISION,
  S_SENTQTY          DOUBLE PRECISION,
  S_DEFAULT_PRICE    DOUBLE PRECISION,
  S_TOTAL            DOUBLE PRECISION,
  S_COSTTOTAL        DOUBLE PRECISION,
  S_LABELQTY         DOUBLE PRECISION,
  S_REASON           VARCHAR(40),
  S_CUSTOMER         VARCHAR(20),
  S_AVGCOST          DOUBLE PRECISION,
  S_DISCOUNT         DOUBLE PRECISION,
  S_COSTDISC         DOUBLE PRECISION,
  S_RECVUNIT         DOUBLE PRECISION,
  S_SALEUNIT         DOUBLE PRECISION,
  S_SELQTY           DOUBLE PRECISION,
  S_DUEQTY           DOUBLE PRECISION,
  S_BALQTY           DOUBLE PRECISION,
  S_EXPIRED          TIMESTAMP,
  PRIMARY KEY (S_ID, S_SEQNO));

/* Lockers handed out with a sale: M_INUSE 'T' while a sale holds one. */
CREATE TABLE POS_LOCKER (
  M_LOCKER           VARCHAR(20) NOT NULL,
  M_INUSE            D_FLAG,
  M_STORE            VARCHAR(6),
  M_CTRNO            VARCHAR(6),
  M_TRANSNO          VARCHAR(20),
  PRIMARY KEY (M_LOCKER));

/* Running reference numbers, the last one given out: one row per store
   and stock document type, and under S_STORE_FROM 'GST-' (S_DOCUMENT '0')
   the one GST reference number of the whole database. */
CREATE TABLE STK_REFERENCE (
  S_STORE_FROM       VARCHAR(20) NOT NULL,
  S_DOCUMENT         VARCHAR(20) DEFAULT '0' NOT NULL,
  S_REFNO            VARCHAR(20),
  PRIMARY KEY (S_STORE_FROM, S_DOCUMENT));

/* The member sales of a close date for the CRM service, rebuilt by the CRM
   upload for one outlet and day: one row per counter and transaction, the
   sums of its member payments of normal sales. The counter is part of the
   key, so two counters' sales under one transaction number stay apart. */
CREATE TABLE POS_REVENUE (
  OUTLETCODE                    VARCHAR(6) NOT NULL,
  CLOSEDATE                     VARCHAR(8) NOT NULL,
  COUNTERCODE                   VARCHAR(6) NOT NULL,
  TRANSACTIONNUMBER             INTEGER NOT NULL,
  OUTLETDAILYSALESDATE          TIMESTAMP,
  TRANSACTIONDATETIME           TIMESTAMP,
  NONNETTSALESITEM              D_AMOUNT,
  AMOUNTBEFORESALESITEMDISCOUNT D_AMOUNT,
  AMOUNTAFTERSALESITEMDISCOUNT  D_AMOUNT,
  AMOUNTAFTERTOTALDISCOUNT      D_AMOUNT,
  SALESGRANDTOTAL               D_AMOUNT,
  SALESGRANDTOTALROUNDING       D_AMOUNT,
  CASHPAYMENT                   D_AMOUNT,
  CREDITCARDPAYMENT             D_AMOUNT,
  CREDITORACCOUNTPAYMENT        D_AMOUNT,
  CASHVOUCHERPAYMENT            D_AMOUNT,
  COLLECTPOINT                  D_DOUBLE,
  MEMBER_ID                     VARCHAR(20),
  PRIMARY KEY (OUTLETCODE, CLOSEDATE, COUNTERCODE, TRANSACTIONNUMBER));
