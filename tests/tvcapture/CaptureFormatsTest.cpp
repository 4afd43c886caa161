#include "tvcapture/CaptureFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// clang-format off
constexpr GUID kMpeg2Video = {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
constexpr GUID kFormatVideoInfo = {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
// clang-format on

CaptureCapability Capability(REFGUID subtype, int32_t minW, int32_t minH, int32_t maxW, int32_t maxH, int64_t lo,
                             int64_t hi, int64_t own = 0)
{
    CaptureCapability c;
    c.record.mediaType.majortype = MEDIATYPE_Video;
    c.record.mediaType.subtype = subtype;
    c.record.caps.MinOutputSize = {minW, minH};
    c.record.caps.MaxOutputSize = {maxW, maxH};
    c.record.caps.MinFrameInterval = lo;
    c.record.caps.MaxFrameInterval = hi;
    c.record.info.AvgTimePerFrame = own;
    return c;
}

TEST(CaptureFormats, RequestsAgainstCapabilitySets)
{
    const CaptureCapability pal = Capability(MEDIASUBTYPE_YUY2, 720, 576, 720, 576, 400000, 400000);
    const CaptureCapability ntsc = Capability(MEDIASUBTYPE_YUY2, 720, 480, 720, 480, 333667, 333667);
    const CaptureCapability webcam = Capability(MEDIASUBTYPE_RGB24, 160, 120, 640, 480, 666666, 333333);
    const CaptureCapability slow = Capability(MEDIASUBTYPE_YUY2, 720, 576, 720, 576, 500000, 600000);
    const CaptureCapability near = Capability(MEDIASUBTYPE_YUY2, 720, 576, 720, 576, 350000, 360000);
    const CaptureCapability own = Capability(MEDIASUBTYPE_RGB24, 320, 240, 320, 240, 0, 0, 500000);
    struct Case {
        std::string what;
        CaptureFormatTable capture, preview;
        FormatRequest request;
        int exact, nearest;
        int64_t exactDuration = 0, nearestDuration = 0; // in out when found
    };
    auto request = [](uint32_t num, uint32_t den, int32_t w, int32_t h, int16_t kind = PIN_KIND_CAPTURE,
                      GUID subtype = GUID_NULL, GUID major = GUID_NULL) {
        FormatRequest r;
        r.rateNumerator = num;
        r.rateDenominator = den;
        r.width = w;
        r.height = h;
        r.pinKind = kind;
        r.subtype = subtype;
        r.majortype = major;
        return r;
    };
    const Case cases[] = {
        {"29.97 as 30000/1001", {ntsc}, {}, request(30000, 1001, 720, 480), 1, 1, 333667, 0},
        {"fixed interval takes 400100", {pal}, {}, request(10'000'000, 400100, 720, 576), 1, 1, 400100, 400000},
        {"but not 400300", {pal}, {}, request(10'000'000, 400300, 720, 576), 0, 1, 0, 400000},
        {"30 fps against 25", {pal}, {}, request(30, 1, 720, 576), 0, 0},
        {"25 fps in a range", {webcam}, {}, request(25, 1, 320, 240), 1, 1, 400000, 0},
        {"30 fps at the range's end", {webcam}, {}, request(30, 1, 640, 480), 1, 1, 333333, 0},
        {"size outside", {webcam}, {}, request(25, 1, 800, 600), 0, 0},
        {"subtype differs", {webcam}, {}, request(25, 1, 320, 240, PIN_KIND_CAPTURE, MEDIASUBTYPE_YUY2), 0, 0},
        {"major type differs",
         {webcam},
         {},
         request(25, 1, 320, 240, PIN_KIND_CAPTURE, GUID_NULL, FORMAT_VideoInfo2),
         0,
         0},
        {"MPEG request without an MPEG entry",
         {pal},
         {},
         request(25, 1, 352, 288, PIN_KIND_CAPTURE, kMpeg2Video),
         0,
         0},
        {"its own duration", {own}, {}, request(20, 1, 320, 240), 1, 0, 500000, 0},
        {"nearest end", {slow, near}, {}, request(30, 1, 720, 576), 0, 1, 0, 350000},
        {"preview falls back on the capture table",
         {pal},
         {},
         request(25, 1, 720, 576, PIN_KIND_PREVIEW),
         1,
         0,
         400000,
         0},
        {"preview table", {pal}, {ntsc}, request(30000, 1001, 720, 480, PIN_KIND_PREVIEW), 1, 1, 333667, 0},
        {"other pin kind", {pal}, {pal}, request(25, 1, 720, 576, 3), 0, 0},
        {"numerator 0", {pal, webcam}, {pal}, request(0, 1, 720, 576), 0, 0},
        {"empty table", {}, {}, request(25, 1, 720, 576), 0, 0},
    };
    for (const Case& c : cases) {
        CaptureFormatTables tables;
        tables.capture = c.capture;
        tables.preview = c.preview;
        tables.hasPreviewPin = true;
        for (const bool nearest : {false, true}) {
            VideoFormatRecord out{};
            FormatRequest r = c.request;
            r.out = &out;
            const int found = nearest ? FindNearestFormat(tables, r) : FindMatchingFormat(tables, r);
            const int wanted = nearest ? c.nearest : c.exact;
            EXPECT_EQ(found, wanted) << c.what << (nearest ? ", nearest" : ", exact");
            const int64_t duration = nearest ? c.nearestDuration : c.exactDuration;
            if (found && duration) {
                EXPECT_EQ(out.info.AvgTimePerFrame, duration) << c.what;
                EXPECT_EQ(out.info.bmiHeader.biWidth, r.width) << c.what;
                EXPECT_EQ(out.info.bmiHeader.biHeight, r.height) << c.what;
            }
        }
    }
}

TEST(CaptureFormats, MpegRequestsTakeTheFirstEntryOfTheirTypeAtTheRequestedSize)
{
    CaptureFormatTables tables;
    tables.capture = {Capability(MEDIASUBTYPE_YUY2, 720, 576, 720, 576, 400000, 400000),
                      Capability(kMpeg2Video, 720, 576, 720, 576, 400000, 400000)};
    VideoFormatRecord out{};
    FormatRequest r;
    r.rateNumerator = 30;
    r.width = 352;
    r.height = 288;
    r.subtype = kMpeg2Video;
    r.out = &out;
    ASSERT_EQ(FindMatchingFormat(tables, r), 1);
    EXPECT_EQ(out.mediaType.subtype, kMpeg2Video);
    EXPECT_EQ(out.info.bmiHeader.biWidth, 352);
    EXPECT_EQ(out.info.AvgTimePerFrame, 333333);
    r.out = nullptr;
    EXPECT_EQ(FindMatchingFormat(tables, r), 1) << "the output is optional";
}

TEST(CaptureFormats, InRangeNearestMatchCopiesTheEntryUnchanged)
{
    CaptureFormatTables tables;
    CaptureCapability range = Capability(MEDIASUBTYPE_RGB24, 160, 120, 640, 480, 333333, 666666, 400000);
    range.record.info.bmiHeader.biWidth = 640;
    tables.capture = {range};
    VideoFormatRecord out{};
    FormatRequest r;
    r.rateNumerator = 20;
    r.width = 320;
    r.height = 240;
    r.out = &out;
    ASSERT_EQ(FindNearestFormat(tables, r), 1);
    EXPECT_EQ(out.info.AvgTimePerFrame, 400000);
    EXPECT_EQ(out.info.bmiHeader.biWidth, 640);
}

PinCapability DvCapability(int32_t width, int32_t height, std::vector<BYTE>& block)
{
    PinCapability cap{};
    cap.type.majortype = MEDIATYPE_Video;
    cap.type.subtype = MEDIASUBTYPE_YUY2;
    cap.type.formattype = kFormatVideoInfo;
    block.assign(88, 0);
    VIDEOINFOHEADER2 head{};
    head.AvgTimePerFrame = 400000;
    head.dwBitRate = 28'800'000;
    std::memcpy(block.data(), &head, 48);
    BITMAPINFOHEADER bitmap{40, width, height, 1, 24, 0, DWORD(width * height * 3), 0, 0, 0, 0};
    std::memcpy(block.data() + 48, &bitmap, 40);
    cap.type.cbFormat = ULONG(block.size());
    cap.type.pbFormat = block.data();
    cap.caps.MinOutputSize = {88, 72};
    cap.caps.MaxOutputSize = {width, height};
    cap.caps.MinFrameInterval = cap.caps.MaxFrameInterval = 400000;
    return cap;
}

TEST(CaptureFormats, PinCapabilitiesMakeTheTableAndDvPinsTwoEntriesEach)
{
    std::vector<BYTE> first, second, third;
    const std::vector<PinCapability> caps = {DvCapability(720, 576, first), DvCapability(720, 576, second),
                                             DvCapability(720, 576, third)};
    VideoFormatRecord current{};
    CaptureFormatTable table(5);
    BuildPinCapabilityTable({caps[0], caps[1]}, true, &current, &table);
    ASSERT_EQ(table.size(), 4u) << "two DV capabilities give four entries";
    BuildPinCapabilityTable(caps, true, &current, &table);
    ASSERT_EQ(table.size(), 6u);
    // Capability i: full size over 2^(i/2), then over 2^(i/2 + 2).
    const int32_t widths[] = {720, 180, 720, 180, 360, 90};
    const int32_t heights[] = {576, 144, 576, 144, 288, 72};
    for (size_t i = 0; i < table.size(); ++i) {
        const CaptureStreamCaps& c = table[i].record.caps;
        EXPECT_EQ(c.MinOutputSize.cx, widths[i]) << i;
        EXPECT_EQ(c.MaxOutputSize.cx, widths[i]) << i;
        EXPECT_EQ(c.MinOutputSize.cy, heights[i]) << i;
        EXPECT_EQ(c.MaxOutputSize.cy, heights[i]) << i;
        EXPECT_EQ(table[i].formatBlock.size(), 88u) << "each entry owns its format block";
        EXPECT_EQ(table[i].record.info.AvgTimePerFrame, 400000);
        EXPECT_EQ(table[i].record.info.bmiHeader.biWidth, 720) << "the bitmap header moves to byte 72";
        EXPECT_EQ(table[i].record.info.dwBitRate, 28'800'000u);
        EXPECT_EQ(table[i].record.mediaType.formattype, kFormatVideoInfo);
        EXPECT_EQ(table[i].record.mediaType.cbFormat, 88u);
    }
    EXPECT_EQ(current.info.bmiHeader.biHeight, 576) << "the current format is the last capability's";

    BuildPinCapabilityTable(caps, false, &current, &table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[2].record.caps.MinOutputSize.cx, 88) << "other pins keep their sizes";
}

TEST(CaptureFormats, SecondVersionFormatsAreTakenWholeAndAMissingBlockIsNotCopied)
{
    VIDEOINFOHEADER2 head{};
    head.AvgTimePerFrame = 333667;
    head.dwPictAspectRatioX = 16;
    head.bmiHeader.biWidth = 720;
    head.bmiHeader.biHeight = 480;
    PinCapability second{};
    second.type.majortype = MEDIATYPE_Video;
    second.type.formattype = FORMAT_VideoInfo2;
    second.type.cbFormat = sizeof head;
    second.type.pbFormat = reinterpret_cast<BYTE*>(&head);
    PinCapability missing = second;
    missing.type.pbFormat = nullptr; // a size without a block
    VideoFormatRecord current{};
    CaptureFormatTable table;
    BuildPinCapabilityTable({second, missing}, false, &current, &table);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].record.info.AvgTimePerFrame, 333667);
    EXPECT_EQ(table[0].record.info.dwPictAspectRatioX, 16u);
    EXPECT_EQ(table[0].record.info.bmiHeader.biHeight, 480);
    EXPECT_EQ(table[0].formatBlock.size(), sizeof head);
    EXPECT_TRUE(table[1].formatBlock.empty());
    EXPECT_EQ(table[1].record.mediaType.cbFormat, 0u);
}

