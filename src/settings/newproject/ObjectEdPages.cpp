// The two pages of the object's properties: where the material comes from
// with the editable name, comment, aspect and playing rate, and how a
// video is interlaced.
#include "settings/newproject/ObjectEd.h"

#include "audio/EffectServices.h"
#include "core/Memory.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "core/TextFormat.h"
#include "editing/MovieFormat.h"
#include "import/DecoderClassIds.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/MediaFileReader.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/mfc/DataExchange.h"
#include "shell/CompactPath.h"
#include "video/ObjectGeometry.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <sys/stat.h>

namespace {

constexpr const char* kInformationLayout = "ObjectedInformationDlg.ini";
constexpr const char* kInterlaceLayout = "ObjectedVideoDlg.ini";
// The controls whose initial text is a template with alternatives. The rate's label is in this
// list but not among the facts, since ShowData sets it by the object's kind and doesn't reset it
// to the '-' text.
constexpr UINT kTemplateControls[] = {IDC_OBJED_RESOLUTION,  IDC_OBJED_RATE,      IDC_OBJED_FILE_TIME,
                                      IDC_OBJED_OBJECT_TIME, IDC_OBJED_FILE_DATE, IDC_OBJED_FILE_SIZE,
                                      IDC_OBJED_RATE_LABEL};
constexpr UINT kFactControls[] = {IDC_OBJED_RESOLUTION,  IDC_OBJED_RATE,      IDC_OBJED_FILE_TIME,
                                  IDC_OBJED_OBJECT_TIME, IDC_OBJED_FILE_SIZE, IDC_OBJED_FILE_DATE};
constexpr const char* kAspectChoices[] = {"4:3", "16:9", "5:4", "2.21"};
constexpr int kCommentLimit = 512;
// Longer names are cut to this many bytes when the page is saved.
constexpr size_t kNameKept = 29;
constexpr int kPlayRateDigits = 5;
// For these kinds the page takes the path from the object itself and not from its source project.
constexpr uint32_t kGeneratedOrStill = MF_EFFECT | MF_TITLE;
constexpr uint32_t kAudioOrMidi = MF_AUDIO_MASK | MF_MIDI;
constexpr uint32_t kVideoKinds = MF_VIDEO | MF_EFFECT | MF_TITLE;
// Frame and title memory of the object records.
constexpr int kTextCategory = 12;
// The path fits the control with its middle left out.
constexpr int kCompactMargin = 3;

// The decoders that deliver interlaced material as it is: the DV filter's
// and five others.
// The decoders of interlaced material.
constexpr GUID kInterlaceDecoders[] = {
    CLSID_InternalAviImport,   CLSID_DecoderMpeg2Video, CLSID_DecoderDv,
    CLSID_DirectShowAviImport, CLSID_DecoderH264,       CLSID_DecoderMpeg2TransportStream,
};

// Prints into a template text taken from the dialog. The compiler can't check the format, so the
// argument types passed must fit the text's conversions: whole numbers go in as long, sizes and
// frame rates as double. The result is cut at 1023 characters.
template <class... Args>
std::string Printed(const std::string& format, Args... args)
{
    if (format.empty())
        return format;
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), args...);
    return text;
}

std::string WindowTextOf(CWnd* window, UINT id)
{
    CString text;
    if (CWnd* item = window->GetDlgItem(static_cast<int>(id)))
        item->GetWindowText(text);
    return static_cast<const char*>(text);
}

