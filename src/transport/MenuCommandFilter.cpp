/*
 * Decides whether a menu command is offered, by passing its id through a fixed chain of rules in
 * which the first one that decides gives the answer. Fixed lists of refused ids come early,
 * followed by rules that ask about the current project, object, layout or skins; an id that no
 * rule claims is available. The order therefore matters, because an id refused early never reaches
 * a later rule. The answers are worked out anew at each call, and the transport service table
 * passes them on as a bool.
 */
#include "transport/MenuCommandFilter.h"

#include "views/ViewModes.h"

#include "core/MainFrameServices.h"
#include "editing/MaintenanceServices.h"
#include "gui/dialogs/SkinFiles.h"
#include "import/CompressedAudio.h"
#include "listeners/MonitorServices.h"
#include "listeners/TransportServices.h"
#include "mainframe/LayoutWndManager.h"
#include "model/Sample.h"
#include "shell/CommandStateRules.h"

#include <algorithm>
#include <initializer_list>

namespace {

struct IdRange {
    UINT first;
    UINT last;
};

bool InRanges(UINT id, std::initializer_list<IdRange> ranges)
{
    // Both ends belong to a range, and a single id is written as a pair of equal numbers: {33302,
    // 33303} matches these two and not 33304.
    return std::any_of(ranges.begin(), ranges.end(), [id](IdRange r) { return id >= r.first && id <= r.last; });
}

// Commands of dialogs, devices and services this program does not have.
bool IsWithoutFeature(UINT id)
{
    // These ranges border on ids that have rules of their own: {33336, 33337} ends just before the
    // tutorial ids 33338 to 33342, and {34205, 34205} follows the commercial ids 34202 to 34204.
    // One number too many would switch off a neighbour.
    return InRanges(id, {{33161, 33161}, {33210, 33210}, {33212, 33212}, {33270, 33270}, {33273, 33273}, {33302, 33303},
                         {33319, 33319}, {33325, 33327}, {33330, 33330}, {33336, 33337}, {33352, 33357}, {33386, 33386},
                         {33425, 33425}, {33433, 33433}, {33439, 33439}, {33477, 33477}, {33497, 33497}, {33537, 33539},
                         {33547, 33547}, {33560, 33560}, {33563, 33564}, {33566, 33567}, {33579, 33580}, {33584, 33586},
                         {33597, 33598}, {33602, 33602}, {33624, 33624}, {34169, 34169}, {34176, 34176}, {34179, 34179},
                         {34205, 34205}, {34212, 34212}, {34354, 34354}, {34397, 34397}, {34419, 34419}, {34503, 34503},
                         {34633, 34633}, {34848, 34848}, {34850, 34850}, {34853, 34854}, {34890, 34890}, {34899, 34899},
                         {34904, 34906}, {57612, 57612}});
}

// Commands left out of every menu of this edition.
bool IsLeftOutOfEdition(UINT id)
{
    // A listed id is refused whatever the state of the program, so a state rule further down for
    // the same id would have no effect.
    return InRanges(id, {{32824, 32824}, {32988, 32988}, {33115, 33116}, {33119, 33119}, {33322, 33322}, {33370, 33370},
                         {33416, 33417}, {33438, 33438}, {33470, 33471}, {33478, 33479}, {33673, 33673}, {34175, 34175},
                         {34306, 34306}, {34406, 34407}, {34415, 34417}, {34501, 34502}, {34523, 34524}, {34641, 34643},
                         {34648, 34648}, {34662, 34662}, {34681, 34681}, {34724, 34724}, {34830, 34830}, {34856, 34856},
                         {34948, 34948}, {35097, 35097}, {35099, 35100}, {35109, 35110}, {35212, 35214}, {35220, 35220},
                         {35231, 35232}, {35237, 35237}, {35290, 35290}, {35325, 35325}, {35387, 35387}, {36788, 36789},
                         {36801, 36801}, {36814, 36814}, {36825, 36827}, {36830, 36832}, {36834, 36834}, {36839, 36839},
                         {36841, 36842}, {36849, 36849}, {36865, 36866}, {36879, 36879}, {52451, 52459}, {52470, 52589},
                         {52626, 52626}, {57668, 57668}});
}

// The fixed sizes of the monitor's size table and the two key-0 rows that end it.
bool IsMonitorSizeCommand(UINT id) { return id == 0 || InRanges(id, {{34982, 34991}, {34994, 34995}, {35173, 35175}}); }

// Three bits, of which one is enough: source flags of 0x02 pass the test, 0x10 alone does not.
constexpr uint32_t kMediaSourceFlags = 0x23;
constexpr uint32_t kVideoSourceFlag = 0x10;

// The selected current object with a sample of the given source flags; null when there is none.
PlayListEntry* SelectedObjectWithSource(uint32_t sourceFlags)
{
    // The lookup may fall back to the first object, which need not be selected, hence the separate
    // test of the flag. The sample pointer is tested before its flags are read.
    PlayListEntry* object = GetCurrentOrFirstObject(GetMainFrameServices().GetCurrentProject());
    if (!object || !(object->ple_Flags & PLE_SELECTED) || !object->ple_SI || !(object->ple_SI->si_Flags & sourceFlags))
        return nullptr;
    return object;
}

// A waveform of its own is offered while the object's source has none yet.
int WaveformCommandAvailable()
{
    PlayListEntry* object = SelectedObjectWithSource(kMediaSourceFlags);
    if (!object)
        return 0;
    ProjektInfo* source = object->ple_PI;
    // Without a source project there is no header file to look for, and the command is offered.
    if (!source)
        return 1;
    char header[MODEL_NAME_LEN * 2] = {};
    BuildHeaderFilePath(source->pi_DirName, source->pi_FileName, 0, header, false);
    // The answer is turned round: a file that passes the length check means the waveform exists,
    // and the command is not offered.
    return CheckSampleFileLength(object->ple_SI, header, 0) ? 0 : 1;
}

int FrameTableCommandAvailable()
{
    PlayListEntry* object = SelectedObjectWithSource(kVideoSourceFlag);
    // The reader has to exist before its kind is asked for.
    if (!object || !object->ple_PI || !object->ple_PI->pi_VideoReader)
        return 0;
    const DWORD kind = GetProjectReaderKind(object->ple_PI);
    // The kinds are compared as whole values, not as bits: 4 passes, 6 does not.
    return kind == 4 || kind == 0x2000 || kind == 0xA000000 ? 1 : 0;
}

// -1: the layout rules do not decide.
int LayoutCommandAvailable()
{
    // Three answers are possible: -1 when there is no manager, no active layout or the active one
    // is not embedded; otherwise 1 or 0.
    CLayoutWndManager* manager = GetLayoutManager();
    CLayout* current = manager ? manager->GetActiveLayout() : nullptr;
    if (!current || !(current->GetOptions() & LAYOUT_OPT_EMBEDDED))
        return -1;
    const auto& layouts = manager->Layouts();
    return std::any_of(layouts.begin(), layouts.end(),
                       [current](const auto& layout) {
                           // Variants of a layout share its number, so this looks for a free one
                           // beside the embedded one in use.
                           return layout->GetNumber() == current->GetNumber() &&
                                  (layout->GetOptions() & LAYOUT_OPT_FREE);
                       })
               ? 1
               : 0;
}

// Ten consecutive ids, both ends included; the distance from the first is the skin's index, so
// 34834 asks for skin 2.
constexpr UINT kFirstSkinCommand = 34832;
constexpr UINT kLastSkinCommand = 34841;

} // namespace

