/*
 * Converts movies into disc files, or into a stream the module receives, with the current disc
 * type's exporter, and describes the resulting format to the module. CBConvertMovie and
 * CBConvertMovieBuf check the caller's record and lead to ConvertMovieForDisc, which switches the
 * disc type, then either only estimates the size or runs an export job. CBConvertVideofile wraps a
 * single file in a temporary project and sends it along the same path. The exporter, the base
 * export flags, the data sink and the progress object are shared between conversions, so exporter
 * settings are stored before a job and restored afterwards. Failures travel as CInfoException
 * inside and become module result numbers at the edge.
 */
#include "disc/DiscConversion.h"

#include "disc/DiscBurnerUI.h"
#include "disc/DiscEstimates.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMenuEncoding.h"
#include "disc/DiscMenuMediaInfo.h"
#include "disc/DiscTypes.h"

#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "export/ExportEngine.h"
#include "export/ExportHelpers.h"
#include "export/ExportParams.h"
#include "export/ExportUtilities.h"
#include "model/Projekt.h"
#include "model/Queries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kParamAudioCodec = 17, kParamConstantRate = 23, kParamSplitPoint = 26;
constexpr uint64_t kLargestDiscFile = 1'073'739'776; // 1 GiB less 2048
constexpr const char* kConvertFileName = "CDiscMaker::CBConvertVideofile";
// The length of the project a file is converted through: 30 s at 44.1 kHz.
constexpr int32_t kFileProjectLength = 1'323'000;

// A failed read is logged and gives 0, which callers cannot tell from a stored 0; both of them
// treat 0 as a meaningful default.
uint32_t ReadWordParameter(IZQParameter* parameters, uint32_t id, const char* missing)
{
    uint32_t value = 0, size = sizeof value, type = 0;
    if (FAILED(parameters->GetParameter(id, &type, &value, &size, 0))) {
        LogPrintf(DiscMakerLogLevel(), "%s", missing);
        return 0;
    }
    return value;
}

// The test skips the first bytes, so it relies on cbSize being the first member of the record.
bool IsEmptyBesideItsSize(const TContentFormat& format)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&format);
    return std::all_of(bytes + sizeof format.cbSize, bytes + sizeof format, [](uint8_t b) { return b == 0; });
}

// The tolerance absorbs aspects that were stored as float: 16/9 kept as 1.7777778f still matches
// the double.
bool Near(double value, double target) { return std::fabs(value - target) < 0.01; }

uint32_t FrameSizeCode(int width, int height)
{
    // The 576 and 288 line heights are treated like 480 and 240, so the code does not tell the two
    // families apart. A size outside the four pairs, such as 720x288, is logged and gets 0.
    const bool full = height == 576 || height == 480, half = height == 288 || height == 240;
    if (width == 720 && full)
        return 0;
    if (width == 704 && full)
        return 1;
    if (width == 352 && full)
        return 2;
    if (width == 352 && half)
        return 3;
    LogPrintf(DiscMakerLogLevel(),
              "CDiscMaker::FillContentFormatFromMPEGEncoderSettings: no standard size (%dx%d) -> set fsDvdFull", width,
              height);
    return 0;
}

// The module's audio format number of an audio codec parameter; -1 unknown.
int AudioFormatOfCodec(uint32_t codec)
{
    // Codec 0 also ends in -1; the generic branch of the format filling handles it before asking
    // here.
    switch (codec) {
    case 2: return 2;
    case 3: return 0;
    case 4: return 3;
    default: return -1;
    }
}

} // namespace