void ShowItem(CWnd* window, UINT id, bool show)
{
    if (CWnd* item = window->GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableItem(CWnd* window, UINT id, bool enable)
{
    if (CWnd* item = window->GetDlgItem(static_cast<int>(id)))
        item->EnableWindow(enable);
}

// The reader stays the source project's: no reference is added, so users of this pointer don't
// release it.
IZQVideoStream* VideoReaderOf(const PlayListEntry* object)
{
    return object && object->ple_PI ? static_cast<IZQVideoStream*>(object->ple_PI->pi_VideoReader) : nullptr;
}

// False without a reader leaves the caller's structure untouched, so its fields may be read after
// a true result and not otherwise.
bool ReadVideoInfo(const PlayListEntry* object, VideoStreamInfo* info)
{
    IZQVideoStream* reader = VideoReaderOf(object);
    if (!reader)
        return false;
    *info = VideoStreamInfo{};
    // The size tells the reader which structure it is filling and has to be set before the call.
    info->vsi_Size = VIDEO_STREAM_INFO_SIZE;
    return SUCCEEDED(reader->GetStreamInfo(info));
}

// What the reader of the object's material tells of itself: its module's
// name and the decoder of its video (empty and GUID_NULL without reader).
struct ObjectReaderIdentity {
    std::string module;
    CLSID decoder = GUID_NULL;
};

ObjectReaderIdentity ReaderPlugInInfo(const PlayListEntry* object)
{
    IZQVideoStream* reader = VideoReaderOf(object);
    IZQVideoImportPlugIn* plugIn = nullptr;
    ObjectReaderIdentity identity;
    // QueryInterface hands out a reference of its own, which is released below; the early return
    // is taken when there is none to release.
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoImportPlugIn, reinterpret_cast<void**>(&plugIn))) ||
        !plugIn)
        return identity;
    ImportPlugInInfo info{};
    info.ipi_Size = sizeof info;
    if (SUCCEEDED(plugIn->GetPlugInInfo(&info))) {
        // The name is copied into the string here because the plug-in's strings are freed a few
        // lines further down.
        identity.module = info.ipi_ModuleName ? info.ipi_ModuleName : "";
        identity.decoder = info.ipi_DecoderClassId;
    }
    // Runs after a failed call too; info was zeroed at the start, so strings that weren't filled
    // in are null.
    FreeImportPlugInInfoStrings(&info);
    plugIn->Release();
    return identity;
}

// The name of the import module that reads the file; empty when none does.
std::string ImportModuleNameOfFile(const std::string& path)
{
    // Works in two steps: the import layer first gives the class id of the module that reads the
    // file, then the modules are searched for that id to get its name.
    GUID classId = GUID_NULL;
    iFileImportController* controller = GetImportController();
    int count = 0;
    if (path.empty() || !controller || GetImportFileInfoAt(path.c_str(), __FILE__, __LINE__, &classId) <= 0 ||
        FAILED(controller->GetModuleCount(&count)))
        return {};
    std::string name;
    // The loop ends with the first name found. A module that can't be had is skipped, and one that
    // was had is released in the same round.
    for (int i = 0; i < count && name.empty(); ++i) {
        IZQVideoImportPlugIn* module = nullptr;
        if (FAILED(controller->GetModule(i, &module, 0)) || !module)
            continue;
        ImportPlugInInfo info{};
        info.ipi_Size = sizeof info;
        if (SUCCEEDED(module->GetPlugInInfo(&info)) && IsEqualGUID(info.ipi_ClassId, classId) && info.ipi_ModuleName)
            name = info.ipi_ModuleName;
        FreeImportPlugInInfoStrings(&info);
        module->Release();
    }
    return name;
}

// The path the import layer knows a source project's material by.
std::string ImportPathOf(const ProjektInfo* source)
{
    // The first path that isn't empty wins, in this order; after them comes the project's own
    // folder and file name, and without a file name the result is empty.
    for (const char* path :
         {source->pi_SourceFileName, source->pi_OriginalFileNameForHDP, source->pi_ParentVideoFilePath})
        if (path[0])
            return path;
    return source->pi_FileName[0] ? JoinPathString(source->pi_DirName, source->pi_FileName) : std::string();
}

