#pragma once
// A touch key's colours and font as Qt draws them: the key map's colour
// texts (names, "$00BBGGRR", decimal) as QColor, its system colour names as
// the application palette's colours, and its font names as a QFont that
// falls back to a like family where the named one is not installed.
#include "shell/TouchKeyMapFile.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

inline QPalette::ColorRole TouchKeyPaletteRole(keymap::TSystemColour colour) {
    using C = keymap::TSystemColour;
    switch (colour) {
    case C::ButtonFace: return QPalette::Button;
    case C::ButtonText: return QPalette::ButtonText;
    case C::ButtonShadow: return QPalette::Dark;
    case C::ButtonHighlight: return QPalette::Light;
    case C::DarkShadow: return QPalette::Shadow;
    case C::Light: return QPalette::Midlight;
    case C::Window: return QPalette::Base;
    case C::WindowText: return QPalette::Text;
    case C::Background: return QPalette::Window;
    case C::Highlight: return QPalette::Highlight;
    case C::HighlightText: return QPalette::HighlightedText;
    case C::GrayText: return QPalette::PlaceholderText;
    case C::InfoBack: return QPalette::ToolTipBase;
    case C::InfoText: return QPalette::ToolTipText;
    case C::Link: return QPalette::Link;
    case C::Mid: return QPalette::Mid;
    case C::None: break;
    }
    return QPalette::Button;
}

// The colour a text stands for; `fallback` when it is empty or no colour.
inline QColor TouchKeyColour(const QString &text, const QColor &fallback) {
    const keymap::TSystemColour system = keymap::SystemColourOf(text);
    if (system != keymap::TSystemColour::None) return QGuiApplication::palette().color(TouchKeyPaletteRole(system));
    const std::optional<unsigned> rgb = keymap::ColourRgb(text);
    return rgb ? QColor::fromRgb(QRgb(*rgb)) : fallback;
}

// How the key map writes a colour chosen on screen.
inline QString TouchKeyColourText(const QColor &colour) { return keymap::ColourText(colour.rgb() & 0xFFFFFF); }

inline QFont TouchKeyFont(const QString &name, int pointSize, bool bold) {
    QFont font(name.trimmed().isEmpty() ? keymap::kDefaultFontName : name.trimmed());
    // The delivered maps name desktop fonts a till may lack: a sans-serif
    // face stands in for them.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(qBound(6, pointSize, 72));
    font.setBold(bold);
    return font;
}