void SetFileLimits(ExportJob& job, const char* destination, int64_t splitPoint, bool bluRay)
{
    ConversionFlags& flags = BaseExportFlags();
    // The flags outlive a conversion, so the bit an earlier one may have set is cleared before the
    // Blu-ray return.
    flags.high &= ~0x8u;
    if (bluRay)
        return;
    IZQVideoExport* exporter = CurrentDisc().exporter;
    const FormatInfo info = QueryExporterFormat(exporter, VSI_KIND);
    // A split point of -1 means none. A failure to set one is only logged, and the conversion goes
    // on.
    if (splitPoint != -1) {
        HeldInterface<IZQParameter> parameters(exporter, IID_IZQParameter);
        if (!parameters || FAILED(parameters->SetParameter(kParamSplitPoint, 12, &splitPoint, 8, 0)))
            LogPrintf(DiscMakerLogLevel(), "DiscMaker: cannot set double layer split point");
    }
    if (info.vsi_ExportKind != kExporterMpeg2)
        return;
    // The limit is the smaller of what the destination folder's file system takes and
    // kLargestDiscFile; an answer of 0 counts as no information. A reported 4 GiB is cut to
    // 1,073,739,776, while 500,000,000 stays.
    uint64_t largest = GetMaxFileSizeForPath(GetDirectoryString(destination).c_str());
    if (largest == 0 || largest > kLargestDiscFile)
        largest = kLargestDiscFile;
    HeldInterface<IZQExportFileSplitter> splitter(exporter, IID_IZQExportFileSplitter);
    if (splitter) {
        // The flag is set only once the exporter has accepted the limit. On this path the job's
        // own maximum is left unset, so that the files are not cut in two places.
        if (SUCCEEDED(splitter->SetMaxFileSize(largest, 0)))
            flags.high |= 0x8u;
        return;
    }
    // An exporter that does not split itself: the engine cuts its files.
    job.ep_ullMaxFileSize = largest;
}

namespace {

// Returns 0 for success. A null sink is passed as well, at the end of a buffer conversion, to
// detach the one attached before.
int AttachDataSink(IZQVideoExport* exporter, IZQDataSink* sink)
{
    HeldInterface<IZQDataSinkAttachment> attachment(exporter, IID_IZQDataSinkAttachment);
    if (!attachment)
        return 1;
    return SUCCEEDED(attachment->AttachDataSink(sink, 0)) ? 0 : 1;
}

void AddToMetricsQuery(ProjektInfo* project, int64_t bytes)
{
    DiscState& disc = CurrentDisc();
    // The totals grow only while a metrics query runs; otherwise an ordinary estimate would change
    // them. A movie of 60 seconds adds 60.3.
    if (!disc.metricsQueryRunning)
        return;
    disc.movieBytes += bytes;
    disc.movieSeconds += MovieSeconds(project) + 0.3;
}

// The chapters an exporter takes for one conversion, dropped afterwards: the
// disc's exporter encodes menus and other movies next.
class ChaptersOfOneExport {
public:
    explicit ChaptersOfOneExport(IZQVideoExport* exporter)
        : m_chapters(QueryExportInterface<IZQChapterInfo>(exporter, IID_IZQChapterInfo))
    {
    }
    ~ChaptersOfOneExport()
    {
        // An exporter without chapter support leaves the pointer null, and the object then does
        // nothing.
        if (!m_chapters)
            return;
        (void)m_chapters->ClearChapters();
        m_chapters->Release();
    }
    // A copy would release the same interface a second time.
    ChaptersOfOneExport(const ChaptersOfOneExport&) = delete;
    ChaptersOfOneExport& operator=(const ChaptersOfOneExport&) = delete;

    // The exporter takes chapters and the movie, a project of the list, has
    // chapter markers.
    bool Wanted(ProjektInfo* movie) const
    {
        std::vector<int32_t> markers;
        return m_chapters && IsVIPInList(movie) && SUCCEEDED(CollectChapterMarkers(movie, &markers, false)) &&
               !markers.empty();
    }

private:
    IZQChapterInfo* m_chapters;
};

} // namespace

ConversionFlags& BaseExportFlags()
{
    // One record for the whole program: SetFileLimits changes it and GetConversionExportFlags
    // reads it, so the limits have to be set before the flags are asked for.
    static ConversionFlags flags;
    return flags;
}

