#include "devices/MediaScreen.h"

#include "shell/u_SysUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace devices {

namespace {
constexpr int kPixelsPerCharacter = 8;
}

namespace {
IMediaScreenView *g_view = nullptr;
IMediaScreenView *g_noScreenView = nullptr;
} // namespace

void InstallNoMediaScreenView(IMediaScreenView &view) { g_noScreenView = &view; }

IMediaScreenView &MediaScreen() {
    if (g_view) return *g_view;
    if (!g_noScreenView)
        throw std::logic_error("the second screen is used before the program installed the view without one");
    return *g_noScreenView;
}

void ShowMediaScreenView(IMediaScreenView &view) { g_view = &view; }

void RemoveMediaScreenView(IMediaScreenView &view) {
    // A new screen may register before the old one goes; the comparison keeps the old one's late
    // removal from unhooking its successor.
    if (g_view == &view) g_view = nullptr;
}

void ShowMediaDisplayText(const QString &text) {
    const qsizetype at = text.indexOf(QLatin1String("\r\n"));
    if (at < 0)
        MediaScreen().ShowDisplayText(QString(), text);
    else
        MediaScreen().ShowDisplayText(text.left(at), text.mid(at + 2));
}

void ShowMediaPhoto(const QString &fileName) {
    const QString name = fileName.trimmed();
    MediaScreen().ShowPhoto(!name.isEmpty() && QFileInfo(name).isFile() ? name : QString());
}

QList<TMediaGridColumn> ReadMediaGridColumns(const QString &path) {
    QList<TMediaGridColumn> columns;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return columns;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = QString::fromLatin1(f.readAll()).split(lineBreak);
    // Text that ends in a line break splits into one empty piece too many, which would be logged
    // as a line without a width.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        // value(1) is empty when the line has no tab, so the conversion fails instead of an index
        // running out. A width of "12" gives 96 pixels.
        const int chars = fields.value(1).trimmed().toInt(&ok);
        if (!ok) {
            // A column the file cannot size is left out rather than keeping
            // the sales screen from opening.
            qWarning("%s: column line without a whole-number width left out: %s", qPrintable(path), qPrintable(line));
            continue;
        }
        columns.append({fields.value(0), chars * kPixelsPerCharacter, fields.value(2)});
    }
    return columns;
}

void LoadMediaGridColumns() {
    MediaScreen().SetGridColumns(ReadMediaGridColumns(AppFile(QStringLiteral("Media/CDField.txt"))));
}

void ShowMediaGrid(bool visible) { MediaScreen().ShowGrid(visible); }

} // namespace devices
