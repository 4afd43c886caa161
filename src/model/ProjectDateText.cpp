#include "model/ProjectDateText.h"

#include "core/DateTime.h"
#include "core/Messages.h"

namespace {

constexpr UINT IDS_NO_DATE = 7729;
constexpr UINT IDS_DATE_PATTERN = 7770;

} // namespace

// String-table texts are copied: the table hands out one buffer that the
// next lookup (the month names of a formatted date among them) overwrites.
std::string NoProjectDateText() { return LoadResStringDefault(IDS_NO_DATE, "Senza data"); }

std::string FormatProjectDate(const ProjectDateInfo& date, int always, int patternId)
{
    if (date.text[0] && !always)
        return date.text;
    if (date.HasNoDate())
        return NoProjectDateText();
    const std::string pattern = patternId == -1 ? LoadResStringDefault(IDS_DATE_PATTERN, "%dd.%mm.%yyyy")
                                                : LoadResString(static_cast<UINT>(patternId));
    char buffer[256] = {};
    CDateTime moment(date.ticks);
    if (!moment.Format(buffer, sizeof buffer, pattern.c_str()))
        return {};
    return buffer;
}

std::string FormatProjectDateOf(const ProjektInfo* project, int always, int patternId)
{
    return project ? FormatProjectDate(project->pi_ProjectDate, always, patternId) : std::string();
}
