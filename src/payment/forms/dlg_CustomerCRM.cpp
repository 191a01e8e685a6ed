/*
 * Builds the dialog of four CRM program buttons and CANCEL, and runs it when the choosing function
 * calls back for an answer. Captions and visibility come from the ini slots, paths from the sale's
 * settings, matched by the same index 0 to 3. A press stores its path and closes the dialog, and
 * PickCrmProgram hands that path to ChooseCrmProgramFor.
 */
#include "payment/forms/dlg_CustomerCRM.h"

#include "payment/CrmChoice.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TdlgCustomerCRM::TdlgCustomerCRM(QWidget *parent, const TdmKELV &sale) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgCustomerCRM"));
    setWindowTitle(QStringLiteral("Membership  Type"));
    auto *layout = new QVBoxLayout(this);
    Heading = new QLabel(QStringLiteral("Membership  Type"), this);
    Heading->setObjectName(QStringLiteral("lblHeading"));
    Heading->setAlignment(Qt::AlignCenter);
    QFont big = Heading->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Heading->setFont(big);
    layout->addWidget(Heading);

    // Without a path to Kelv.ini no file is read and the four slots keep their default values.
    const std::array<payment::TCrmSlot, 4> crmSlots = SysSettings().Paths.KelvIniFile
                                                          ? payment::ReadCrmSlots(*SysSettings().Paths.KelvIniFile)
                                                          : std::array<payment::TCrmSlot, 4>{};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(crmSlots[i].Name, this);
        b->setObjectName(QStringLiteral("btnCRM%1").arg(i + 1));
        b->setMinimumHeight(60);
        // Auto-default buttons answer Enter in a QDialog; with it off here and on CANCEL, Enter
        // does not pick a program by accident.
        b->setAutoDefault(false);
        b->setVisible(crmSlots[i].InUse);
        // Copied now and captured by value, so the click needs neither the loop index nor the sale
        // object.
        const QString path = sale.Settings.CrmAppsPath[i];
        connect(b, &QPushButton::clicked, this, [this, path] {
            m_chosen = path;
            accept();
        });
        layout->addWidget(b);
        btnCRM[i] = b;
    }
    layout->addStretch();
    btnCancel = new QPushButton(QStringLiteral("CANCEL"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumHeight(60);
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Leaves ChosenPath empty. Esc rejects without passing here, but then no slot was pressed
        // and the path is still empty.
        m_chosen.clear();
        reject();
    });
    layout->addWidget(btnCancel);
    resize(420, 480);
}

QString PickCrmProgram(TdmKELV &sale, QWidget *parent) {
    return payment::ChooseCrmProgramFor(sale, SysSettings().Paths.AppPath, [&sale, parent] {
        TdlgCustomerCRM dlg(parent, sale);
        // The result of exec can be ignored, because an empty path already says that nothing was
        // chosen.
        dlg.exec();
        return dlg.ChosenPath();
    });
}
