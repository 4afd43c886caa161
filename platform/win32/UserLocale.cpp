#include "platform/win32/UserLocale.h"

#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace {

// The environment's names of the time locale, in the order they count.
std::string LocaleNames()
{
    std::string names;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        names += value ? value : "";
        names += '\n';
    }
    return names;
}

// The locale made for the names the environment held last; made again
// when they change, so that a long listing does not make one per text.
struct CachedTimeLocale {
    ~CachedTimeLocale()
    {
        if (locale)
            freelocale(locale);
    }
    std::string names;
    locale_t locale = static_cast<locale_t>(0);
};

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
    thread_local CachedTimeLocale cached;
    std::string names = LocaleNames();
    if (!cached.locale || names != cached.names) {
        if (cached.locale)
            freelocale(cached.locale);
        cached.locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        if (!cached.locale)
            cached.locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
        cached.names = std::move(names);
    }
    m_locale = cached.locale;
}

std::string FormatUserDate(const tm& local) { return Format(local, D_FMT); }

std::string FormatUserTime(const tm& local) { return Format(local, T_FMT); }

uint32_t UserLocaleId()
{
    // Language and region of the names in use, then the language alone
    // with its main region.
    static const struct {
        const char* name;
        uint32_t id;
    } kIds[] = {
        {"it_CH", 0x0810}, {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"en_GB", 0x0809},
        {"fr_BE", 0x080C}, {"fr_CH", 0x100C}, {"nl_BE", 0x0813}, {"pt_BR", 0x0416},
        {"it", 0x0410},    {"de", 0x0407},    {"en", 0x0409},    {"fr", 0x040C},
        {"es", 0x0C0A},    {"nl", 0x0413},    {"pt", 0x0816},    {"pl", 0x0415},
    };
    const char* all = std::getenv("LC_ALL");
    const char* name = all && *all ? all : std::getenv("LANG");
    if (!name)
        return 0x0409;
    for (const auto& known : kIds) {
        const size_t length = std::strlen(known.name);
        if (std::strncmp(name, known.name, length) == 0 && std::strchr("_.@", name[length]))
            return known.id;
    }
    return 0x0409;
}
