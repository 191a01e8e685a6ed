/* Office sys database. */

CREATE TABLE MAS_STORE (
  M_CODE             VARCHAR(6) NOT NULL,
  M_DESC             D_DESC,
  M_DEFAULT          D_FLAG,
  M_DEFAULTPRICE     VARCHAR(10),
  M_ADDR1            VARCHAR(60),
  M_ADDR2            VARCHAR(60),
  M_ADDR3            VARCHAR(60),
  M_REGION           D_CODE,
  M_TYPE             VARCHAR(10),
  M_STATECODE        VARCHAR(10),
  M_SHORTDESC        VARCHAR(20),
  M_ODESC            D_DESC,
  M_POSTCODE         VARCHAR(10),
  M_TEL              VARCHAR(20),
  M_FAX              VARCHAR(20),
  M_PTC              VARCHAR(40),
  PRIMARY KEY (M_CODE));

/* User groups; m_Discount is the highest discount (percent) the group may give. */
CREATE TABLE MAS_USERGROUP (
  M_CODE             D_CODE NOT NULL,
  M_DESC             D_DESC,
  M_DISCOUNT         D_AMOUNT,
  PRIMARY KEY (M_CODE));

/* Function codes each user group holds. */
CREATE TABLE MAS_USERGROUPACCESS (
  M_CODE             VARCHAR(6) NOT NULL,
  M_ACCESS           VARCHAR(6) NOT NULL,
  PRIMARY KEY (M_CODE, M_ACCESS));
