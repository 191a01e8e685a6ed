#include "devices/forms/PrintWindowHooks.h"

#include "devices/MediaScreen.h"
#include "devices/PoleDisplay.h"
#include "devices/forms/dlg_Printg.h"

#include <QImage>

void TTextPrinterWindows::ShowProgress() { ShowPrintWindow(); }

void TTextPrinterWindows::FreeProgress() { FreePrintWindow(); }

bool TTextPrinterWindows::LoadLogoPicture(const QString &file, devices::TLogoPicture &picture) {
    const QImage image(file);
    if (image.isNull()) return false;
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.clear();
    picture.pixels.reserve(qsizetype(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) picture.pixels << (image.pixel(x, y) & 0xFFFFFFu);
    return true;
}

void InstallDeviceWindows(TTextPrinterWindows &printer) {
    devices::InstallTextPrinterWindows(printer);
    // The program has no table layer for the price checker: its
    // advertisement table is left as it is.
    static devices::TNullCheckerTable checker;
    devices::InstallCheckerTable(checker);
    // The second screen puts itself in while it is shown.
    static devices::TNullMediaScreenView noSecondScreen;
    devices::InstallNoMediaScreenView(noSecondScreen);
}