// The time-span text of frames at fps, with the remaining frames.
std::string FramesText(const std::string& format, double frames, double fps)
{
    // The whole seconds are taken out first and what remains is counted in frames: 260 frames at
    // 25 fps are 10 seconds and 10 frames, and 100 frames at 29.97 fps are 3 seconds and 10
    // frames. The rate must not be 0.
    const auto seconds = static_cast<int64_t>(frames / fps);
    const auto rest = static_cast<long>(frames - fps * static_cast<double>(seconds));
    const std::string span = FormatTimeSpan(format, seconds);
    // A percent sign left after the time fields is the place for the remaining frames:
    // "%H:%M:%S:%02ld" first becomes "00:00:10:%02ld" and then "00:00:10:10".
    return span.find('%') == std::string::npos ? span : Printed(span, rest);
}

std::string MillisecondsText(const std::string& format, int64_t ms)
{
    // 83456 ms give 83 seconds, shown as 00:01:23 by the time fields, and 456 for a remaining
    // number field.
    const std::string span = FormatTimeSpan(format, ms / 1000);
    return span.find('%') == std::string::npos ? span : Printed(span, static_cast<long>(ms % 1000));
}

} // namespace

std::string FormatTimeSpan(const std::string& format, int64_t seconds)
{
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no field letter after it and is copied as it is.
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        char field[24];
        switch (format[++i]) {
        // Hours aren't wrapped at a day, while minutes and seconds wrap at 60: 90061 seconds give
        // 25, 01 and 01.
        case 'H': std::snprintf(field, sizeof field, "%02lld", static_cast<long long>(seconds / 3600)); break;
        case 'M': std::snprintf(field, sizeof field, "%02lld", static_cast<long long>(seconds / 60 % 60)); break;
        case 'S': std::snprintf(field, sizeof field, "%02lld", static_cast<long long>(seconds % 60)); break;
        case '%': std::snprintf(field, sizeof field, "%%"); break;
        // Unknown fields pass through unchanged, which lets FramesText and MillisecondsText print
        // their remainder into them afterwards.
        default: std::snprintf(field, sizeof field, "%%%c", format[i]); break;
        }
        text += field;
    }
    return text;
}

std::string FormatObjectFileSize(const std::string& bytes, const std::string& kilobytes, const std::string& megabytes,
                                 uint64_t size)
{
    // 1023 is shown in bytes, 1024 as 1.0 kilobytes and 1048576 as 1.0 megabytes. The byte text
    // receives a long, the other two a double.
    if (size < 1024)
        return Printed(bytes, static_cast<long>(size));
    if (size <= 1048575)
        return Printed(kilobytes, static_cast<double>(size) / 1024.0);
    return Printed(megabytes, static_cast<double>(size) / 1024.0 / 1024.0);
}

bool IsInterlaceCapableSource(const PlayListEntry* object)
{
    // Without a reader the decoder stays GUID_NULL, which matches none of the listed decoders.
    const CLSID decoder = ReaderPlugInInfo(object).decoder;
    return std::any_of(std::begin(kInterlaceDecoders), std::end(kInterlaceDecoders),
                       [&](const GUID& known) { return IsEqualGUID(decoder, known); });
}

// ---- "Informazioni generali" ----

CObjectEdPage1::CObjectEdPage1(PlayListEntry* object) : CObjectEdPage(object, kInformationLayout) {}

char CObjectEdPage1::KindKey(const PlayListEntry* object)
{
    const uint32_t media = object && object->ple_SI ? object->ple_SI->si_MediaFlags : 0;
    // The order decides for a sample with several kinds set: picture before sound, sound before
    // video. Without a sample the key is '-'.
    if (media & MF_PICTURE)
        return 'b';
    if (media & kAudioOrMidi)
        return 's';
    if (media & kVideoKinds)
        return 'v';
    return '-';
}

std::string CObjectEdPage1::GetTemplateAlternative(char key, UINT controlId) const
{
    const auto stored = m_templates.find(controlId);
    // A control whose text ShowData hasn't collected yet gives an empty string.
    if (stored == m_templates.end())
        return {};
    const std::string& text = stored->second;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
        if (at + 1 < text.size() && text[at + 1] == key) {
            // An alternative without its closing bracket runs to the end of the text. One that is
            // present but empty is returned empty, without the fallback below.
            const size_t end = text.find('>', at + 2);
            return text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        }
    // Ends the recursion. Asked for 'v' in a text that holds just 'b' and '-', the method looks
    // for 'v', then 'a', then '-' and returns the last one.
    if (key == 'a' || key == '-')
        return {};
    const std::string general = GetTemplateAlternative('a', controlId);
    return general.empty() ? GetTemplateAlternative('-', controlId) : general;
}