uint64_t GetConversionExportFlags()
{
    const ConversionFlags& base = BaseExportFlags();
    const int type = CurrentDisc().type;
    uint32_t high = base.high;
    // The ones are added, not or-ed in: the lowest bit of the base's high word must be clear, or
    // the sum carries into the next bit.
    if ((type <= disctype::kMiniDvd || (type >= disctype::kUnsupported && type <= disctype::kBluRay)) &&
        CurrentSettingsHost().standardDiscType == 1)
        high += 1;
    if (type == disctype::kJpegTv || type == disctype::kWmvHd2)
        high += 1;
    if (type == disctype::kWeb)
        high += 0x2001;
    // The high word moves up by 32 bits and the fixed bits join the low one: 0x2001 and a low base
    // of 0 give 0x20010C0001C0.
    return (static_cast<uint64_t>(high) << 32) | (base.low + 0xC0001C0u);
}

uint32_t GetConversionProfileWord() { return static_cast<uint32_t>(CurrentDisc().profile) + 0x400; }

void FillDestinationFileList(CExportEngine& engine, TConvertInfo* info)
{
    // The checks here throw, so the function has to be called inside a try block that catches
    // CInfoException.
    RequireThat(info && info->cbSize == sizeof(TConvertInfo), E_FAIL, "wrong TConvertInfo::cbSize!");
    std::memset(info->fileList, 0, sizeof info->fileList);
    int32_t count = 0;
    if (const HRESULT counted = engine.GetOutputFileCount(&count); FAILED(counted))
        THROW_INFO_EXCEPTION(counted);
    size_t used = 0;
    std::string previousFolder;
    for (int32_t i = 0; i < count; ++i) {
        char name[260] = {};
        // A name that cannot be read ends the list quietly; the names before it stay.
        if (FAILED(engine.GetOutputFileName(i, name, sizeof name)))
            break;
        const std::string folder = GetDirectoryString(name);
        // A file in the same folder as the one before it is listed by name alone. "/out/a.mpg" and
        // "/out/b.mpg" are stored as "/out/a.mpg", a zero, "b.mpg", a zero and one more zero that
        // ends the list.
        const std::string entry = i == 0 || folder != previousFolder ? std::string(name) : GetFileNameString(name);
        previousFolder = folder;
        // Refusing equality as well keeps one byte free for the zero that closes the list after
        // the loop.
        if (used + entry.size() + 1 >= sizeof info->fileList)
            THROW_INFO_EXCEPTION_TEXT(E_FAIL, "Filling destination file buffer (for RARAzuvi) failed!");
        std::memcpy(info->fileList + used, entry.c_str(), entry.size() + 1);
        used += entry.size() + 1;
    }
    info->fileList[used] = 0;
}

