// The POS setup form's buttons that try the devices, start the outside
// programs, send the test e-mail and open the key map editor, each with the
// values on the form at the moment of the click.
#include "closing/forms/dlg_SendEmail.h"
#include "devices/TillContext.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "setup/SetupDeviceTests.h"
#include "setup/forms/dlg_POSSetup.h"
#include "setup/forms/dlg_POSSetup_Parts.h"
#include "setup/forms/dlg_TSKeyMap.h"
#include "shell/u_SysUtil.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QStatusBar>

namespace {

// Sections the button handlers below read through value and ticked.
const QString kActHardware = QStringLiteral("HARDWARE SETTING");
const QString kActFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kActMail = QStringLiteral("SEND_MAIL");

} // namespace

// Picks the buttons by comparing the page's caption exactly, so a renamed page loses its row until
// the text here is changed too. The row comes back without a parent and the caller has to place it
// in a layout. A page without buttons gives null.
QWidget *Tfm_Rcpt::BuildPageButtons(const QString &page) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    // Makes one button of the row. The handler is copied into the connection, because the click
    // comes long after this method has returned.
    auto button = [&](const QString &caption, const QString &name, auto handler) {
        auto *b = new QPushButton(caption, row);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so without this Enter in a field could set
        // off a device test.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] {
            // Brings edits not yet saved into the model first, since the handlers read the model
            // and not the controls.
            ControlsToModel();
            ui::RunReportingFailures([&] { handler(); });
        });
        line->addWidget(b);
        return b;
    };
    // Both readers capture only the form and are copied into the handlers, so they see the model
    // as it is at the click, not as it was when the page was built.
    auto value = [this](const QString &section, const char *key) {
        return m_model.Value(section, QString::fromLatin1(key));
    };
    auto ticked = [this](const QString &section, const char *key) {
        return m_model.Ticked(section, QString::fromLatin1(key));
    };

    if (page == QLatin1String("Receipt Setup")) {
        button(QStringLiteral("Printer Test"), QStringLiteral("bbtnPrinter"), [this, value, ticked] {
            setup::TPrinterTestValues v;
            v.PrintReceipt = ticked(kActHardware, "DirectToPrinter");
            // Splits at the line break the model keeps for memos: "A\r\nB" gives two header lines,
            // and an empty header gives one empty line.
            v.HeaderLines = value(QStringLiteral("RECEIPT SETTING"), "HEADER").split(QStringLiteral("\r\n"));
            setup::PrinterTest(m_till, v);
        });
    } else if (page == QLatin1String("Drawer Setup")) {
        // The number is captured by value, so each button keeps its own. For n = 2 the button is
        // "bbtnDrawer2" and its code comes from KICK_DRAWER2_CODE, while the port is the same for
        // all four.
        for (int n = 1; n <= 4; ++n)
            button(QStringLiteral("Kick Drawer %1").arg(n), QStringLiteral("bbtnDrawer%1").arg(n), [this, n] {
                setup::TDrawerTestValues v;
                v.KickCode = m_model.Value(kActHardware, QStringLiteral("KICK_DRAWER%1_CODE").arg(n));
                v.PrinterPort = m_model.Value(kActHardware, QStringLiteral("Printer Port"));
                setup::KickDrawerTest(v);
            });
    } else if (page == QLatin1String("Customer Display")) {
        button(QStringLiteral("Test Display"), QStringLiteral("SpeedButton1"), [this, value, ticked] {
            setup::TDisplayTestValues v;
            v.CustomerDisplay = ticked(kActHardware, "Enable Customer Display");
            v.DisplayPort = value(kActHardware, "Display Port");
            v.TovDisplay = ticked(kActHardware, "Enable TOV");
            v.TovPort = value(kActHardware, "TOV Port");
            v.SendInitial = ticked(kActHardware, "INITIAL DISPLAY");
            v.InitialCodes = value(kActFrontPos, "DISPLAY INITIAL STRING");
            // Text that is not a whole number becomes 0 here.
            v.DisplayLength = value(kActFrontPos, "DISPLAY LENGTH").toInt();
            setup::TestDisplay(m_till, v);
        });
    } else if (page == QLatin1String("POS Screen")) {
        button(QStringLiteral("Key Mapping"), QStringLiteral("btnKeyMap"),
               [this] { ExecKeyMapEditor(m_setup.Files().Home, this); });
    } else if (page == QLatin1String("EDC Terminal")) {
        button(QStringLiteral("Configure"), QStringLiteral("dxButtonEDC"), [] { setup::StartEdcSetup(); });
    } else if (page == QLatin1String("Epay")) {
        button(QStringLiteral("Epay System"), QStringLiteral("dxButton12"), [this] { setup::RunEpaySystem(m_till); });
    } else if (page == QLatin1String("Gavo Live Settings")) {
        // The tick and the date are no settings: they have no binding, are not saved with the
        // model, and the handler reads them straight from the widgets. The row owns them together
        // with the button, so the captured pointers last as long as the button can be clicked.
        auto *periodic = new QCheckBox(QStringLiteral("Periodic Sales"), row);
        periodic->setObjectName(QStringLiteral("cbPeriodicSales"));
        // Starts at yesterday and stays disabled until Periodic Sales is ticked.
        auto *date = new QDateEdit(Clock::Today().addDays(-1), row);
        date->setObjectName(QStringLiteral("dtLiveData"));
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setEnabled(false);
        connect(periodic, &QCheckBox::toggled, date, &QWidget::setEnabled);
        line->addWidget(periodic);
        line->addWidget(date);
        button(QStringLiteral("Start ->"), QStringLiteral("btnGenerateData"), [this, value, periodic, date] {
            setup::TLiveDataValues v;
            v.PeriodicSales = periodic->isChecked();
            v.DataFile = value(kActMail, "ENABLE_GAVO_LIVE_DATA_FILENAME");
            // The date is passed even while its field is disabled; PeriodicSales tells whether the
            // box was ticked.
            v.Date = date->date();
            setup::GenerateLiveData(m_till, v);
        });
    } else if (page == QLatin1String("E-mail Settings")) {
        button(QStringLiteral("Test E-mail Settings"), QStringLiteral("dxButton9"), [this, value, ticked] {
            setup::TTestMailValues v;
            v.Name = value(kActMail, "NAME");
            v.Email = value(kActMail, "EMAIL");
            v.Smtp = value(kActMail, "SMTP");
            v.UserName = value(kActMail, "USER_NAME");
            v.Password = value(kActMail, "PASSWORD");
            v.RequireAuthentication = ticked(kActMail, "REQUIRE_PASSWORD_AUTHENTICATION");
            v.SendEodMail = ticked(kActMail, "SEND_EMAIL_EOD");
            v.SendByServerDataFiles = ticked(kActMail, "SEND_EMAIL_EOD_SERVER");
            v.EnableLiveData = ticked(kActMail, "ENABLE_GAVO_LIVE");
            v.LiveDataFile = value(kActMail, "ENABLE_GAVO_LIVE_DATA_FILENAME");
            v.SendTo = value(kActMail, "SEND_TO");
            v.SendCc = value(kActMail, "SEND_CC");
            v.SendBcc = value(kActMail, "SEND_BCC");
            v.SmtpPort = value(kActMail, "SMTP_PORT");
            v.TimeOut = value(kActMail, "TIME_OUT");
            v.MailOutFolder = value(kActMail, "DATE_FILE");
            // The file object and the window both end with this handler, so SendTestEmail must be
            // finished with them when it returns.
            TIniFile kelv(m_setup.Files().Kelv);
            TMailOutWindow window;
            setup::SendTestEmail(kelv, m_till.Settings.Paths.AppPath, v, window);
        });
    } else {
        // Nothing owns the row yet, so it is deleted here; its layout goes with it.
        delete row;
        return nullptr;
    }
    // Takes up the spare width, which keeps the buttons together at the left.
    line->addStretch();
    return row;
}