BOOL CObjectEdPage1::OnInitDialog()
{
    const uint32_t media = m_object && m_object->ple_SI ? m_object->ple_SI->si_MediaFlags : 0;
    if (media & MF_MIDI) {
        EnableItem(this, IDC_OBJED_FILL_COLOUR, false);
        for (UINT id : {IDC_OBJED_RESOLUTION_LABEL, IDC_OBJED_RESOLUTION, IDC_OBJED_RATE_LABEL, IDC_OBJED_RATE})
            ShowItem(this, id, false);
    }
    // The limit holds for what the user types; a longer text set by the program is still shown
    // whole.
    if (CWnd* comment = GetDlgItem(IDC_OBJED_COMMENT))
        comment->SendMessage(EM_LIMITTEXT, kCommentLimit, 0);
    // The aspect belongs to pictures and video, the playing rate to sound.
    if (!m_object->ple_SI || (media & (MF_PICTURE | MF_VIDEO))) {
        if (CWnd* choices = GetDlgItem(IDC_OBJED_ASPECT))
            for (const char* choice : kAspectChoices)
                choices->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
        char aspect[32];
        // ShowData doesn't set the aspect, so this is where the field gets its value.
        SetDlgItemText(IDC_OBJED_ASPECT, FormatAspectRatioName(GetObjectAspectRatio(m_object), aspect, sizeof aspect));
    } else {
        ShowItem(this, IDC_OBJED_ASPECT_LABEL, false);
        ShowItem(this, IDC_OBJED_ASPECT, false);
    }
    // An object without a sample keeps both the aspect and the playing-rate fields.
    if (m_object->ple_SI && !(media & MF_AUDIO_MASK))
        for (UINT id : {IDC_OBJED_PLAY_RATE_LABEL, IDC_OBJED_PLAY_RATE, IDC_OBJED_PLAY_RATE_UNIT})
            ShowItem(this, id, false);
    return CObjectEdPage::OnInitDialog();
}

BOOL CObjectEdPage1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A click on either colour button ends here even when the object is in no arrangement; the
    // base class doesn't see it.
    if (HIWORD(wParam) == BN_CLICKED && (id == IDC_OBJED_FILL_COLOUR || id == IDC_OBJED_SECOND_COLOUR)) {
        if (ProjektInfo* arrangement = FindVIPOfObject(m_object))
            (void)(id == IDC_OBJED_FILL_COLOUR ? ChooseObjectFGColor(arrangement) : ChooseObjectBGColor(arrangement));
        return TRUE;
    }
    return CObjectEdPage::OnCommand(wParam, lParam);
}

void CObjectEdPage1::DoDataExchange(CDataExchange* dx)
{
    CObjectEdPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
        SaveData(dx);
    else
        ShowData();
}

void CObjectEdPage1::ShowAlternative(UINT id, char key)
{
    SetDlgItemText(static_cast<int>(id), GetTemplateAlternative(key, id).c_str());
}