bool FillContentFormatFromMPEGEncoderSettings(TContentFormat* format, bool menuMode, ProjektInfo* project)
{
    try {
        IZQVideoExport* exporter = CurrentDisc().exporter;
        RequireThat(exporter && format, E_FAIL);
        // The aspect the record described, for the menu's aspect code.
        double describedAspect = 4.0 / 3.0;
        // This must be read before the record is cleared below. The size test comes first, so a
        // shorter record is not read past its end; an empty one keeps 4:3.
        if (format->cbSize >= sizeof(TContentFormat) && !IsEmptyBesideItsSize(*format)) {
            if (format->generic == 1)
                describedAspect = format->genAspect;
            else if (format->aspectCode == 0)
                describedAspect = 16.0 / 9.0;
        }
        RequireThat(format->cbSize == sizeof(TContentFormat), E_FAIL, "wrong TContentFormat::cbSize");
        // These words belong to the module and survive the clearing; everything else in the record
        // is written anew.
        uint32_t moduleWords[3];
        std::memcpy(moduleWords, format->moduleWords, sizeof moduleWords);
        std::memset(format, 0, sizeof *format);
        format->cbSize = sizeof *format;
        std::memcpy(format->moduleWords, moduleWords, sizeof moduleWords);
        HeldInterface<IZQParameter> parameters(exporter, IID_IZQParameter);
        parameters.Require();
        const int type = CurrentDisc().type;
        // DVD and mini DVD use the coded fields; other types use the generic ones, with real
        // sizes, rates and aspects.
        format->generic = type != disctype::kDvd && type != disctype::kMiniDvd ? 1 : 0;
        const uint32_t constantRate = ReadWordParameter(
            parameters.get(), kParamConstantRate,
            "CDiscMaker::FillContentFormatFromMPEGEncoderSettings: couldn't load PAI_ENC_BITRATE_VBR -> set brt_VBR");
        const uint32_t codec = ReadWordParameter(parameters.get(), kParamAudioCodec,
                                                 "CDiscMaker::FillContentFormatFromMPEGEncoderSettings: couldn't "
                                                 "load PAI_ENC_AUDIOCODEC -> set AC_UNKNOWN (none)");
        FormatInfo info = QueryExporterFormat(exporter, VSI_ALL);
        // The project's aspect replaces the exporter's only when the exporter both supports
        // aspects and accepts this one. Comparing with S_OK keeps S_FALSE from passing as a yes.
        if (project && CExportHelper::SupportAspectRatio(exporter) == S_OK &&
            CExportHelper::IsAspectRatioAccepted(exporter, &project->pi_AspectRatio) == S_OK)
            info.vsi_AspectRatio = project->pi_AspectRatio;
        const int width = info.vsi_Rect.right - info.vsi_Rect.left, height = info.vsi_Rect.bottom - info.vsi_Rect.top;
        // A parameter of 0, which is also what a failed read gives, becomes bitrate type 1; any
        // other value becomes 0.
        const uint32_t bitrateType = constantRate == 0 ? 1 : 0;
        if (format->generic) {
            switch (info.vsi_ExportKind) {
            case kExporterMpeg2: format->genEncoderType = 1; break;
            case 0xE000000: format->genEncoderType = 2; break;
            case kExporterWindowsMedia:
            case kExporterH264:
            case kExporterFlash: format->genEncoderType = 3; break;
            default: THROW_INFO_EXCEPTION_TEXT(E_FAIL, "undefined streamtype (TContentFormat::genEncoderType)!");
            }
            format->genAspect = static_cast<float>(info.vsi_AspectRatio);
            format->genFrameRate = static_cast<float>(info.vsi_FrameRate);
            format->formatFlag = info.vsi_FieldOrder != 0 ? 1 : 0;
            format->genWidth = static_cast<uint32_t>(width);
            format->genHeight = static_cast<uint32_t>(height);
            format->genBitrateType = bitrateType;
            format->genSampleRate = info.vsi_nSamplesPerSec;
            format->genAudioChannels = info.vsi_nChannels;
            format->genBitsPerSample = info.vsi_wBitsPerSample;
            // For generic formats codec 0 means a movie without audio and is valid; in the coded
            // branch below the same value is a failure.
            if (codec == 0) {
                format->genAudioFormat = 1;
                LogPrintf(DiscMakerLogLevel(), "%s%s (Audio == AC_UNKNOWN -> genAudioFormat = AF_NONE)",
                          kDiskMakerPrefix, "FillContentFormatFromMPEGEncoderSettings");
            } else if (const int audio = AudioFormatOfCodec(codec); audio >= 0) {
                format->genAudioFormat = static_cast<uint32_t>(audio);
            } else {
                THROW_INFO_EXCEPTION_TEXT(E_FAIL, "unknown audioformat");
            }
            return true;
        }
        format->bitrateType = bitrateType;
        format->highRateAudio = info.vsi_nSamplesPerSec == 96000 ? 1 : 0;
        // A menu has a fixed channel count and frame size code, and takes its aspect from the
        // record as it came in. A movie takes all three from the exporter's format.
        if (menuMode) {
            format->audioChannels = 2;
            format->frameSizeCode = 0;
            format->aspectCode = Near(describedAspect, 16.0 / 9.0) ? 0 : 1;
        } else {
            format->audioChannels = info.vsi_nChannels;
            format->frameSizeCode = FrameSizeCode(width, height);
            format->aspectCode = Near(info.vsi_AspectRatio, 16.0 / 9.0) ? 0 : 1;
        }
        const int audio = AudioFormatOfCodec(codec);
        if (audio < 0) {
            // The record gets audio format 2 before the exception, so a caller that gets false
            // still finds a value in both fields.
            format->genAudioFormat = format->audioFormat = 2;
            THROW_INFO_EXCEPTION(E_FAIL);
        }
        format->audioFormat = static_cast<uint32_t>(audio);
        return true;
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%s%s!", kDiskMakerPrefix, "Filling MPEG content settings failed");
        e.Trace(DiscMakerLogLevel());
        return false;
    }
}

