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

/* Payment types of the office; M_SEQNO orders them on the tender screen. */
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
  PRIMARY KEY (M_CODE));

/* Payment types a store may take; a store without rows takes them all. */
CREATE TABLE MAS_PAYMENT_STORE (
  M_STORE            VARCHAR(6) NOT NULL,
  M_CODE             D_CODE NOT NULL,
  PRIMARY KEY (M_STORE, M_CODE));

/* Price levels of the item prices. */
CREATE TABLE MAS_PRICELEVEL (
  M_CODE             D_CODE NOT NULL,
  M_DESC             D_DESC,
  PRIMARY KEY (M_CODE));

/* Customers and members; the sale copies their name and address. */
CREATE TABLE MAS_CUSTOMER (
  M_CODE             VARCHAR(20) NOT NULL,
  M_DESC             D_DESC,
  M_ADD1             D_ADDR,
  M_ADD2             D_ADDR,
  M_ADD3             D_ADDR,
  M_ADD4             D_ADDR,
  M_TEL              D_PTC,
  M_PTC              D_PTC,
  M_PRICELVL         D_CODE,
  M_ACTIVE           VARCHAR(1) DEFAULT 'T',
  PRIMARY KEY (M_CODE));

/* @tax-tables@ */
