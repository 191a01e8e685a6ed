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
