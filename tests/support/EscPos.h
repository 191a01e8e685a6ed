#pragma once
// A small reader of what a receipt printer is sent, so tests compare the
// commands and the text a printer would act on, not raw bytes. Each item is
// one readable token:
//   "INIT"            ESC @
//   "MODE n"          ESC ! n (print mode; 48 is double height and width)
//   "FEED n"          ESC d n
//   "KICK m t1 t2"    ESC p m t1 t2 (drawer kick)
//   "CUT m" / "CUT m n"  GS V m (with n for m 65 and 66)
//   "SPACING n"       ESC 3 n
//   "IMAGE m w"       ESC * m wL wH and its w columns of data
//   "TEXT abc"        a run of printable characters (Latin-1)
//   "NL"              a line end: LF, or CR LF
//   "CR"              a CR not followed by LF
//   "UNKNOWN ..."     any other byte or command, and a command cut short
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace escpos {

inline QString Hex(quint8 b) { return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0')); }

inline QStringList Decode(const QByteArray &bytes) {
    QStringList items;
    QString text;
    const qsizetype size = bytes.size();
    auto at = [&](qsizetype i) { return static_cast<quint8>(bytes.at(i)); };
    auto flush = [&] {
        if (text.isEmpty()) return;
        items << QStringLiteral("TEXT ") + text;
        text.clear();
    };
    // The count of argument bytes is there, or the command is reported as cut short.
    auto has = [&](qsizetype i, qsizetype count, const QString &name) {
        if (i + count < size) return true;
        items << QStringLiteral("UNKNOWN %1 cut short").arg(name);
        return false;
    };
    qsizetype i = 0;
    while (i < size) {
        const quint8 b = at(i);
        if (b == 0x0A) {
            flush();
            items << QStringLiteral("NL");
            ++i;
        } else if (b == 0x0D) {
            flush();
            if (i + 1 < size && at(i + 1) == 0x0A) {
                items << QStringLiteral("NL");
                i += 2;
            } else {
                items << QStringLiteral("CR");
                ++i;
            }
        } else if (b == 0x1B) {
            flush();
            if (!has(i, 1, QStringLiteral("ESC"))) break;
            const quint8 c = at(i + 1);
            if (c == '@') {
                items << QStringLiteral("INIT");
                i += 2;
            } else if (c == '!' || c == 'd' || c == '3') {
                if (!has(i + 1, 1, QStringLiteral("ESC %1").arg(QChar::fromLatin1(char(c))))) break;
                const char *name = c == '!' ? "MODE" : c == 'd' ? "FEED" : "SPACING";
                items << QStringLiteral("%1 %2").arg(QString::fromLatin1(name)).arg(at(i + 2));
                i += 3;
            } else if (c == 'p') {
                if (!has(i + 1, 3, QStringLiteral("ESC p"))) break;
                items << QStringLiteral("KICK %1 %2 %3").arg(at(i + 2)).arg(at(i + 3)).arg(at(i + 4));
                i += 5;
            } else if (c == '*') {
                if (!has(i + 1, 3, QStringLiteral("ESC *"))) break;
                const int width = at(i + 3) | (at(i + 4) << 8);
                const int perColumn = at(i + 2) >= 32 ? 3 : 1;
                if (i + 5 + qsizetype(width) * perColumn > size) {
                    items << QStringLiteral("UNKNOWN ESC * cut short");
                    break;
                }
                items << QStringLiteral("IMAGE %1 %2").arg(at(i + 2)).arg(width);
                i += 5 + qsizetype(width) * perColumn;
            } else {
                items << QStringLiteral("UNKNOWN ESC ") + Hex(c);
                i += 2;
            }
        } else if (b == 0x1D) {
            flush();
            if (!has(i, 1, QStringLiteral("GS"))) break;
            const quint8 c = at(i + 1);
            if (c == 'V') {
                if (!has(i + 1, 1, QStringLiteral("GS V"))) break;
                const quint8 m = at(i + 2);
                if (m == 65 || m == 66) {
                    if (!has(i + 2, 1, QStringLiteral("GS V"))) break;
                    items << QStringLiteral("CUT %1 %2").arg(m).arg(at(i + 3));
                    i += 4;
                } else {
                    items << QStringLiteral("CUT %1").arg(m);
                    i += 3;
                }
            } else {
                items << QStringLiteral("UNKNOWN GS ") + Hex(c);
                i += 2;
            }
        } else if (b < 0x20 || b == 0x7F) {
            flush();
            items << QStringLiteral("UNKNOWN ") + Hex(b);
            ++i;
        } else {
            text += QChar::fromLatin1(char(b));
            ++i;
        }
    }
    flush();
    return items;
}

// The items that are no command this reader knows.
inline QStringList Unknown(const QStringList &items) {
    return items.filter(QRegularExpression(QStringLiteral("^UNKNOWN")));
}

// A printed line: its text (when any) and its end.
inline QStringList Line(const QString &text) {
    return text.isEmpty() ? QStringList{QStringLiteral("NL")}
                          : QStringList{QStringLiteral("TEXT ") + text, QStringLiteral("NL")};
}

// What the paper reads, line by line: the text printed between line ends,
// whatever the print mode.
inline QStringList PaperRead(const QStringList &items) {
    QStringList lines;
    QString line;
    for (const QString &item : items) {
        if (item.startsWith(QLatin1String("TEXT ")))
            line += item.mid(5);
        else if (item == QLatin1String("NL")) {
            lines << line;
            line.clear();
        }
    }
    return lines;
}

} // namespace escpos
