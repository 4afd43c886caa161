/*
 * Derives the user's country and its analog TV standard from the C library's locale data, with the
 * international dialling code as the common key. ReadLocaleCountry supplies code, name and
 * territory, and the table maps the code to a standard. The NTSC or PAL answer is kept in the
 * settings once found, and a warning compares it, or a given program's norm, with the locale. The
 * country combo and the name lookup walk a fixed list of locales and put the user's own beside it.
 */
#include "tvcapture/CountryLookup.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "core/SettingsServices.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "shell/FlexReq.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// One row of the table. No row has code 0, which stands for an unknown country elsewhere in this
// file.
struct CountryVideoStandard {
    uint16_t phoneCode;
    uint32_t standard;
};

// The analog TV standard of each nation by its international dialling
// code. Nations sharing a code (the 23 of the North American plan, the
// former Soviet nations of 7) come first with their largest member, which a
// search by code takes.
// clang-format off
namespace country_table {
// Short names for the table only. The nested namespace keeps them out of the rest of the file,
// which imports just kCountryStandards.
constexpr uint32_t NTSC = AnalogVideo_NTSC_M, PAL_B = AnalogVideo_PAL_B, PAL_D = AnalogVideo_PAL_D,
                   PAL_I = AnalogVideo_PAL_I, PAL_N = AnalogVideo_PAL_N, SECAM_B = AnalogVideo_SECAM_B,
                   SECAM_D = AnalogVideo_SECAM_D, SECAM_K = AnalogVideo_SECAM_K, SECAM_L = AnalogVideo_SECAM_L;
// Searched from front to back with the first match taken, so the order matters only between equal
// codes; 995 can stand after 998.
constexpr CountryVideoStandard kCountryStandards[] = {
    {1, NTSC},      {7, SECAM_D},   {20, PAL_B},    {27, PAL_I},    {30, PAL_B},    {31, PAL_B},
    {32, PAL_B},    {33, SECAM_L},  {34, PAL_B},    {36, PAL_D},    {39, PAL_B},    {40, PAL_D},
    {41, PAL_B},    {43, PAL_B},    {44, PAL_I},    {45, PAL_B},    {46, PAL_B},    {47, PAL_B},
    {48, PAL_D},    {49, PAL_B},    {51, NTSC},     {52, NTSC},     {53, NTSC},     {54, PAL_N},
    {55, AnalogVideo_PAL_M},        {56, NTSC},     {57, NTSC},     {58, NTSC},     {60, PAL_B},
    {61, PAL_B},    {62, PAL_B},    {63, NTSC},     {64, PAL_B},    {65, PAL_B},    {66, PAL_B},
    {81, AnalogVideo_NTSC_M_J},     {82, NTSC},     {84, PAL_D},    {86, PAL_D},    {90, PAL_B},
    {91, PAL_B},    {92, PAL_B},    {93, PAL_B},    {94, PAL_B},    {95, NTSC},     {98, SECAM_B},
    {212, SECAM_B}, {213, PAL_B},   {216, SECAM_B}, {218, SECAM_B}, {220, PAL_B},   {221, SECAM_K},
    {222, SECAM_B}, {223, SECAM_K}, {224, SECAM_K}, {225, SECAM_K}, {226, SECAM_K}, {227, SECAM_K},
    {228, SECAM_K}, {229, SECAM_K}, {230, SECAM_B}, {231, PAL_B},   {232, PAL_B},   {233, PAL_B},
    {234, PAL_B},   {235, SECAM_K}, {236, SECAM_K}, {237, PAL_B},   {238, PAL_B},   {239, PAL_B},
    {240, SECAM_B}, {241, SECAM_K}, {242, SECAM_K}, {243, SECAM_K}, {244, PAL_I},   {245, PAL_I},
    {248, PAL_B},   {249, PAL_B},   {250, SECAM_K}, {251, PAL_B},   {252, PAL_B},   {253, SECAM_K},
    {254, PAL_B},   {255, PAL_B},   {256, PAL_B},   {257, SECAM_K}, {258, PAL_B},   {260, PAL_B},
    {261, SECAM_K}, {262, SECAM_K}, {263, PAL_B},   {264, PAL_I},   {265, PAL_B},   {266, PAL_I},
    {267, PAL_I},   {268, PAL_B},   {269, SECAM_K}, {290, PAL_I},   {291, PAL_B},   {297, NTSC},
    {298, PAL_B},   {299, PAL_B},   {350, PAL_B},   {351, PAL_B},   {352, PAL_B},   {353, PAL_I},
    {354, PAL_B},   {355, PAL_B},   {356, PAL_B},   {357, PAL_B},   {358, PAL_B},   {359, SECAM_D},
    {370, SECAM_D}, {371, SECAM_D}, {372, SECAM_D}, {373, SECAM_D}, {374, SECAM_D}, {375, SECAM_D},
    {376, PAL_B},   {377, SECAM_L}, {378, PAL_B},   {380, SECAM_D}, {381, PAL_B},   {382, PAL_B},
    {385, PAL_B},   {386, PAL_B},   {387, PAL_B},   {389, PAL_B},   {420, PAL_D},   {421, PAL_D},
    {423, PAL_B},   {500, PAL_I},   {501, NTSC},    {502, NTSC},    {503, NTSC},    {504, NTSC},
    {505, NTSC},    {506, NTSC},    {507, NTSC},    {508, SECAM_K}, {509, NTSC},    {590, SECAM_K},
    {591, NTSC},    {592, NTSC},    {593, NTSC},    {594, SECAM_K}, {595, PAL_N},   {596, SECAM_K},
    {597, NTSC},    {598, PAL_N},   {599, NTSC},    {670, PAL_B},   {672, PAL_B},   {673, PAL_B},
    {674, PAL_B},   {675, PAL_B},   {676, PAL_B},   {677, PAL_B},   {678, PAL_B},   {679, PAL_B},
    {680, NTSC},    {681, SECAM_K}, {682, PAL_B},   {683, PAL_B},   {685, PAL_B},   {686, PAL_B},
    {687, SECAM_K}, {688, PAL_B},   {689, SECAM_K}, {690, PAL_B},   {691, NTSC},    {692, NTSC},
    {850, PAL_D},   {852, PAL_I},   {853, PAL_I},   {855, PAL_B},   {856, PAL_B},   {880, PAL_B},
    {886, NTSC},    {960, PAL_B},   {961, SECAM_B}, {962, PAL_B},   {963, SECAM_B}, {964, SECAM_B},
    {965, PAL_B},   {966, SECAM_B}, {967, PAL_B},   {968, PAL_B},   {970, PAL_B},   {971, PAL_B},
    {972, PAL_B},   {973, PAL_B},   {974, PAL_B},   {975, PAL_B},   {976, SECAM_D}, {977, PAL_B},
    {992, SECAM_D}, {993, SECAM_D}, {994, SECAM_D}, {996, SECAM_D}, {998, SECAM_D}, {995, SECAM_D},
};
} // namespace country_table
// clang-format on
using country_table::kCountryStandards;