void CObjectEdPage1::ShowData()
{
    // The templates must be collected before the first value is written over them. Collecting
    // again on a later exchange would take the displayed values for templates.
    if (m_firstExchange) {
        for (UINT id : kTemplateControls)
            m_templates[id] = WindowTextOf(this, id);
        m_firstExchange = false;
    }
    const char key = KindKey(m_object);
    ShowAlternative(IDC_OBJED_RATE_LABEL, key);
    // Facts that can't be found out below keep this placeholder instead of showing the raw
    // template.
    for (UINT id : kFactControls)
        ShowAlternative(id, '-');
    if (!m_object)
        return;
    SetDlgItemText(IDC_OBJED_NAME, m_object->ple_Name);
    ProjektInfo* source = m_object->ple_PI;
    const uint32_t media = ObjectMediaFlags(m_object);
    std::string path;
    if (media & kGeneratedOrStill)
        path = m_object->ple_SourceFileName;
    else if (source)
        path = JoinPathString(source->pi_DirName, source->pi_FileName);
    char shown[2048];
    // The shortened path is written into this copy; the full path is still needed for the file's
    // size and date.
    std::snprintf(shown, sizeof shown, "%s", path.c_str());
    if (CWnd* file = GetDlgItem(IDC_OBJED_FILE)) {
        CompactPathToWindowStr(file->GetSafeHwnd(), shown, sizeof shown, kCompactMargin);
        file->SetWindowText(shown);
    }
    if (source && source->pi_InfoSoftware)
        SetDlgItemText(IDC_OBJED_SOFTWARE, source->pi_InfoSoftware);
    if (source && source->pi_InfoCopyright)
        SetDlgItemText(IDC_OBJED_COPYRIGHT, source->pi_InfoCopyright);
    VideoStreamInfo stream;
    // The tests run from left to right, so stream is looked at after ReadVideoInfo has filled it.
    // strnlen is used below because the description's length is bounded by its field.
    const bool described = ReadVideoInfo(m_object, &stream) && (stream.vsi_Mask & VSI_MASK_DESCRIPTION) &&
                           stream.vsi_Description[0];
    // The source's comment comes first, even an empty one, then the reader's description, then the
    // object's own comment. The choice is remembered so that SaveData can tell an edit by the user
    // from text that merely was displayed.
    m_shownComment = source && source->pi_InfoComment ? source->pi_InfoComment
                     : described                      ? std::string(stream.vsi_Description,
                                                                    strnlen(stream.vsi_Description, sizeof stream.vsi_Description))
                     : m_object->ple_Comment          ? m_object->ple_Comment
                                                      : "";
    SetDlgItemText(IDC_OBJED_COMMENT, m_shownComment.c_str());
    ShowFileFacts(path);
    ShowPlayTimes(key, FindVIPOfObject(m_object));
    // With a video reader the module is asked directly; otherwise it is looked up by the path of
    // the source's material.
    const std::string module = VideoReaderOf(m_object) ? ReaderPlugInInfo(m_object).module
                               : source                ? ImportModuleNameOfFile(ImportPathOf(source))
                                                       : std::string();
    if (!module.empty())
        SetDlgItemText(IDC_OBJED_MODULE, module.c_str());
}

void CObjectEdPage1::ShowFileFacts(const std::string& path)
{
    std::error_code error;
    // A path that names no regular file leaves the placeholders for size and date. The error
    // argument keeps the file functions from throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return;
    const uint64_t size = std::filesystem::file_size(path, error);
    // The alternatives '1', '2' and '3' of the size control are its texts for bytes, kilobytes and
    // megabytes.
    if (!error)
        SetDlgItemText(IDC_OBJED_FILE_SIZE, FormatObjectFileSize(GetTemplateAlternative('1', IDC_OBJED_FILE_SIZE),
                                                                 GetTemplateAlternative('2', IDC_OBJED_FILE_SIZE),
                                                                 GetTemplateAlternative('3', IDC_OBJED_FILE_SIZE), size)
                                                .c_str());
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0)
        return;
    std::tm local{};
    localtime_r(&facts.st_mtime, &local);
    char date[128] = {};
    const std::string format = GetTemplateAlternative('a', IDC_OBJED_FILE_DATE);
    // strftime returns 0 when the text doesn't fit, and the placeholder then stays.
    if (!format.empty() && std::strftime(date, sizeof date, format.c_str(), &local) > 0)
        SetDlgItemText(IDC_OBJED_FILE_DATE, date);
}

