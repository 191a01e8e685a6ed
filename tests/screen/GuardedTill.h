#pragma once
// A till with a sale of one line for the tests of the guarded functions and
// the tender check: demo cashier C01 on a fixed clock, the TOV log switched
// on, and readers for the logs the functions write.
#include "platform/clock/Clock.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "shell/RightsCheck.h"
#include "support/OverrideAnswers.h"
#include "support/TillHarness.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

class GuardedTill : public ::testing::Test {
protected:
    void SetUp() override {
        m_rights = SysSettings().Session.UserRights;
        m_tovOn = SysSettings().Devices.EnableTOVLog;
        m_tovName = SysSettings().Devices.TOVLogFileName;
        m_dialog = &OverrideDialog();
        m_answer = TestOverrides().Answer;
        m_costPlaces = SysSettings().Formats.CostPlaces;
        TillOptions options;
        options.clock = Now;
        till = std::make_unique<TillHarness>(options.DemoCashier());
        SysSettings().Devices.EnableTOVLog = true;
        SysSettings().Devices.TOVLogFileName = QStringLiteral("Log/TOV.txt");
        till->CreateSale();
        till->StartSale();
    }
    void TearDown() override {
        till.reset();
        SysSettings().Session.UserRights = m_rights;
        SysSettings().Devices.EnableTOVLog = m_tovOn;
        SysSettings().Devices.TOVLogFileName = m_tovName;
        TestOverrides().Answer = m_answer;
        InstallOverrideDialog(*m_dialog);
        SysSettings().Formats.CostPlaces = m_costPlaces;
        Approval = TApprovalState{};
    }

    TdmKELV &Sale() { return *till->sale; }
    TDataSet &Header() { return Sale().tblSales; }
    TDataSet &Lines() { return Sale().TblSalesDtl; }

    // One posted line and the header's totals from it.
    void OneLine(const QString &plu = QStringLiteral("P1"), double qty = 2, double price = 6.25) {
        till->AddLine(plu, qty, price);
        till->TotalFromLines();
    }

    // Every line of the logs under Log/<folder> (its store and day files).
    QStringList LogLines(const QString &folder) const {
        QStringList lines;
        QDirIterator it(SysSettings().Paths.AppPath + QStringLiteral("Log/") + folder, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
            for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                lines << line.trimmed();
        }
        return lines;
    }
    QStringList TenderLog() const { return LogLines(QStringLiteral("TENDER")); }
    QStringList AuditTrail() const { return LogLines(QStringLiteral("RCPT")); }
    QStringList TovLog() const {
        QFile f(SysSettings().Paths.AppPath + QStringLiteral("Log/TOV.txt"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
        QStringList lines;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << line.mid(10).trimmed(); // after the time "hh:mm:ss  "
        return lines;
    }
    // The messages of the log lines, without their time and user prefix.
    static QStringList Messages(const QStringList &lines) {
        QStringList out;
        for (const QString &line : lines) {
            const qsizetype at = line.indexOf(QStringLiteral("]:  "));
            out << (at < 0 ? line : line.mid(at + 4)).trimmed();
        }
        return out;
    }

    static inline const QDateTime Now{QDate(2026, 3, 10), QTime(14, 35, 20)};
    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> till;

private:
    QStringList m_rights;
    bool m_tovOn = false;
    QString m_tovName;
    IOverrideDialog *m_dialog = nullptr;
    TOverrideAnswer m_answer;
    int m_costPlaces = 0;
};
