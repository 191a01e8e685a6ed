/* Front POS database: the counter's own sales, numbering and local masters.
   The version row names the layout these scripts build. */

CREATE TABLE TMP_VERSION (M_VERSION D_SMALLINT);
INSERT INTO TMP_VERSION (M_VERSION) VALUES (13);

/* One numbering row per store and counter. */
CREATE TABLE POS_COUNTER (
  CTR_STORE          VARCHAR(6) NOT NULL,
  CTR_CODE           VARCHAR(6) NOT NULL,
  CTR_DESC           VARCHAR(60),
  CTR_TRANSNO        INTEGER DEFAULT 1,
  CTR_RCPTNO         INTEGER DEFAULT 1,
  CTR_ZCTRNO         INTEGER DEFAULT 0,
  CTR_PREFIX_RCPTNO  VARCHAR(10) DEFAULT '',
  CTR_AUDITLST       BLOB SUB_TYPE TEXT,
  PRIMARY KEY (CTR_STORE, CTR_CODE));

/* Items of a receipt being keyed in; receipt number 0 marks unfinished work. */
CREATE TABLE POS_SUBDTL (
  SD_STORE           VARCHAR(6) NOT NULL,
  SD_CTRNO           VARCHAR(6) NOT NULL,
  SD_RCPTNO          INTEGER DEFAULT 0 NOT NULL,
  SD_SEQ             INTEGER NOT NULL,
  SD_PLU             D_CODE,
  SD_QTY             D_QTY,
  SD_AMOUNT          D_AMOUNT,
  PRIMARY KEY (SD_STORE, SD_CTRNO, SD_RCPTNO, SD_SEQ));

/* Promotion work rows of the transaction under way. */
CREATE TABLE PRCS_PROMOTION (
  PP_STORE           VARCHAR(6) NOT NULL,
  PP_CTRNO           VARCHAR(6) NOT NULL,
  PP_TRANSNO         INTEGER NOT NULL,
  PP_PROMTYPE        VARCHAR(10) DEFAULT '' NOT NULL,
  PP_PROMCODE        D_CODE DEFAULT '' NOT NULL,
  PP_SEQ             INTEGER DEFAULT 0 NOT NULL,
  PP_AMOUNT          D_AMOUNT,
  PRIMARY KEY (PP_STORE, PP_CTRNO, PP_TRANSNO, PP_PROMTYPE, PP_PROMCODE, PP_SEQ));

/* The procedures answer with a row count: the client layer expects an
   answer row from "execute procedure". */
/* Registers the running terminal: its counter row exists and carries the
   terminal's description. */
SET TERM ^ ;
CREATE PROCEDURE PRCSETTERMINAL (
  ISTORE VARCHAR(6), ITERMINAL VARCHAR(6), ITERMINALDESC VARCHAR(60), ITERMINALCLASS VARCHAR(20))
RETURNS (OROWS INTEGER)
AS
BEGIN
  UPDATE POS_COUNTER SET CTR_DESC = :ITERMINALDESC
   WHERE CTR_STORE = :ISTORE AND CTR_CODE = :ITERMINAL;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO POS_COUNTER (CTR_STORE, CTR_CODE, CTR_DESC) VALUES (:ISTORE, :ITERMINAL, :ITERMINALDESC);
  OROWS = 1;
END^

/* Drops the promotion work of one transaction; an empty type or code
   matches every type or code. */
CREATE PROCEDURE PRC_CLEAR_PROMOTION (
  ISTORE VARCHAR(6), ICTRNO VARCHAR(6), ITRANSNO INTEGER, IPROMTYPE VARCHAR(10), IPROMCODE VARCHAR(20))
RETURNS (OROWS INTEGER)
AS
BEGIN
  DELETE FROM PRCS_PROMOTION
   WHERE PP_STORE = :ISTORE AND PP_CTRNO = :ICTRNO AND PP_TRANSNO = :ITRANSNO
     AND (COALESCE(:IPROMTYPE, '') = '' OR PP_PROMTYPE = :IPROMTYPE)
     AND (COALESCE(:IPROMCODE, '') = '' OR PP_PROMCODE = :IPROMCODE);
  OROWS = ROW_COUNT;
END^
SET TERM ; ^

/* The till's copy of the office payment types, rebuilt at start; M_ODESC
   holds the office sequence number, "|" and the office M_ODESC. */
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
  M_ODESC            VARCHAR(120),
  M_REMNOTE1         D_DESC,
  M_REMNOTE2         D_DESC,
  M_REMNOTE3         D_DESC,
  M_ACTIVE           VARCHAR(1) DEFAULT 'T',
  PRIMARY KEY (M_CODE));