// A Video-for-Windows style pin that takes the formats `accepts` lets
// through and reports no capability values of its own.
class ProbedPin final : public CaptureFormatPin {
public:
    explicit ProbedPin(std::function<bool(const VideoFormatRecord&)> accepts) : m_accepts(std::move(accepts)) {}
    bool GetVideoFormat(VideoFormatRecord* record) override
    {
        *record = m_current;
        return true;
    }
    bool SetVideoFormat(REFGUID subtype, const VideoFormatRecord& record) override
    {
        ++tried;
        if (subtype != MEDIASUBTYPE_RGB24 || !m_accepts(record))
            return false;
        m_current = record;
        m_current.mediaType.subtype = subtype;
        return true;
    }
    int tried = 0;

private:
    std::function<bool(const VideoFormatRecord&)> m_accepts;
    VideoFormatRecord m_current{};
};

TEST(CaptureFormats, ProbingTriesSixtyFormats)
{
    ProbedPin all([](const VideoFormatRecord&) { return true; });
    CaptureFormatTable table;
    BuildProbedTable(all, &table);
    ASSERT_EQ(table.size(), 60u);
    EXPECT_EQ(all.tried, 60);
    // 640 x 480 at 25, 12.5 fps, then 320 x 240 at both; then 29.97.
    struct Row {
        int32_t width, height;
        int64_t duration;
    };
    const Row rows[] = {{640, 480, 400000}, {640, 480, 800000}, {320, 240, 400000}, {320, 240, 800000},
                        {640, 480, 333667}, {640, 480, 667333}, {720, 576, 333333}};
    const size_t at[] = {0, 1, 2, 3, 4, 5, 56};
    for (size_t i = 0; i < std::size(at); ++i) {
        const VideoFormatRecord& e = table[at[i]].record;
        EXPECT_EQ(e.info.bmiHeader.biWidth, rows[i].width) << at[i];
        EXPECT_EQ(e.info.bmiHeader.biHeight, rows[i].height) << at[i];
        EXPECT_EQ(e.info.AvgTimePerFrame, rows[i].duration) << at[i];
        EXPECT_EQ(e.caps.MinOutputSize.cx, rows[i].width) << "filled in";
        EXPECT_EQ(e.caps.MaxOutputSize.cy, rows[i].height);
        EXPECT_EQ(e.caps.MinFrameInterval, rows[i].duration);
        EXPECT_EQ(e.caps.MaxFrameInterval, rows[i].duration);
        EXPECT_TRUE(table[at[i]].formatBlock.empty());
    }
    EXPECT_EQ(table[0].record.info.bmiHeader.biSizeImage, 640u * 3 * 480);
    EXPECT_EQ(table[2].record.info.bmiHeader.biBitCount, 24);
    EXPECT_EQ(table[0].record.mediaType.lSampleSize, 640u * 3 * 480);
    EXPECT_EQ(table[0].record.mediaType.bFixedSizeSamples, 1);

    // Probed entries are matched as read ones are.
    CaptureFormatTables tables;
    tables.capture = table;
    FormatRequest r;
    r.rateNumerator = 30000;
    r.rateDenominator = 1001;
    r.width = 704;
    r.height = 480;
    EXPECT_EQ(FindMatchingFormat(tables, r), 1);

    ProbedPin fullSize([](const VideoFormatRecord& f) { return f.info.bmiHeader.biWidth >= 640; });
    BuildProbedTable(fullSize, &table);
    EXPECT_EQ(table.size(), 30u);
}

