#pragma once
// The settings files' disk, failing the write of the n-th temporary or the
// n-th rename when asked (counted from 0), otherwise the real disk.
#include "setup/SettingsFileSave.h"

class FailingSettingsDisk : public ISettingsFileSystem {
public:
    int failWriteOf = -1, failReplaceOf = -1;
    int writes = 0, replaces = 0;
    TDiskSettingsFiles disk;

    bool WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary) override {
        if (writes++ == failWriteOf) return false;
        return disk.WriteTemporary(fileName, text, temporary);
    }
    bool Replace(const QString &temporary, const QString &fileName) override {
        if (replaces++ == failReplaceOf) return false;
        return disk.Replace(temporary, fileName);
    }
    void Remove(const QString &temporary) override { disk.Remove(temporary); }
};