// A sink selects buffer mode, where the data goes to the module and no destination is needed;
// without one, files are written. Every exception ends in the catch below, and its result is
// mapped to the module's numbers.
int ConvertMovieForDisc(ProjektInfo* project, int conversionType, TConvertInfo* info, TContentFormat* format,
                        const TProgressParms* progress, ModuleSinkFn sink, void* sinkValue)
{
    const bool bufferMode = sink != nullptr;
    // Declared outside the try block because the settings are put back after the catch, for a
    // failed export as well as a finished one.
    CExporterSettingsBackup backup;
    HRESULT result = S_OK;
    try {
        RequireThat(IsOpenArrangement(project), E_FAIL);
        RequireThat(info, E_INVALIDARG);
        RequireThat(CurrentDisc().exporter, E_FAIL);
        if (const HRESULT switched = SwitchDiscTypeForConversion(conversionType, false, true); FAILED(switched))
            THROW_INFO_EXCEPTION(switched);
        // Read only after the switch, so that it is the exporter of the disc type now in force.
        IZQVideoExport* exporter = CurrentDisc().exporter;
        RequireThat(exporter, E_FAIL);
        // An estimate needs neither destination nor progress record and returns before the
        // exporter settings are stored. The format may be null here. A negative estimate is logged
        // and reported as 1, so the module still gets a positive size.
        if (info->estimateOnly) {
            if (format)
                RequireThat(FillContentFormatFromMPEGEncoderSettings(format, false, project), E_FAIL);
            int64_t size = EstimateMovieSizeEx(project);
            if (size < 0) {
                LogPrintf(DiscMakerLogLevel(), "%s: EstimateMovieSizeEx delivered %d", kDiskMakerPrefix,
                          static_cast<int>(size));
                size = 1;
            }
            AddToMetricsQuery(project, size);
            info->estimatedSize = size;
            info->sizeValid = 1;
            return 0;
        }
        const char* destination = info->destination ? info->destination : "";
        RequireThat(bufferMode || *destination, E_INVALIDARG);
        // A name the job cannot hold whole would make the export write a
        // file the module never named.
        RequireThat(std::strlen(destination) < EXPORT_PATH_CHARS, E_INVALIDARG);
        RequireThat(progress, E_INVALIDARG);
        RequireThat(progress->cbSize == sizeof(TProgressParms), E_INVALIDARG, "wrong TProgressParms::cbSize!");
        DVDBurnerUI& ui = GetBurnerUI();
        ui.SetModuleProgress(progress->progress, progress->text, progress->user);

        ExportJob job;
        job.Clear();
        if (bufferMode) {
            RequireThat(SUCCEEDED(DiscDataSink().Init(sink, sinkValue, DiscMakerLogLevel())), E_FAIL);
            RequireThat(AttachDataSink(exporter, &DiscDataSink()) == 0, E_FAIL);
        } else {
            // Files are limited only in file mode, and conversion type 6 is handled as Blu-ray,
            // which gets no limit. This has to come before the flags are composed, because it can
            // set a bit in them.
            SetFileLimits(job, destination, info->splitPoint, conversionType == 6);
        }
        uint64_t flags = GetConversionExportFlags();
        if (bufferMode)
            flags += 0x10ull << 32;
        // The exporter starts a picture group at each chapter marker, so the
        // disc's chapters begin on their markers' frames.
        ChaptersOfOneExport chapters(exporter);
        if (chapters.Wanted(project))
            flags |= JOB_CHAPTERS;
        job.ep_pProject = project;
        job.ep_pExporter = exporter;
        job.ep_pUserInterface = &ui;
        // The length check above guarantees that the name and its closing zero fit.
        std::strcpy(job.ep_szFileName, destination);
        job.ep_lFormatMode = 1;
        job.ep_ulWriterFlags = GetConversionProfileWord();
        job.ep_ullFlags = flags;
        (void)backup.Store(exporter, job.ep_ulWriterFlags);
        CExportEngine engine;
        if (const HRESULT exported = engine.Export(&job); FAILED(exported))
            THROW_INFO_EXCEPTION(exported);
        // The file list and the format describe what was written, so they follow the export. The
        // format record is required in file mode: a null one makes the filling return false and
        // the conversion fail.
        if (!bufferMode) {
            FillDestinationFileList(engine, info);
            RequireThat(FillContentFormatFromMPEGEncoderSettings(format, false, nullptr), E_FAIL);
        }
        // Asked once more after the export, so that a stop by the user is reported as such even
        // when the engine returned success.
        if (const HRESULT cancel = ui.CheckContinue(); FAILED(cancel))
            THROW_INFO_EXCEPTION(cancel);
        // Set only when everything before it succeeded, so the module does not find it after an
        // error or a cancel.
        info->resultFlags |= 1;
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%s%s", kDiskMakerPrefix, "CDiscMaker::CBConvertMovie failed");
        e.Trace(DiscMakerLogLevel());
        result = e.GetResult();
    }
    (void)backup.Restore(CurrentDisc().exporter, true);
    // The sink is shared and the exporter outlives this call. Both are cleared on success and
    // failure, so the next export does not deliver to this caller's function.
    if (bufferMode) {
        (void)DiscDataSink().Init(nullptr, nullptr, DiscMakerLogLevel());
        (void)AttachDataSink(CurrentDisc().exporter, nullptr);
    }
    return MapModuleResult(result);
}

