#include "closing/ClosingText.h"

#include "shell/KwbLib.h"

namespace closing {

QString Title(const QString &title) { return PadCenter(title, kReportWidth, QStringLiteral(".")); }

QString Rule(QChar c) { return QString(kReportWidth, c); }

namespace {

// The figures, each whole, and the room they take from the label.
QString Figures(std::initializer_list<TFigure> figures, int &overflow) {
    overflow = 0;
    QString tail;
    for (const TFigure &f : figures) {
        overflow += qMax(0, int(f.text.size()) - f.width);
        tail += PadLeft(f.text, qMax(f.width, int(f.text.size())));
    }
    return tail;
}

} // namespace

QString Row(const QString &label, int labelWidth, std::initializer_list<TFigure> figures) {
    int overflow = 0;
    const QString tail = Figures(figures, overflow);
    return PadRight(label, qMax(0, labelWidth - overflow)) + tail;
}

QString RightRow(const QString &label, int labelWidth, std::initializer_list<TFigure> figures) {
    int overflow = 0;
    const QString tail = Figures(figures, overflow);
    return PadLeft(label, qMax(0, labelWidth - overflow)) + tail;
}

} // namespace closing
