#pragma once
// The colour-and-size picker: a grid of a set's variants, column headings
// across the top and row headings down the left, from which the cashier
// picks the one to sell. The item lookup then takes the variant with the
// picked row and column.
#include "screen/ColourSizeMatrix.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class TdlgColour : public QDialog {
    Q_OBJECT
public:
    explicit TdlgColour(QWidget *parent = nullptr);

    // Reads the headings of the item's set, shows the grid modally and
    // returns Accepted from "OK", Rejected from "Close". The code as entered
    // is not needed to pick.
    int PickColourSize(const QString &code, const QString &pluCode, const QString &csCode);
    // Shows these headings (what PickColourSize reads from the database).
    void SetMatrix(const screen::TColourSizeMatrix &matrix);
    const screen::TColourSizeMatrix &Matrix() const { return m_matrix; }

    // The picked cell, both from 1; row 1, column 1 until a cell is chosen.
    int PickedColumn() const { return m_column; }
    int PickedRow() const { return m_row; }

    QLabel *lblHeading = nullptr;
    QTableWidget *grdColour = nullptr;
    QPushButton *btnOK = nullptr, *btnClose = nullptr;

private:
    screen::TColourSizeMatrix m_matrix;
    int m_column = 1, m_row = 1;
};