void CObjectEdPage1::ShowPlayTimes(char key, ProjektInfo* arrangement)
{
    const int32_t rate = arrangement ? arrangement->pi_Periods : 0;
    // Object positions count samples at the arrangement's rate, so this length turns into time
    // through rate and not through the rate of the source.
    const int64_t length = m_object->ple_EndZeit - m_object->ple_StartZeit;
    VideoStreamInfo info{};
    const bool video = key == 'v' && ReadVideoInfo(m_object, &info);
    const double fps = video ? info.vsi_FramesPerSecond : 0.0;
    if (fps > 0) {
        // A frame that has begun counts in full: 97000 samples at 48000 and 25 fps are 50.5
        // frames, shown as 51, that is 2 seconds and 1 frame.
        const double frames = rate > 0 ? std::ceil(fps * static_cast<double>(length) / rate) : 0.0;
        SetDlgItemText(IDC_OBJED_OBJECT_TIME,
                       FramesText(GetTemplateAlternative('v', IDC_OBJED_OBJECT_TIME), frames, fps).c_str());
    } else if (rate > 0) {
        // Reached by sound and pictures, and by video whose reader gives no frame rate: 96000
        // samples at 48000 are 2000 ms.
        const auto ms = static_cast<int64_t>(SamplesToMilliseconds(rate, static_cast<double>(length)));
        SetDlgItemText(IDC_OBJED_OBJECT_TIME,
                       MillisecondsText(GetTemplateAlternative(key, IDC_OBJED_OBJECT_TIME), ms).c_str());
    }
    const SampleInfo* sample = m_object->ple_SI;
    // The stored size is divided by the number of channels: 88200 in 2 channels are 44100 sample
    // frames. The lower limit of 1 prevents a division by zero.
    const int64_t frames = sample ? sample->si_Size / std::max(1, sample->si_Channels) : 0;
    if (key == 'b') {
        const SIZE size = GetSourceVideoSize(m_object);
        if (size.cx > 0 && size.cy > 0)
            SetDlgItemText(
                IDC_OBJED_RESOLUTION,
                Printed(GetTemplateAlternative('b', IDC_OBJED_RESOLUTION), long(size.cx), long(size.cy)).c_str());
    } else if (key == 's' && sample) {
        // Mono uses the 's' text with the bits alone; from two channels on the 'S' text also gets
        // the number of channels.
        if (sample->si_Bits)
            SetDlgItemText(
                IDC_OBJED_RESOLUTION,
                sample->si_Channels < 2
                    ? Printed(GetTemplateAlternative('s', IDC_OBJED_RESOLUTION), long(sample->si_Bits)).c_str()
                    : Printed(GetTemplateAlternative('S', IDC_OBJED_RESOLUTION), long(sample->si_Bits),
                              long(sample->si_Channels))
                          .c_str());
        if (sample->si_Rate) {
            SetDlgItemText(IDC_OBJED_RATE,
                           Printed(GetTemplateAlternative('s', IDC_OBJED_RATE), long(sample->si_Rate)).c_str());
            SetDlgItemText(IDC_OBJED_FILE_TIME, MillisecondsText(GetTemplateAlternative('s', IDC_OBJED_FILE_TIME),
                                                                 frames * 1000 / sample->si_Rate)
                                                    .c_str());
        }
        if (arrangement) {
            // The adaption factor times the arrangement's rate: a factor of 0.5 at 48000 shows
            // 24000. SaveData compares the edit with this rounded value.
            m_shownPlayRate = RoundToLong(
                GetPlayListEntryTimeFactor(m_object, TIME_FACTOR_RATE_ADAPTION) * static_cast<double>(rate), 1);
            SetDlgItemText(IDC_OBJED_PLAY_RATE, std::to_string(m_shownPlayRate).c_str());
        }
    } else if (video) {
        // The picture size is the distance between the frame rectangle's edges, elements 2 and 0
        // across, 3 and 1 down.
        SetDlgItemText(IDC_OBJED_RESOLUTION,
                       Printed(GetTemplateAlternative('v', IDC_OBJED_RESOLUTION),
                               long(info.vsi_Frame[2] - info.vsi_Frame[0]), long(info.vsi_Frame[3] - info.vsi_Frame[1]))
                           .c_str());
        SetDlgItemText(IDC_OBJED_RATE, Printed(GetTemplateAlternative('v', IDC_OBJED_RATE), fps).c_str());
        // The length of the file in video frames follows from its sample frames: 480000 at a rate
        // of 48000 and 25 fps give 250.
        if (sample && sample->si_Rate && fps > 0)
            SetDlgItemText(IDC_OBJED_FILE_TIME,
                           FramesText(GetTemplateAlternative('v', IDC_OBJED_FILE_TIME),
                                      std::ceil(static_cast<double>(frames) * fps / sample->si_Rate), fps)
                               .c_str());
    }
}

