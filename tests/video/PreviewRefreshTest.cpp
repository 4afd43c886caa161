// Rebuilding the preview at a new precision: the engine takes the precision
// and the reader of every source of every arrangement is asked, once, for
// the colour format.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "import/ImportInterfaces.h"
#include "platform/dshow/MediaTypes.h"
#include "video/ObjectGeometry.h"
#include "video/ReaderFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A reader that records the colour formats it is asked for; it takes RGB24 only.
class FormatRecordingReader final : public IZQColorFormatSupport {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!IsEqualIID(iid, IID_IZQColorFormatSupport) && !IsEqualIID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        *object = static_cast<IZQColorFormatSupport*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT SetColorFormat(GUID subtype, LONG, DWORD) override
    {
        asked.push_back(subtype);
        return IsEqualGUID(subtype, MEDIASUBTYPE_RGB24) ? S_OK : E_FAIL;
    }

    std::vector<GUID> asked;
    ULONG references = 1;
};

class PreviewRefresh : public ModelFixture {
protected:
    void TearDown() override
    {
        GetVideoGeometrySettings().realtimePrecision = m_precision;
        ModelFixture::TearDown();
    }
    // A source project whose video the reader gives.
    static ProjektInfo SourceReadBy(FormatRecordingReader& reader)
    {
        ProjektInfo source{};
        source.pi_VideoReader = static_cast<IUnknown*>(&reader);
        return source;
    }

private:
    int32_t m_precision = GetVideoGeometrySettings().realtimePrecision;
};

TEST_F(PreviewRefresh, EveryArrangementsReadersAreAskedOnceAndThePrecisionIsTaken)
{
    FormatRecordingReader shared, own;
    ProjektInfo sharedSource = SourceReadBy(shared), ownSource = SourceReadBy(own);
    ArrangementBuilder first(2), second(1, false);
    first.Add(0, 0, 100)->ple_PI = &sharedSource;
    first.Add(1, 0, 100)->ple_PI = &sharedSource;
    first.Add(1, 200, 300); // no source project
    second.Add(0, 0, 100)->ple_PI = &ownSource;

    EXPECT_EQ(ForEachVIPRefreshVideo(4, 0x1240D, MEDIASUBTYPE_RGB24), 2);
    EXPECT_EQ(GetVideoGeometrySettings().realtimePrecision, 4);
    ASSERT_EQ(shared.asked.size(), 1u) << "a reader used twice is asked once";
    EXPECT_TRUE(IsEqualGUID(shared.asked[0], MEDIASUBTYPE_RGB24));
    EXPECT_EQ(own.asked.size(), 1u) << "an arrangement in no view is refreshed too";

    // A format the readers refuse counts none of them, the precision is still taken.
    EXPECT_EQ(ForEachVIPRefreshVideo(0x20001, ~0u, MEDIASUBTYPE_YUY2), 0);
    EXPECT_EQ(GetVideoGeometrySettings().realtimePrecision, 0x20001);
    EXPECT_EQ(shared.references, 1u) << "every interface asked for is released";
}

} // namespace
