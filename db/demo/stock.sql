/* Demo stock data: none yet beyond the tables. */
