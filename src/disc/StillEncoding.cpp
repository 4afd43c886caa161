/*
 * Makes an MPEG still by writing one bitmap as many times as its duration needs, through the
 * current disc's exporter. CBEncodeStillImage checks the request, turns the destination into an
 * .mpg name and works out the frame count before ConvertBitmapToMPEGForMenu encodes. The exporter
 * is shared with the movie encoding, so its status is saved first, then changed for the still, and
 * put back after success and failure alike. Failed steps throw CInfoException, which these two
 * functions catch and turn into their return values.
 */
#include "disc/StillEncoding.h"

#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscTypes.h"

#include "core/InfoException.h"
#include "core/Logger.h"
#include "export/ExportInterfaces.h"
#include "import/ImportInterfaces.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kModuleNameBuffer = 260;
constexpr const char* kConvertName = "CDiscMaker::ConvertBitmapToMPEGForMenu";

void RequireSucceeded(HRESULT result)
{
    // Success codes other than S_OK pass here, unlike in ReadStillSettings, which accepts S_OK
    // alone.
    if (FAILED(result))
        THROW_INFO_EXCEPTION(result);
}

// The frame size and rate of the exporter's settings, with the codes read
// in the record's valid-fields word.
bool ReadStillSettings(IZQExportSettings* settings, SettingValue* value)
{
    *value = SettingValue{};
    value->sv_Size = sizeof *value;
    // The copy is taken once the size field is set, as both records need it. A record of its own
    // for the rate keeps the second query from touching the frame size already read.
    SettingValue rate = *value;
    if (settings->DoWithSettings(value, SETTING_FRAME_SIZE | SETTING_OP_GET) != S_OK ||
        settings->DoWithSettings(&rate, SETTING_FRAME_RATE | SETTING_OP_GET) != S_OK)
        return false;
    value->sv_FrameRate = rate.sv_FrameRate;
    value->sv_Code = SETTING_FRAME_SIZE | SETTING_FRAME_RATE;
    return true;
}

void WriteStillFrames(IZQVideoExport* exporter, const BITMAPINFOHEADER* bitmap, double rate, int64_t frames,
                      ModuleProgressFn progress, void* user)
{
    for (int64_t i = 0; i < frames; ++i) {
        // Each time is worked out from the frame's index, so rounding does not add up: at 29.97
        // frames per second, frame 30 stands at 1001 ms. The rate must be above 0, which the
        // caller checks.
        const auto milliseconds = static_cast<int64_t>(static_cast<double>(i) * 1000.0 / rate);
        RequireSucceeded(exporter->WriteVideoFrame(2, milliseconds, bitmap, nullptr, 0));
        if (progress && frames > 1)
            progress(static_cast<int>(static_cast<uint64_t>(i) * 100 / static_cast<uint64_t>(frames)), user);
    }
}

} // namespace

