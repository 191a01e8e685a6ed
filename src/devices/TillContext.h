#pragma once
// The till's modules and settings, handed to a subsystem that needs them
// (closing, stock, setup) instead of reached through globals. The program's
// main block builds it once the start-up has opened the databases.
//
// It sits with the devices, the lowest library that can name all it holds;
// the screens and everything above them can include it. The sale module is
// not part of it: the sales screen owns one per opening, so a subsystem that
// works on a sale is handed that screen's module on its own.

class TdmFBackEnd;
class TSysUtil;
struct TSysSettings;
class TdmDeviceMgR;

struct TTillContext {
    TdmFBackEnd &BackEnd;
    TSysUtil &System;
    TSysSettings &Settings;
    // The device module is made anew after the POS setup has used the ports,
    // so the context refers to the place that always holds the current one
    // (null while none is made).
    TdmDeviceMgR *const &DeviceMgr;
};