int IsMenuCommandPermitted(UINT command) { return command == 52003 || command == 52349 ? 0 : 1; }

int IsMenuCommandAvailable(UINT id)
{
    if (IsWithoutFeature(id))
        return 0;
    MaintenanceServices& maintenance = GetMaintenanceServices();
    // The ids map to the videos 1 to 5: 33338 - 33337 is 1 and 33342 - 33337 is 5. The answer is
    // final here.
    if (id >= 33338 && id <= 33342)
        return maintenance.FindTutorialVideo(static_cast<int>(id - 33337), nullptr) ? 1 : 0;
    // Numbered 1 to 3 in the same way, but only a missing path decides; with a path the id goes on
    // through the rules below.
    if (id >= 34202 && id <= 34204 && !maintenance.GetCommercialVideoPath(static_cast<int>(id - 34201), nullptr))
        return 0;
    // The flag switches between two sets: while it is set the size commands are refused, and while
    // it is clear 34265 and 34267 are.
    if (GetMonitorServices().IsVideoMonitorLayoutFlagSet()) {
        if (IsMonitorSizeCommand(id))
            return 0;
    } else if (id == 34265 || id == 34267) {
        return 0;
    }
    if (id == 33412 || id == 34313 || id == 34855 || id == 34902)
        return 0;
    if (!IsMenuCommandPermitted(id) || IsLeftOutOfEdition(id))
        return 0;
    const bool storyboardTransition = id == 33507 || id == 33508 || id == 35238;
    const bool arrangerTransition = id == 34679 || id == 34680 || id == 35239;
    if (storyboardTransition || arrangerTransition) {
        if (ProjektInfo* project = GetMainFrameServices().GetCurrentProject()) {
            const bool storyboard = DrawModeHas(project->pi_DrawMode, VM_STORYBOARD);
            // Each group fits one view. In storyboard mode 33507 compares true with true and is
            // offered, while 34679 compares true with false and is not; in the other modes it is
            // the reverse. Without a project both groups are offered.
            return storyboard == storyboardTransition ? 1 : 0;
        }
        return 1;
    }
    if (id == 33320 || id == 34214) {
        // The standard layout is offered only where the current layout has
        // its other variant; from there on both follow the layout rules.
        if (id == 33320 && !HasModePartner())
            return 0;
        const int layout = LayoutCommandAvailable();
        // An undecided -1 counts as available; 0 and 1 pass through.
        return layout < 0 ? 1 : layout;
    }
    if (id == 34409)
        return WaveformCommandAvailable();
    if (id == 35092)
        return FrameTableCommandAvailable();
    if (id == 34731)
        return maintenance.HasCreationLogo() ? 1 : 0;
    // With fewer than two skins there is nothing to choose between, so none of the ten is offered,
    // even if its background exists.
    if (id >= kFirstSkinCommand && id <= kLastSkinCommand)
        return CountSkins() >= 2 && SkinBackgroundExists(static_cast<int>(id - kFirstSkinCommand)) ? 1 : 0;
    // New commands are available by default; one that depends on some state needs a rule above
    // this line.
    return 1;
}

void InstallMenuCommandFilter()
{
    // The slot wants a bool, the function returns an int; the lambda converts it and captures
    // nothing.
    GetTransportServices().IsMenuCommandAvailable = [](UINT id) { return IsMenuCommandAvailable(id) != 0; };
}

void RemoveMenuCommandFilter() { GetTransportServices().IsMenuCommandAvailable = nullptr; }