void CObjectEdPage1::SaveData(CDataExchange* dx)
{
    bool changed = false;
    ProjektInfo* arrangement = m_object ? FindVIPOfObject(m_object) : nullptr;
    if (!m_object)
        return;
    const std::string name = WindowTextOf(this, IDC_OBJED_NAME);
    if (name != m_object->ple_Name) {
        // Clearing the whole field first leaves nothing of a longer old name behind the new one.
        std::memset(m_object->ple_Name, 0, sizeof m_object->ple_Name);
        std::memcpy(m_object->ple_Name, name.data(), std::min(name.size(), kNameKept));
        // Marks the object for RedrawDirtyTracks at the end of the method.
        m_object->ple_Flags |= PLE_REDRAW;
        changed = true;
    }
    ProjektInfo* source = m_object->ple_PI;
    const char key = KindKey(m_object);
    // Without a source project the name is the one thing saved.
    if (source) {
        // A result of 0 is taken as a change of the aspect; the flag then lets the sheet carry it
        // to other objects.
        if ((key == 'b' || key == 'v') && GetDlgItem(IDC_OBJED_ASPECT) &&
            SetObjectAspectRatio(m_object, ParseAspectRatio(WindowTextOf(this, IDC_OBJED_ASPECT).c_str())) == 0) {
            m_changeFlags |= OBJED_CHANGED_ASPECT;
            changed = true;
        }
        const std::string comment = WindowTextOf(this, IDC_OBJED_COMMENT);
        // For sound the comment is stored in the source project and so shared by the objects on
        // it; for the other kinds it goes to the object.
        if (key == 's') {
            if (comment != (source->pi_InfoComment ? source->pi_InfoComment : "")) {
                // The old text is freed with the size it was allocated with, its length plus the
                // terminator, and under the same category as the new one.
                if (source->pi_InfoComment)
                    FreeMem(source->pi_InfoComment, static_cast<LONG>(std::strlen(source->pi_InfoComment) + 1),
                            kTextCategory);
                source->pi_InfoComment = static_cast<char*>(
                    AllocMem(static_cast<LONG>(comment.size() + 1), kTextCategory));
                // After a failed allocation the pointer is null, which reads as an empty comment.
                if (source->pi_InfoComment)
                    std::memcpy(source->pi_InfoComment, comment.c_str(), comment.size() + 1);
                MarkProjektChanged(source, __FILE__, __LINE__);
                changed = true;
            }
        } else if (comment != m_shownComment) {
            // The object's own comment; what the source or its reader tell
            // stays theirs.
            (void)SetObjectComment(m_object, comment.c_str());
            if (arrangement)
                MarkProjektChanged(arrangement, __FILE__, __LINE__);
            changed = true;
        }
        if (key == 's' && arrangement && GetDlgItem(IDC_OBJED_PLAY_RATE)) {
            const std::string text = WindowTextOf(this, IDC_OBJED_PLAY_RATE);
            // Texts of up to five characters are accepted, so 99999 is the highest rate. A longer
            // one marks the exchange as failed.
            if (text.size() > kPlayRateDigits) {
                dx->m_failed = true;
                return;
            }
            const long value = std::strtol(text.c_str(), nullptr, 10);
            // strtol gives 0 for an empty text or one without leading digits, and the rate then
            // stays. An unedited value is skipped too, so that pressing OK doesn't replace the
            // exact factor with one made from the rounded display.
            if (value != 0 && value != m_shownPlayRate && arrangement->pi_Periods > 0) {
                // The reverse of the calculation in ShowPlayTimes: 24000 entered at an arrangement
                // rate of 48000 gives 0.5.
                const float factor = static_cast<float>(value) / static_cast<float>(arrangement->pi_Periods);
                GetEffectServices().SetPlayListEntryTSPSResParams(m_object, factor, 0x405);
                ApplyObjectTimeFactor(arrangement, m_object, false);
                m_object->ple_Flags |= PLE_REDRAW;
                changed = true;
            }
        }
    }
    // The edits of one save share a single undo step, made after they have been written to the
    // object.
    if (changed && arrangement) {
        GetViewServices().RedrawDirtyTracks(arrangement);
        GetVideoServices().DrawVideoAtPlayCursor(arrangement);
        CreateUndoProjekt(arrangement);
    }
}

