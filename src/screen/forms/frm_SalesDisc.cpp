/*
 * Lists the discounts found for the sale and shows the comment of the current one. The table
 * inside the discounts object passed in is shared: the search fills it, the model shows it in the
 * grid, and the memo reads its current record. ShowQualifyingDiscounts runs the search, reloads
 * the model and then shows the form.
 */
#include "screen/forms/frm_SalesDisc.h"

#include "platform/Latin1.h"
#include "platform/data/DataSetModel.h"
#include "screen/SalesValueDiscount.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmSalesDisc::TfrmSalesDisc(QWidget *parent, screen::TSalesValueDiscount &discounts)
    : TTouchDialog(parent, S("frmSalesDisc"), S("Sales Discount")), m_discounts(discounts) {
    lblPrompt = new QLabel(S("Please select your sales value discount"), this);
    lblPrompt->setObjectName(S("lblPrompt"));
    Body()->addWidget(lblPrompt);

    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(S("wwDBGrid1"));
    m_model = new TDataSetModel(wwDBGrid1);
    m_model->SetColumns({{S("M_CUSTOMER_GROUP"), S("CustGroup"), 10}, {S("M_SHORTDESC"), S("Short Desc"), 30}});
    m_model->SetDataSet(&m_discounts.tblSalesDisc);
    wwDBGrid1->setModel(m_model);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    Body()->addWidget(wwDBGrid1, 1);

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(S("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setMaximumHeight(120);
    Body()->addWidget(DBMemo1);

    // Grid selection and current row follow each other. The row comparison in the second handler
    // ends the round trip: selecting row 3 when the model is already at 3 sets nothing again. A
    // negative row leaves the selection alone but still refreshes the memo.
    connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0) wwDBGrid1->selectRow(row);
        ShowComment();
    });
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != m_model->CurrentRow()) m_model->SetCurrentRow(current.row());
            });

    // The discount is chosen by the code typed at the sales screen.
    pnlOK->setEnabled(false);
    pnlCancel->setEnabled(false);
}

// The model is a child of the grid and is deleted after this body has run, so it lets go here of a
// table that the form does not own.
TfrmSalesDisc::~TfrmSalesDisc() { m_model->SetDataSet(nullptr); }

void TfrmSalesDisc::ShowQualifyingDiscounts() {
    m_discounts.FindQualifyingDiscounts();
    m_model->Reload();
    ShowComment();
    show();
}

void TfrmSalesDisc::ShowComment() {
    TDataSet &d = m_discounts.tblSalesDisc;
    // A closed or empty table has no record to read, so the memo is blanked instead of keeping the
    // last comment.
    DBMemo1->setPlainText(d.Active() && !d.IsEmpty() ? d.FieldByName(S("M_COMMENT"))->AsString() : QString());
}

void TfrmSalesDisc::OkClicked() {
    m_discounts.Apply();
    accept();
}
