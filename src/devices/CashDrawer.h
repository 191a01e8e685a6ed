#pragma once
// The logged-in cashier's cash drawer: its settings in Kelv.ini
// ([HARDWARE SETTING] USE_DRAWERn, PORT_DRAWERn, KICK_DRAWERn_CODE,
// COMPULSORY_DRAWERn, "DRAWERn TYPE" and the type's row of [DRAWER SETTING]),
// read afresh at every kick, and the kick itself.
//
// The cashier's drawer is the user's drawer code (SysUtil->UserDrawer): "N"
// for none, "1" to "4" for a drawer; any other code is a drawer not in use.
// Nothing opens while [HARDWARE SETTING] "KickDrawer" (KickDrawer) is off.
//
// A kick never stops the sale: a port that cannot be written is reported
// ("Port access error") once while it keeps failing, and the next kicks try
// it again without a further message.
//
// Called from the screens' thread only.
#include <QByteArray>
#include <QString>

namespace devices {

struct TDrawerSettings {
    bool inUse = false;
    QString port;     // "COM2", "LPT1", a path, "PRN DRIVER" or "FEC-VOUGE (RJ11)"
    QString kickCode; // "#$1B#$70#$30#$19#$FA" or up to ten decimal bytes "27,112,0,25,250"
    bool compulsory = false;
    QString typeCode; // the second field of the drawer type's setting, "0" when it has none
};

// False, leaving settings untouched and reading nothing, when drawers are off
// or the cashier has no drawer ("N"). Otherwise the cashier's drawer's
// settings (inUse false for a code that is not 1 to 4) and true. The type is
// looked up only for a compulsory drawer; nothing acts on it or on the
// compulsory flag.
bool GetUserDrawerSettings(TDrawerSettings &settings);

// The bytes of a kick code. With "#$" in it: the "#$hh" notation, nothing at
// all when it is not well formed. Else up to ten comma-separated decimal
// values: the first five always give a byte each (0 for a missing or
// non-numeric field), the sixth to tenth only when not blank; each value
// gives its low eight bits.
QByteArray DecodeKickCode(const QString &code);

// Opens the cashier's drawer when its settings apply and it is in use: the
// printer's initialise code ESC "@" and then the kick code, both to the
// drawer's port. "PRN DRIVER" sends them through the receipt printer (the
// kick code followed by CR LF); "FEC-VOUGE (RJ11)" is a drawer the printer
// opens by itself, so nothing is sent.
void KickCashDrawer();
// The same kick at the end of a sale and at the other cash functions that
// open the drawer.
void KickCashDrawerAtSale();

// Forgets which drawer ports were reported as failing, so that a failure is
// reported again. The device module calls it when it is made.
void ForgetDrawerPortFailures();

} // namespace devices