extern "C" int CBConvertMovie(void* project, int conversionType, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                              uint32_t, uint32_t, uint32_t, TConvertInfo* info, TContentFormat* format,
                              ModuleProgressFn progress, void* user, ModuleTextFn text)
{
    if (!info)
        return MapModuleResult(E_INVALIDARG);
    // The size must match exactly, because the conversion writes results into the record at the
    // offsets of this layout.
    if (info->cbSize != sizeof(TConvertInfo)) {
        LogPrintf(DiscMakerLogLevel(), "%swrong TConvertInfo::cbSize!", kDiskMakerPrefix);
        return 1;
    }
    // The null sink passed on below selects file mode. The eight unnamed numbers of the signature
    // are not used.
    const TProgressParms parms{sizeof(TProgressParms), progress, text, user};
    return ConvertMovieForDisc(static_cast<ProjektInfo*>(project), conversionType, info, format, &parms, nullptr,
                               nullptr);
}

extern "C" int CBConvertMovieBuf(void* project, int conversionType, TConvertInfoBuf* info, TContentFormat* format,
                                 const TProgressParms* progress, ModuleSinkFn sink, void* sinkValue)
{
    if (!info || info->cbSize != sizeof(TConvertInfoBuf)) {
        LogPrintf(DiscMakerLogLevel(), "%swrong TConvertInfoBuf::cbSize!", kDiskMakerPrefix);
        return 1;
    }
    // The smaller buffer record is widened to the full one, with -1 for no split point and no
    // destination.
    TConvertInfo full{};
    full.cbSize = sizeof full;
    full.splitPoint = -1;
    full.words[0] = info->words[0];
    full.words[1] = info->words[1];
    full.estimateOnly = info->estimateOnly;
    // Without a sink only an estimate is possible. Asking for a conversion then gives 1 and an
    // estimated size of 0.
    const int result = sink || full.estimateOnly
                           ? ConvertMovieForDisc(static_cast<ProjektInfo*>(project), conversionType, &full, format,
                                                 progress, sink, sinkValue)
                           : 1;
    info->estimatedSize = full.estimatedSize;
    return result;
}

