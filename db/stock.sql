/* Office stock database. */

/* Stock position of an item in a store. */
CREATE TABLE STK_MOVEMENT (
  S_STORE            VARCHAR(6) NOT NULL,
  S_PLULINKID        D_CODE NOT NULL,
  S_QTY              D_QTY,
  S_AVGCOST          NUMERIC(18,4),
  PRIMARY KEY (S_STORE, S_PLULINKID));

/* One row per counter and business day; a reset number above 0 marks a
   closed day. */
CREATE TABLE POS_CLOSEINFO (
  CI_STORE           VARCHAR(6) NOT NULL,
  CI_CTRNO           VARCHAR(6) NOT NULL,
  CI_CLOSEDATE       DATE NOT NULL,
  CI_RESETNO         INTEGER DEFAULT 0,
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
