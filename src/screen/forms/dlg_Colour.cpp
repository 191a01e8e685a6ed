/*
 * Shows a set's variants as a grid and remembers which cell is current, counted from 1 as the
 * matrix counts. PickColourSize reads the set, SetMatrix fills the grid from it and puts the pick
 * back to the first cell, and the grid's signal then moves the pick as the cashier does. The
 * caller reads the row and column after the dialog has closed with OK.
 */
#include "screen/forms/dlg_Colour.h"
#include "platform/forms/TouchDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 25;
}

TdlgColour::TdlgColour(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgColour"));
    const QString heading = QStringLiteral("Attributes & Size");
    setWindowTitle(heading);
    auto *root = new QVBoxLayout(this);
    lblHeading = new QLabel(heading, this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setStyleSheet(QStringLiteral("QLabel{font-weight:bold}"));
    root->addWidget(lblHeading);

    // The headings live in the table's header sections, so the body cells
    // are exactly the variants: cell (r, c) of the widget is row r + 1,
    // column c + 1 of the set.
    grdColour = new QTableWidget(this);
    grdColour->setObjectName(QStringLiteral("grdColour"));
    grdColour->setShowGrid(true);
    grdColour->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdColour->setSelectionMode(QAbstractItemView::SingleSelection);
    grdColour->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdColour->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdColour->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grdColour->horizontalHeader()->setSectionsClickable(false);
    grdColour->verticalHeader()->setSectionsClickable(false);
    root->addWidget(grdColour, 1);
    // The grid reports -1 when it loses its current cell, as when it is emptied; the last pick
    // then stands. Otherwise the widget's cell (0, 2) is stored as row 1, column 3.
    connect(grdColour, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (row < 0 || column < 0) return;
        m_row = row + 1;
        m_column = column + 1;
    });

    AddOkCloseButtons(this, root, btnOK, btnClose);

    SetMatrix({});
    resize(480, 340);
}

void TdlgColour::SetMatrix(const screen::TColourSizeMatrix &matrix) {
    m_matrix = matrix;
    const int rows = matrix.BodyRows(), columns = matrix.BodyColumns();
    // Clearing drops items and headings but keeps the old size, so both counts are set next. They
    // must come before the labels, which are applied only to columns and rows that exist.
    grdColour->clear();
    grdColour->setRowCount(rows);
    grdColour->setColumnCount(columns);
    QStringList columnHeadings, rowHeadings;
    for (int c = 1; c <= columns; ++c) columnHeadings << matrix.ColumnHeading(c);
    for (int r = 1; r <= rows; ++r) rowHeadings << matrix.RowHeading(r);
    grdColour->setHorizontalHeaderLabels(columnHeadings);
    grdColour->setVerticalHeaderLabels(rowHeadings);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            grdColour->setItem(r - 1, c - 1, new QTableWidgetItem(matrix.CellText(r, c)));
    // Set directly rather than left to the signal, because an empty set has no cell that could
    // become current; the pick is then still row 1, column 1.
    m_row = 1;
    m_column = 1;
    grdColour->setCurrentCell(0, 0);
}

int TdlgColour::PickColourSize(const QString &code, const QString &pluCode, const QString &csCode) {
    Q_UNUSED(code);
    SetMatrix(screen::TColourSizeMatrix::Read(csCode, pluCode));
    setFixedSize(size());
    grdColour->setFocus();
    return exec();
}
