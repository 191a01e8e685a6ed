/* Front POS database: the counter's own sales, numbering and local masters. */

CREATE TABLE TMP_VERSION (M_VERSION D_SMALLINT);
INSERT INTO TMP_VERSION (M_VERSION) VALUES (8);
