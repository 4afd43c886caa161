#include "platform/win32/UserLocale.h"

#include <langinfo.h>

namespace {

std::string Format(const tm& local, nl_item format)
{
    const UserTimeLocale user;
    const locale_t locale = user.Get();
    const char* pattern = locale ? nl_langinfo_l(format, locale) : "";
    char text[256] = {};
    if (*pattern)
        strftime_l(text, sizeof text, pattern, &local, locale);
    return text;
}

} // namespace

UserTimeLocale::UserTimeLocale()
{
    m_locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!m_locale)
        m_locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
}

UserTimeLocale::~UserTimeLocale()
{
    if (m_locale)
        freelocale(m_locale);
}

std::string FormatUserDate(const tm& local) { return Format(local, D_FMT); }

std::string FormatUserTime(const tm& local) { return Format(local, T_FMT); }