// The locales whose countries the recorder settings offer: the main
// locale of each language; those not installed are left out.
constexpr const char* kCountryListLocales[] = {
    "ar_SA", "bg_BG", "ca_ES",  "zh_TW",  "cs_CZ", "da_DK", "de_DE", "el_GR",  "en_US", "es_ES",  "fi_FI",  "fr_FR",
    "he_IL", "hu_HU", "is_IS",  "it_IT",  "ja_JP", "ko_KR", "nl_NL", "nb_NO",  "pl_PL", "pt_BR",  "rm_CH",  "ro_RO",
    "ru_RU", "hr_HR", "sk_SK",  "sq_AL",  "sv_SE", "th_TH", "tr_TR", "ur_PK",  "id_ID", "uk_UA",  "be_BY",  "sl_SI",
    "et_EE", "lv_LV", "lt_LT",  "tg_TJ",  "fa_IR", "vi_VN", "hy_AM", "az_AZ",  "eu_ES", "hsb_DE", "mk_MK",  "st_ZA",
    "ts_ZA", "tn_ZA", "ve_ZA",  "xh_ZA",  "zu_ZA", "af_ZA", "ka_GE", "fo_FO",  "hi_IN", "mt_MT",  "se_NO",  "ga_IE",
    "yi_US", "ms_MY", "kk_KZ",  "ky_KG",  "sw_KE", "tk_TM", "uz_UZ", "tt_RU",  "bn_BD", "pa_IN",  "gu_IN",  "or_IN",
    "ta_IN", "te_IN", "kn_IN",  "ml_IN",  "as_IN", "mr_IN", "sa_IN", "mn_MN",  "bo_CN", "cy_GB",  "km_KH",  "lo_LA",
    "my_MM", "gl_ES", "kok_IN", "mni_IN", "sd_IN", "syr",   "si_LK", "chr_US", "iu_CA", "am_ET",  "tzm_MA", "ks_IN",
    "ne_NP", "fy_NL", "ps_AF",  "fil_PH", "dv_MV",
};

// The country of a locale ("" the user's) as its telephone and address
// categories give it.
struct LocaleCountry {
    // When false, the other fields keep their empty defaults, so a test for an empty name also
    // skips a missing locale.
    bool known = false; // the locale exists
    // 0 when the locale gives no dialling prefix.
    int32_t phoneCode = 0;
    std::string name;
    std::string territory; // two letters
};

