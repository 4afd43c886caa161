// The formats of the user's own locale, as the system's date and time
// texts use them: the locale the environment names (LC_ALL, LC_TIME,
// LANG), read on each use, whatever locale the program itself runs in.
#pragma once

#include <cstdint>
#include <ctime>
#include <locale.h>
#include <string>

// The user's time locale; "C" when the environment names none installed.
// The locale belongs to the thread and lasts until the environment names
// another one.
class UserTimeLocale {
public:
    UserTimeLocale();
    UserTimeLocale(const UserTimeLocale&) = delete;
    UserTimeLocale& operator=(const UserTimeLocale&) = delete;
    locale_t Get() const { return m_locale; }

private:
    locale_t m_locale = static_cast<locale_t>(0);
};

// The local time in the user's short date format; empty when it has none.
std::string FormatUserDate(const tm& local);
// The local time of day in the user's time format; empty when it has none.
std::string FormatUserTime(const tm& local);

// The user's locale as a locale id (language in the low ten bits, region
// above): of the environment's LC_ALL, else LANG; 0x0409 for "C", an empty
// or an unknown name, as the system's own default.
uint32_t UserLocaleId();