uint32_t DibImageSize(const BITMAPINFOHEADER& header)
{
    // Rows are padded to whole groups of 32 bits: 5 pixels of 24 bits are 120 bits, which makes 16
    // bytes and not 15. With 4 rows the image takes 64 bytes, whether the height is 4 or -4.
    const int64_t stride = (static_cast<int64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    return static_cast<uint32_t>(stride * height);
}

uint32_t StillTypeProfile(int stillType)
{
    switch (stillType) {
    case 0:
    case 3: return 27;
    case 1: return 28;
    case 2: return 29;
    case 5: return 72;
    case 6: return 73;
    // 0 marks an unknown still type, and CBEncodeStillImage refuses it. The other values only pass
    // that test, since the encoding ignores the profile it is given.
    default: return 0;
    }
}

int64_t StillFrameCount(const TStillImageInfo& info)
{
    const int64_t value = info.duration.value;
    const double fps = info.ntsc ? 29.97 : 25.0;
    int64_t frames = 0;
    // The unit selects the divisor: 96000 in unit 0 and 2000 in unit 1 both mean 2 seconds, so 50
    // frames at 25 per second. At 29.97 the same time gives 59.94, cut to 59. Zero and negative
    // durations still give one frame.
    switch (info.duration.unit) {
    case 0: frames = static_cast<int64_t>(fps * static_cast<double>(value) / 48000.0); break;
    case 1: frames = static_cast<int64_t>(fps * static_cast<double>(value) / 1000.0); break;
    default: frames = static_cast<int64_t>(fps * static_cast<double>(value)); break;
    }
    return frames < 1 ? 1 : frames;
}

bool MakeMpgName(std::string* name)
{
    const size_t slash = name->find_last_of("/\\");
    const size_t dot = name->rfind('.');
    std::string changed = *name;
    // Only a dot behind the last slash starts an extension: "start.bmp" becomes "start.mpg", but
    // "my.menus/start" becomes "my.menus/start.mpg".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        changed.resize(dot);
    changed += ".mpg";
    if (changed.size() >= kModuleNameBuffer)
        return false;
    *name = changed;
    return true;
}

// Every still encodes at the menu profile, whatever the still type's own.
bool ConvertBitmapToMPEGForMenu(const std::string& destination, const BITMAPINFOHEADER* bitmap, uint32_t,
                                int64_t frames, ModuleProgressFn progress, void* user)
{
    IZQVideoExport* exporter = CurrentDisc().exporter;
    if (!exporter || destination.empty())
        return false;
    if (!bitmap)
        return false;
    std::vector<uint8_t> saved;
    bool writerOpen = false;
    HRESULT result = S_OK;
    HeldInterface<IZQStatus> status(exporter, IID_IZQStatus);
    HeldInterface<IZQExportSettings> settings(exporter, IID_IZQExportSettings);
    try {
        status.Require();
        settings.Require();
        // The first call only asks for the size, the second fills the buffer. Until then saved is
        // empty, which tells the end of the function that there is nothing to put back.
        uint64_t size = 0;
        RequireSucceeded(status->GetStatus(nullptr, &size, 0));
        RequireThat(size != 0, E_FAIL);
        saved.resize(static_cast<size_t>(size));
        RequireSucceeded(status->GetStatus(saved.data(), &size, 0));

        SettingValue value;
        RequireThat(ReadStillSettings(settings.get(), &value), E_FAIL);
        RequireSucceeded(status->SetStatus(nullptr, 0, kMenuStillProfile));
        // The profile just set can bring its own size and rate, so the record is read afresh
        // before the bitmap's size goes into it.
        RequireThat(ReadStillSettings(settings.get(), &value), E_FAIL);
        value.sv_Width = bitmap->biWidth;
        value.sv_Height = bitmap->biHeight < 0 ? -bitmap->biHeight : bitmap->biHeight;
        LogPrintf(DiscMakerLogLevel(), "%s: BitmapResolution=%dx%d", kConvertName, value.sv_Width, value.sv_Height);
        RequireThat(settings->DoWithSettings(&value, SETTING_FRAME_SIZE | SETTING_OP_SET) == S_OK, E_FAIL,
                    "pSettings->DoWithSettings failed");
        RequireThat(ReadStillSettings(settings.get(), &value), E_FAIL);
        RequireThat((value.sv_Code & SETTING_FRAME_RATE) && value.sv_FrameRate > 0, E_FAIL);

        RequireSucceeded(exporter->InitWriter(destination.c_str(), bitmap, 1, nullptr, 0));
        writerOpen = true;
        WriteStillFrames(exporter, bitmap, value.sv_FrameRate, frames, progress, user);
        // Cleared before the call, so that a CloseWriter that fails is not repeated by the handler
        // below.
        writerOpen = false;
        result = exporter->CloseWriter();
        RequireSucceeded(result);
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%s failed!", kConvertName);
        e.Trace(DiscMakerLogLevel());
        result = e.GetResult();
        if (writerOpen)
            (void)exporter->CloseWriter();
    }
    // The movie encoder's settings survive every menu still.
    if (!saved.empty() && status) {
        const auto flag = static_cast<uint32_t>(GetEncoderProfileForDiscType(CurrentDisc().type));
        const HRESULT restored = status->SetStatus(saved.data(), saved.size(), flag);
        // An earlier error is kept. A failed restore only counts when the still itself went well,
        // and then makes the whole call fail.
        if (FAILED(restored) && !FAILED(result))
            result = restored;
    }
    return !FAILED(result);
}

extern "C" int CBEncodeStillImage(BITMAPINFOHEADER* bitmap, int stillType, TStillImageInfo info)
{
    HRESULT result = E_FAIL;
    try {
        RequireThat(bitmap && info.destination && *info.destination, E_FAIL);
        std::string name(info.destination, strnlen(info.destination, kModuleNameBuffer - 1));
        // The module's buffer holds 260 bytes: a name that would outgrow it stays as it is.
        RequireThat(MakeMpgName(&name), E_FAIL, "destination name too long");
        // The caller's buffer takes the new name, so it must hold 260 bytes. MakeMpgName lets at
        // most 259 characters through, which leaves room for the terminator.
        std::memcpy(info.destination, name.c_str(), name.size() + 1);
        if (const uint32_t size = DibImageSize(*bitmap); bitmap->biSizeImage != size)
            bitmap->biSizeImage = size;
        const uint32_t profile = StillTypeProfile(stillType);
        RequireThat(profile != 0, E_FAIL);
        RequireThat(ConvertBitmapToMPEGForMenu(name, bitmap, profile, StillFrameCount(info), info.progress, info.user),
                    E_FAIL);
        result = S_OK;
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%s%s", kDiskMakerPrefix, "CDiscMaker::CBEncodeStillImage failed");
        e.Trace(DiscMakerLogLevel());
        result = e.GetResult();
    }
    return MapModuleResult(result);
}
