#include "devices/forms/PrintWindowHooks.h"

#include "devices/TextPrinter.h"
#include "devices/forms/dlg_Printg.h"

#include <QImage>

#include <stdexcept>

void InstallTextPrinterHooks(std::function<void(const QStringList &lines)> printReceiptOnPage) {
    if (!printReceiptOnPage) throw std::logic_error("InstallTextPrinterHooks needs the page print of a receipt");
    devices::TTextPrinterHooks &hooks = devices::TextPrinterHooks();
    hooks.ShowProgress = [] { ShowPrintWindow(); };
    hooks.FreeProgress = [] { FreePrintWindow(); };
    hooks.PrintReceiptOnPage = std::move(printReceiptOnPage);
    hooks.LoadLogoPicture = [](const QString &file, devices::TLogoPicture &picture) {
        const QImage image(file);
        if (image.isNull()) return false;
        picture.width = image.width();
        picture.height = image.height();
        picture.pixels.clear();
        picture.pixels.reserve(qsizetype(image.width()) * image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) picture.pixels << (image.pixel(x, y) & 0xFFFFFFu);
        return true;
    };
}