TEST(CaptureFormats, ProbeGivesTheFormatThePinTookAndNeverTriesARateOfZero)
{
    ProbedPin pin([](const VideoFormatRecord&) { return true; });
    VideoFormatRecord out{};
    ASSERT_EQ(ProbeCaptureFormat(pin, 30000, 1001, 704, 576, &out), 1);
    EXPECT_EQ(out.info.AvgTimePerFrame, 333667);
    EXPECT_EQ(out.info.bmiHeader.biSizeImage, DWORD((3 * 704 + 3) / 4 * 4 * 576));
    EXPECT_EQ(out.mediaType.subtype, MEDIASUBTYPE_RGB24) << "the format as the pin took it";
    EXPECT_EQ(ProbeCaptureFormat(pin, 0, 1, 704, 576, &out), 0);
    EXPECT_EQ(pin.tried, 1) << "a rate of 0 is never tried";
    ProbedPin none([](const VideoFormatRecord&) { return false; });
    EXPECT_EQ(ProbeCaptureFormat(none, 25, 1, 640, 480, &out), 0);
}

TEST(CaptureFormats, WantedDuration)
{
    struct Case {
        uint32_t num, den;
        bool adjust;
        int64_t duration;
    };
    const Case cases[] = {{30000, 1001, true, 333667}, {30000, 1001, false, 333666},
                          {25, 1, true, 400000},       {0, 1, true, 0},
                          {24000, 1001, true, 417083}, {4'000'000'000u, 1, false, 0}};
    for (const Case& c : cases) {
        FormatRequest r;
        r.rateNumerator = c.num;
        r.rateDenominator = c.den;
        EXPECT_EQ(WantedFrameDuration(r, c.adjust), c.duration) << c.num << "/" << c.den;
    }
    EXPECT_TRUE(IsMpegSubtype(kMpeg2Video));
    EXPECT_FALSE(IsMpegSubtype(GUID_NULL));
    EXPECT_FALSE(IsMpegSubtype(MEDIASUBTYPE_YUY2));
}

} // namespace
