/*
 * Builds a modal menu from one static table and turns a press into a one-based number. The
 * constructor makes a label and a button per row; a button's handler stores its number in m_chosen
 * and accepts the dialog, and Choose reads that number once the modal loop has ended. MenuCaption
 * indexes the same table with the same numbers, so the row order ties buttons, results and
 * captions together.
 */
#include "setup/forms/dlg_TSPOSTools.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

struct TsPosToolsEntry {
    const char *number, *caption, *menuCaption;
};

// A tool's number is its position here, not its number text, so inserting or moving a row changes
// what Choose returns for the rows after it.
const TsPosToolsEntry kTsPosToolsEntries[] = {
    {"1.", "Delete Not Completed Closing Data", "1. Delete Not Completed Closing Data"},
    {"2.", "Change The Closing Date", "2. Change The Closing Date"},
    {"3.", "Clear Sales History", "3. Clear Sales History"},
    {"4.", "Reset Database - ALL DATA CLEAR", "4. Reset Database - ALL DATA CLEAR"},
    {"5.", "Change Counter Detail", "5. Change Counter Detail"},
    {"6.", "Sales Payment patch", "6.Sales Payment patch"},
    {"7", "Query patch", "7.Query patch"},
};

} // namespace

TdlgTSPOSTools::TdlgTSPOSTools(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgTSPOSTools"));
    setWindowTitle(QStringLiteral("POS Tools"));
    auto *grid = new QGridLayout(this);
    int item = 0;
    for (const TsPosToolsEntry &e : kTsPosToolsEntries) {
        ++item;
        auto *number = new QLabel(QString::fromLatin1(e.number), this);
        number->setObjectName(QStringLiteral("lblNo%1").arg(item));
        auto *button = new QPushButton(QString::fromLatin1(e.caption), this);
        button->setObjectName(QStringLiteral("btnTool%1").arg(item));
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press a
        // tool.
        button->setAutoDefault(false);
        button->setMinimumHeight(48);
        grid->addWidget(number, item - 1, 0);
        grid->addWidget(button, item - 1, 1);
        // item is captured by value because the loop goes on counting; a reference would not keep
        // this row's number.
        connect(button, &QPushButton::clicked, this, [this, item] {
            m_chosen = item;
            accept();
        });
    }
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    grid->addWidget(btnClose, item, 1);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

int TdlgTSPOSTools::Choose() {
    // Cleared first, so closing a reused dialog does not return the choice of its previous
    // showing.
    m_chosen = 0;
    exec();
    return m_chosen;
}

QString TdlgTSPOSTools::MenuCaption(int item) {
    // Item 7 reads index 6; 0 and 8 give an empty caption.
    if (item < 1 || item > int(std::size(kTsPosToolsEntries))) return {};
    return QString::fromLatin1(kTsPosToolsEntries[item - 1].menuCaption);
}