// ---- "Interlaccia/Deinterlaccia" ----

CObjectEdPage3::CObjectEdPage3(PlayListEntry* object) : CObjectEdPage(object, kInterlaceLayout) {}

void CObjectEdPage3::DoDataExchange(CDataExchange* dx)
{
    CObjectEdPage::DoDataExchange(dx);
    // The same method loads and saves. For a source whose decoder isn't listed the page starts
    // from full frames without processing, whatever the stored word says.
    const bool capable = IsInterlaceCapableSource(m_object);
    const uint32_t word = GetObjectInterlaceFlags(m_object);
    int fieldOrder = 0, processing = 0;
    if (capable) {
        // These are radio button positions, not the bits of the word: 0 full frames, 1 top field
        // first, 2 bottom field first. Top first wins if both bits are set.
        fieldOrder = (word & INTERLACE_TOP_FIRST) ? 1 : (word & INTERLACE_BOTTOM_FIRST) ? 2 : 0;
        // Position 4 of the second group stands for automatic processing.
        processing = (word & INTERLACE_AUTOMATIC) ? 4 : 0;
    }
    if (!dx->m_bSaveAndValidate)
        for (UINT id : {IDC_OBJED_TOP_FIRST, IDC_OBJED_BOTTOM_FIRST, IDC_OBJED_SPLIT_FIELDS, IDC_OBJED_DEINTERLACE,
                        IDC_OBJED_INTERPOLATE, IDC_OBJED_AUTOMATIC})
            EnableItem(this, id, capable);
    // When loading, DDX_Radio sets the button of this position; when saving, it overwrites the
    // variable with the position chosen, or -1 when no button is set.
    if (GetDlgItem(IDC_OBJED_FULL_FRAMES))
        DDX_Radio(dx, IDC_OBJED_FULL_FRAMES, fieldOrder);
    if (GetDlgItem(IDC_OBJED_NO_PROCESSING))
        DDX_Radio(dx, IDC_OBJED_NO_PROCESSING, processing);
    if (!dx->m_bSaveAndValidate || !m_object)
        return;
    // Positions go back to bits: top field first with automatic processing gives 0x1 | 0x10 =
    // 0x11. A position of -1 counts as full frames.
    const uint32_t order = fieldOrder == 1 ? INTERLACE_TOP_FIRST : fieldOrder == 2 ? INTERLACE_BOTTOM_FIRST : 0;
    const uint32_t now = order | (processing == 4 ? INTERLACE_AUTOMATIC : 0);
    SetObjectInterlaceFlags(m_object, now);
    // word was read before the new value was stored, so this compares old and new. Differences
    // above the low byte don't count as a change and cause no flag, redraw or undo step.
    if ((now & 0xFF) != (word & 0xFF)) {
        m_changeFlags |= OBJED_CHANGED_INTERLACE;
        if (ProjektInfo* arrangement = FindVIPOfObject(m_object)) {
            GetViewServices().RedrawDirtyTracks(arrangement);
            GetVideoServices().DrawVideoAtPlayCursor(arrangement);
            CreateUndoProjekt(arrangement);
        }
    }
}
