#pragma once
// A program folder with only a Kelv.ini, the system object on it, a logged-in
// cashier's drawer code and the device module, for the tests of the displays
// and the drawers. Files the devices write land in the folder; the message
// boxes are recorded.
#include "devices/dm_DeviceMgR.h"
#include "devices/PoleDisplay.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct KelvKey {
    const char *section, *key, *value;
};
using KelvSettings = std::vector<KelvKey>;

inline KelvSettings operator+(KelvSettings a, const KelvSettings &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DeviceHome : public ::testing::Test {
protected:
    void SetUp() override {
        m_appPath = SysSettings().Paths.AppPath;
        m_flags = {SysSettings().Devices.EnableCustomerDisplay, SysSettings().Devices.EnableTOV,
                   SysSettings().Devices.KickDrawer, SysSettings().Devices.DirectToPrinter};
        m_ports = {SysSettings().Devices.PrinterPort, SysSettings().Devices.DisplayPort};
    }
    void TearDown() override {
        devices_.reset();
        sys_.reset();
        devices::SetDisplayParams(devices::kDefaultPoleWidth, false, QString());
        SysSettings().Paths.AppPath = m_appPath;
        SysSettings().Devices.EnableCustomerDisplay = m_flags[0];
        SysSettings().Devices.EnableTOV = m_flags[1];
        SysSettings().Devices.KickDrawer = m_flags[2];
        SysSettings().Devices.DirectToPrinter = m_flags[3];
        SysSettings().Devices.PrinterPort = m_ports[0];
        SysSettings().Devices.DisplayPort = m_ports[1];
    }

    // Starts the system object on a Kelv.ini of these settings and gives the
    // cashier the drawer code.
    void Start(const KelvSettings &kelv, const QString &drawer = QStringLiteral("1")) {
        {
            TIniFile ini(dir.File(QStringLiteral("Kelv.ini")));
            for (const KelvKey &k : kelv)
                ini.WriteString(QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                                QString::fromLatin1(k.value));
        }
        sys_ = std::make_unique<TSysUtil>(dir.Path());
        sys_->UserDrawer = drawer;
        devices_ = std::make_unique<TdmDeviceMgR>();
    }
    // Kelv.ini changed while the till runs.
    void Set(const QString &section, const QString &key, const QString &value) {
        SysSettings().Paths.KelvIniFile->WriteString(section, key, value);
    }

    QByteArray Sent(const QString &file) const { return dir.Read(file); }
    bool Exists(const QString &file) const { return QFile::exists(dir.File(file)); }
    QStringList Texts() const { return cashier.Texts(); }

    TempDir dir;
    ui::ScriptedUi cashier;

private:
    std::unique_ptr<TSysUtil> sys_;
    std::unique_ptr<TdmDeviceMgR> devices_;
    QString m_appPath;
    std::vector<bool> m_flags;
    std::vector<QString> m_ports;
};
