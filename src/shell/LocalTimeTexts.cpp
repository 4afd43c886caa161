/*
 * Builds texts from a time by asking the user's LC_TIME locale for its strftime pattern and
 * editing that pattern before formatting. FormatLocalTime runs the pattern through Expanded, then
 * DropField, then Format; the order matters because DropField finds only single fields, not
 * shorthands such as %T. Nothing is kept between calls: a UserTimeLocale is made each time, and
 * without a locale the time and day names come out empty.
 */
#include "shell/LocalTimeTexts.h"

#include "core/ResourceString.h"
#include "platform/win32/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

namespace {

// A strftime format with its shorthands spelled out, so the flags can drop
// single fields.
std::string Expanded(const std::string& format, locale_t locale)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        // The character after a percent sign is consumed with it, so "%%T" is copied as "%%" and a
        // plain T.
        const char c = format[++i];
        if (c == 'T')
            out += "%H:%M:%S";
        else if (c == 'R')
            out += "%H:%M";
        else if (c == 'r')
            out += Expanded(nl_langinfo_l(T_FMT_AMPM, locale), locale);
        else
            out += '%', out += c;
    }
    return out;
}

// Removes a field and the separator before it (or after it, at the start).
void DropField(std::string& format, const char* field)
{
    const size_t at = format.find(field);
    if (at == std::string::npos)
        return;
    // For "%I:%M:%S %p" without "%p", the start moves back over the space to the S, leaving
    // "%I:%M:%S". A leading "%p %I:%M" loses everything up to the next percent sign.
    size_t from = at, to = at + 2;
    if (at > 0) {
        while (from > 0 && format[from - 1] != 'H' && format[from - 1] != 'I' && format[from - 1] != 'M' &&
               format[from - 1] != 'S')
            --from;
    } else {
        while (to < format.size() && format[to] != '%')
            ++to;
    }
    format.erase(from, to - from);
}

std::string Format(const std::string& format, time_t time, locale_t locale)
{
    tm local{};
    localtime_r(&time, &local);
    char text[128] = {};
    strftime_l(text, sizeof text, format.c_str(), &local, locale);
    return text;
}

} // namespace

std::string FormatLocalTime(time_t time, DWORD flags)
{
    const UserTimeLocale user;
    const locale_t locale = user.Get();
    if (!locale)
        return {};
    std::string format = Expanded(nl_langinfo_l(T_FMT, locale), locale);
    if (format.empty())
        return {};
    if (flags & TIME_FORCE24HOURFORMAT) {
        for (size_t at = 0; (at = format.find("%I", at)) != std::string::npos;)
            format.replace(at, 2, "%H");
        DropField(format, "%p");
    }
    if (flags & TIME_NOTIMEMARKER)
        DropField(format, "%p");
    if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))
        DropField(format, "%S");
    if (flags & TIME_NOMINUTESORSECONDS)
        DropField(format, "%M");
    std::string text = Format(format, time, locale);
    // The marker strings decide this, not the pattern, so a locale that has markers gets no added
    // word even when its pattern shows none.
    const bool markers = *nl_langinfo_l(AM_STR, locale) || *nl_langinfo_l(PM_STR, locale);
    if (!markers && !(flags & TIME_NOTIMEMARKER))
        text += " " + LoadStringChecked(7215);
    return text;
}

std::string FormatShortDate(time_t time)
{
    tm local{};
    localtime_r(&time, &local);
    return FormatUserDate(local);
}

void AlignDaylightSaving(time_t reference, time_t* adjusted)
{
    if (!adjusted)
        return;
    tm ref{}, other{};
    localtime_r(&reference, &ref);
    localtime_r(adjusted, &other);
    // Adding 86400 seconds to 20:00 on the last summer-time evening gives 19:00 standard time; the
    // added hour restores 20:00. A negative tm_isdst (unknown) counts as standard time.
    if (ref.tm_isdst > 0 && other.tm_isdst <= 0)
        *adjusted += 3600;
    else if (ref.tm_isdst <= 0 && other.tm_isdst > 0)
        *adjusted -= 3600;
}

std::string LocaleDayName(int mondayFirst, bool abbreviated)
{
    if (mondayFirst < 0 || mondayFirst > 6)
        return {};
    const UserTimeLocale user;
    const locale_t locale = user.Get();
    if (!locale)
        return {};
    // The C library counts from Sunday.
    const int fromSunday = (mondayFirst + 1) % 7;
    return nl_langinfo_l(abbreviated ? ABDAY_1 + fromSunday : DAY_1 + fromSunday, locale);
}

std::string LocaleDayNameOf(time_t time, bool abbreviated)
{
    // tm_wday has Sunday as 0, so Sunday becomes (0 + 6) % 7 = 6 and Monday 0.
    tm local{};
    localtime_r(&time, &local);
    return LocaleDayName((local.tm_wday + 6) % 7, abbreviated);
}
