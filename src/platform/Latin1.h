#pragma once
// A literal as text, byte for byte: what the sources write as S("...") for
// captions, SQL, file lines and printer codes alike (bytes above 127 stay
// the same characters when the text goes back to the device as Latin-1).
#include <QString>

inline QString S(const char *text) { return QString::fromLatin1(text); }