// Loads just the telephone and address categories. An empty name makes newlocale take them from
// the environment, while a named locale must be installed or the result stays unknown.
LocaleCountry ReadLocaleCountry(const std::string& localeName)
{
    LocaleCountry country;
    locale_t locale = newlocale(LC_TELEPHONE_MASK | LC_ADDRESS_MASK, localeName.c_str(), locale_t(nullptr));
    if (!locale)
        return country;
    country.known = true;
    const char* prefix = nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, locale);
    // Reads leading digits and stops at the first other character, so "49" goes 0, 4, 49. The
    // bound is tested before each digit, which keeps the value at 99999 or less.
    for (const char* p = prefix; p && *p >= '0' && *p <= '9' && country.phoneCode < 10000; ++p)
        country.phoneCode = country.phoneCode * 10 + (*p - '0');
    // The returned strings belong to the locale object, so they are copied into the result before
    // freelocale.
    if (const char* name = nl_langinfo_l(_NL_ADDRESS_COUNTRY_NAME, locale))
        country.name = name;
    if (const char* ab2 = nl_langinfo_l(_NL_ADDRESS_COUNTRY_AB2, locale))
        country.territory = ab2;
    freelocale(locale);
    return country;
}

// Up to COUNTRY_NAME_SIZE - 1 bytes, never cutting a UTF-8 character.
void CopyCountryName(const std::string& name, char* out)
{
    // If the limit falls inside a character, name[length] is a continuation byte (10xxxxxx) and
    // the cut moves back to the character's first byte, dropping it whole. With "ö" (C3 B6) split
    // at B6, the copy ends before C3. A name that fits is not shortened. The caller's buffer must
    // hold COUNTRY_NAME_SIZE bytes.
    size_t length = std::min(name.size(), size_t(COUNTRY_NAME_SIZE - 1));
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

// The combo's entry whose item data is the code, -1 when none.
int FindCountryEntry(CComboBox* combo, int32_t code)
{
    // Compares the code stored with the entry, not its text, so the order of the entries does not
    // matter.
    for (int i = 0; i < combo->GetCount(); ++i)
        if (int32_t(combo->GetItemData(i)) == code)
            return i;
    return -1;
}

// Keeps one entry per dialling code, and the first country added gives the name. ca_ES stands
// before es_ES in the list, so if both are installed with code 34, the spelling of ca_ES is shown.
void AddCountryEntry(CComboBox* combo, const LocaleCountry& country)
{
    if (FindCountryEntry(combo, country.phoneCode) >= 0)
        return;
    const std::string text = country.name + " [" + std::to_string(country.phoneCode) + "]";
    const int index = combo->AddString(text.c_str());
    // The code goes to the index AddString returned, because a sorted combo may insert the text
    // anywhere. A negative index means nothing was added.
    if (index >= 0)
        combo->SetItemData(index, DWORD_PTR(country.phoneCode));
}

} // namespace

// Returns 0 for a code not in the table. Callers test the result against standard masks, so an
// unknown country counts as neither NTSC nor SECAM.
uint32_t GetVideoStandardForPhoneCode(int32_t phoneCode)
{
    const auto* entry = std::find_if(std::begin(kCountryStandards), std::end(kCountryStandards),
                                     [&](const CountryVideoStandard& e) { return e.phoneCode == phoneCode; });
    return entry != std::end(kCountryStandards) ? entry->standard : 0;
}

// Any output pointer may be null. The result is true only for an NTSC standard: code 49 stores PAL
// B and returns false, and an unknown country stores 0 and also returns false. A name buffer must
// hold COUNTRY_NAME_SIZE bytes.
bool GetCountryVideoStandard(uint32_t* standard, int32_t* phoneCode, char* countryName)
{
    // This system has no geographical location or locale ids: the dialling
    // code of the user's locale is the key.
    const LocaleCountry country = ReadLocaleCountry("");
    const uint32_t found = country.phoneCode ? GetVideoStandardForPhoneCode(country.phoneCode) : 0;
    if (standard)
        *standard = found;
    if (phoneCode)
        *phoneCode = country.phoneCode;
    if (countryName)
        CopyCountryName(country.name, countryName);
    return (found & ANALOG_VIDEO_NTSC_MASK) != 0;
}

// The stored choice comes before the locale, and PAL wins if both flags are set.
bool IsNTSCCountry()
{
    SettingsServices& settings = GetSettingsServices();
    const uint32_t flags = settings.GetWord(SettingWord::FactorsFlags);
    if (flags & PROGRAM_FLAG_PAL)
        return false;
    if (flags & PROGRAM_FLAG_NTSC)
        return true;
    // Reached only while neither flag is set. The answer is then stored, so a later change of
    // locale has no effect while the flag stays. An unknown country is stored as PAL.
    const bool ntsc = GetCountryVideoStandard(nullptr, nullptr, nullptr);
    // Both norm bits are cleared before one is set, and the other bits of the word are carried
    // over.
    settings.SetWord(SettingWord::FactorsFlags,
                     (flags & ~(PROGRAM_FLAG_NTSC | PROGRAM_FLAG_PAL)) | (ntsc ? PROGRAM_FLAG_NTSC : PROGRAM_FLAG_PAL));
    return ntsc;
}

