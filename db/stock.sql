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
