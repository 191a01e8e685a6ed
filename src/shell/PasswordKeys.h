#pragma once
// Keys of the password scrambler for each kind of stored password. They must
// stay the same for every password of one kind once any has been stored.
#include <QtGlobal>

// Database passwords in VEVU.ini and Register.ini.
constexpr quint16 kDbPasswordKey = 2701;
// Cashier and supervisor passwords of the user table (M_PASSWORD).
constexpr quint16 kUserPasswordKey = 3517;