// Warns when the program's norm and the locale's differ in being NTSC or not; PAL against SECAM
// passes silently. A null argument takes the norm from the settings.
void ShowTvSystemWarning(const uint8_t* programStandard)
{
    uint32_t standard = 0;
    char country[COUNTRY_NAME_SIZE] = {};
    const bool systemNtsc = GetCountryVideoStandard(&standard, nullptr, country);
    // With null and no stored norm, IsNTSCCountry answers from the same locale as the line above,
    // so the two agree and no warning appears.
    const bool programNtsc = programStandard ? *programStandard != 0 : IsNTSCCountry();
    if (systemNtsc == programNtsc)
        return;
    const std::string programNorm = LoadResString(programNtsc ? 3653 : 5541);
    // The program's norm is known only as NTSC or not, while the system's can be told apart
    // further. A standard of 0 matches neither mask and gets the last text.
    const std::string systemNorm = LoadResString((standard & ANALOG_VIDEO_NTSC_MASK)    ? 3653
                                                 : (standard & ANALOG_VIDEO_SECAM_MASK) ? 5540
                                                                                        : 3652);
    CFlexReq request(AfxGetMainWnd(), 1);
    request.SetHideMode(2, "SHOW_TV_SYSTEM_PROBLEM_WARNING");
    request.SetStyle(8192);
    // The country and both norm names are locals of this function, so the pointers passed here
    // stay valid until DoModal has returned.
    request.SetTextId(5539, country, systemNorm.c_str(), programNorm.c_str());
    request.SetButtonTextId(0, 2719);
    request.DoModal();
}

// Rebuilds the list from the installed locales and then selects an entry. A selectedCode of -1
// means no wish, and the user's own country is tried.
void FillCountryCombo(CComboBox* combo, int32_t selectedCode)
{
    combo->ResetContent();
    const LocaleCountry user = ReadLocaleCountry("");
    bool userMet = false;
    for (const char* name : kCountryListLocales) {
        // The suffix asks for the UTF-8 form, so the listed names share one encoding. The user's
        // locale above is taken as the environment gives it.
        const LocaleCountry country = ReadLocaleCountry(std::string(name) + ".UTF-8");
        if (!country.known || country.name.empty())
            continue;
        // Territory and code must both match, since several countries can share one dialling code.
        // The flag, once set, stays set for the rest of the walk.
        userMet = userMet || (country.territory == user.territory && country.phoneCode == user.phoneCode);
        AddCountryEntry(combo, country);
    }
    // Covers a user whose country none of the listed, installed locales has. Without a name or a
    // code there is nothing to show, so no entry is tried.
    if (!userMet && !user.name.empty() && user.phoneCode) {
        AddCountryEntry(combo, user);
        TracePrintf("user lcid not found -> add following %s [%d]\n", user.name.c_str(), int(user.phoneCode));
    }
    // Code 49 stands in when the user's locale gives no dialling code.
    const int32_t userCode = user.phoneCode ? user.phoneCode : 49;
    int index = selectedCode != -1 ? FindCountryEntry(combo, selectedCode) : -1;
    // A wished code that is not listed falls back too: 999 with a user code of 33 selects the
    // entry for 33. If that is missing as well, index is -1 and SetCurSel clears the selection.
    if (index < 0)
        index = FindCountryEntry(combo, userCode);
    combo->SetCurSel(index);
}

// Returns false and leaves name untouched when no country matches. The name buffer must hold
// COUNTRY_NAME_SIZE bytes.
bool GetCountryNameForCode(const void* record, char* name)
{
    uint16_t code = 0;
    // The code is the first two bytes of the record in the machine's byte order. Copying them out
    // means the record needs no particular alignment.
    std::memcpy(&code, record, sizeof code);
    const LocaleCountry user = ReadLocaleCountry("");
    // The user's own locale is asked first, so with a shared code the user's country gives the
    // name instead of the first match in the list.
    if (user.phoneCode == code && !user.name.empty()) {
        CopyCountryName(user.name, name);
        return true;
    }
    for (const char* localeName : kCountryListLocales) {
        const LocaleCountry country = ReadLocaleCountry(std::string(localeName) + ".UTF-8");
        // Locales that are not installed come back with an empty name and are passed over here.
        // For a shared code the earlier locale wins, as in the combo.
        if (country.phoneCode == code && !country.name.empty()) {
            CopyCountryName(country.name, name);
            return true;
        }
    }
    return false;
}