namespace {

// The exporter's own aspect choice switched off, and the aspect set; a
// failure is only logged, the conversion goes on with what the exporter has.
void SetConversionAspect(IZQVideoExport* exporter, double aspect)
{
    HeldInterface<IZQExportSettings> settings(exporter, IID_IZQExportSettings);
    settings.Require();
    // The automatic choice goes off first, so that it does not compete with the aspect set below.
    ResetAutomaticAspect(settings.get(), kConvertFileName);
    SettingValue value{};
    value.sv_Size = sizeof value;
    value.sv_AspectRatio = aspect;
    value.sv_Code = SETTING_ASPECT;
    if (settings->DoWithSettings(&value, SETTING_ASPECT | SETTING_OP_SET) != S_OK)
        LogPrintf(DiscMakerLogLevel(), "%s: pSettings->DoWithSettings: set AspectRatio failed!", kConvertFileName);
}

} // namespace

// The names are easy to confuse: info->destination is the file to read, and the parameter called
// destination is the file to write.
extern "C" int CBConvertVideofile(const char* destination, int conversionType, uint32_t w0, uint32_t w1, uint32_t w2,
                                  uint32_t w3, uint32_t w4, uint32_t w5, uint32_t w6, uint32_t w7, TConvertInfo* info,
                                  TContentFormat* format, ModuleProgressFn progress, void* user, ModuleTextFn text)
{
    ProjektInfo* project = nullptr;
    CExporterSettingsBackup backup;
    HRESULT result = S_OK;
    try {
        RequireThat(info, E_FAIL);
        // A larger record is accepted here, unlike in CBConvertMovie, which is why the copy below
        // gets its own cbSize.
        RequireThat(info->cbSize >= sizeof(TConvertInfo), E_FAIL,
                    "Old RarAzuvi.dll (sizeof(TConvertInfo) > pConvertInfo->cbSize!)");
        CloseMarkedVIPs();
        CloseUnusedWaveProjekte();
        RequireThat(info->destination && *info->destination, E_FAIL);
        const ModuleFileProject made = CreateModuleFileProject("DVDIntro", info->destination, kFileProjectLength,
                                                               false);
        project = made.project;
        IZQVideoExport* exporter = CurrentDisc().exporter;
        // The settings are stored before the aspect changes. The inner conversion stores and
        // restores its own copy, which already contains the new aspect; only this outer one brings
        // back the caller's settings.
        if (const HRESULT stored = backup.Store(
                exporter, static_cast<uint32_t>(GetEncoderProfileForDiscType(CurrentDisc().type)));
            FAILED(stored))
            THROW_INFO_EXCEPTION(stored);
        // The project takes its aspect from the project of the object created for the file, passed
        // through MenuAspectOf, and the exporter is then set to the same value.
        project->pi_AspectRatio = MenuAspectOf(made.object->ple_PI->pi_AspectRatio);
        SetConversionAspect(exporter, project->pi_AspectRatio);
        // The movie's request, with the destination the module named as the
        // file to write and an empty second name.
        TConvertInfo movie = *info;
        movie.cbSize = sizeof movie;
        const std::string target = destination ? destination : "";
        char secondName[260] = "";
        movie.destination = target.c_str();
        movie.secondName = secondName;
        RequireThat(CBConvertMovie(project, conversionType, w0, w1, w2, w3, w4, w5, w6, w7, &movie, format, progress,
                                   user, text) == 0,
                    E_FAIL, "CDiscMaker::CBConvertMovie failed");
        info->sizeValid = movie.sizeValid;
        info->estimatedSize = movie.estimatedSize;
        std::memcpy(info->fileList, movie.fileList, sizeof info->fileList);
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%s%s failed", kDiskMakerPrefix, kConvertFileName);
        e.Trace(DiscMakerLogLevel());
        result = e.GetResult();
    }
    // The temporary project goes on every path; it is still null when the failure came before its
    // creation.
    if (project)
        DeleteProjekt(project);
    const HRESULT restored = backup.Restore(CurrentDisc().exporter, true);
    // The conversion's own error comes first; a failed restore is reported only when the
    // conversion succeeded.
    return MapModuleResult(FAILED(result) ? result : FAILED(restored) ? restored : S_OK);
}
