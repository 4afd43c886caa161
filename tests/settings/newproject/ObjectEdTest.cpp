// The object's properties on the offscreen screen: the information page's
// texts from its template alternatives and what its save writes (name,
// aspect, playing rate), the interlace page by the decoder of the material,
// what OK carries to the selected objects, the question for the objects of
// the same source, and the 16:9 and letterbox switches.
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "MemoryWaveProject.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"
#include "tests/support/ArrangementBuilder.h"

#include "core/SettingsServices.h"
#include "import/DecoderClassIds.h"
#include "import/ImportInterfaces.h"
#include "model/Undo.h"
#include "settings/newproject/ObjectEd.h"
#include "video/ObjectGeometry.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

using namespace tev::test;

namespace {

// Positions in the arrangement count in these units, 48000 to a second.
constexpr int32_t kSheetRate = 48000;
constexpr GUID kOtherDecoder = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr const char* kReaderDescription = "DV (Digital Video), dvvideo, 720x576";

TEST(ObjectInformationTexts, SizesAndTimeSpans)
{
    struct Case {
        uint64_t size;
        const char* shown;
    };
    // The unit changes exactly at 1024 and 1048576. One byte below a megabyte is 1023.999 kByte,
    // which rounds to the odd-looking "1024.0 kByte".
    const Case sizes[] = {
        {0, "0 Byte"}, {1023, "1023 Byte"}, {1024, "1.0 kByte"}, {1048575, "1024.0 kByte"}, {1048576, "1.0 MByte"},
    };
    for (const Case& c : sizes)
        EXPECT_EQ(FormatObjectFileSize("%ld Byte", "%.1f kByte", "%.1f MByte", c.size), c.shown) << c.size;
    // 3725 seconds are 3600 + 2 * 60 + 5. The doubled percent sign comes out as a single one,
    // leaving %03ldms as a format for the milliseconds to be filled in later.
    EXPECT_EQ(FormatTimeSpan("%Hh %Mmin %Ss %%03ldms", 3725), "01h 02min 05s %03ldms");
    EXPECT_EQ(FormatTimeSpan("%Ss", 59), "59s");
}

TEST(LetterboxBand, ThePictureIsCutToSixteenByNineAndNeverBeyondItsEdges)
{
    // The band is half of what exceeds the 16:9 height, rounded down. For 720x576 that height is
    // 720 * 9 / 16 = 405, and (576 - 405) / 2 = 85.5 gives 85. 1920x800 would need 1080 lines and
    // has fewer, so the band is 0 and not negative.
    const std::tuple<int32_t, int32_t, int32_t> cases[] = {
        {720, 576, 85}, {1024, 576, 0}, {1280, 720, 0}, {1920, 800, 0}, {640, 480, 60},
    };
    for (const auto& [w, h, band] : cases)
        EXPECT_EQ(LetterboxBand(w, h), band) << w << "x" << h;
}

// A video reader that names its decoder and reports a picture size and a
// description.
class NamedReader : public IZQVideoStream, public IZQVideoImportPlugIn {
public:
    explicit NamedReader(const GUID& decoder) : m_decoder(decoder) {}
    // Both base interfaces derive from IUnknown, so a request for it is answered through the video
    // stream each time; COM expects one identity pointer per object. The plug-in interface is how
    // the decoder can be asked for.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IZQVideoImportPlugIn))
            *object = static_cast<IZQVideoImportPlugIn*>(this);
        else if (IsEqualIID(iid, IID_IUnknown))
            *object = static_cast<IZQVideoStream*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    // Reaching zero deletes nothing, because the tests keep the reader on the stack.
    ULONG Release() override { return --m_references; }
    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override
    {
        FillImportPlugInInfo(info, nullptr, nullptr, "FFmpeg dvvideo");
        // The module's own id is no decoder's: only the decoder counts.
        info->ipi_ClassId = CLSID_DecoderDv;
        info->ipi_DecoderClassId = m_decoder;
        return S_OK;
    }
    HRESULT CheckFile(const char*, DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT InitVideoStream(const char*, GUID, DWORD) override { return E_NOTIMPL; }
    HRESULT ExitVideoStream() override { return S_OK; }
    HRESULT GetStreamInfo(VideoStreamInfo* info) override
    {
        info->vsi_Frame[2] = 720;
        info->vsi_Frame[3] = 576;
        info->vsi_FramesPerSecond = 25.0;
        // The mask declares that the description field is filled in.
        info->vsi_Mask = VSI_MASK_DESCRIPTION;
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description, "%s", kReaderDescription);
        return S_OK;
    }
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT EndFrameRead() override { return S_OK; }
    HRESULT GetVideoFrame(DWORD, LONGLONG*, LONGLONG*, BITMAPINFOHEADER**, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetStreamTime(DWORD, DWORD, LONGLONG*) override { return E_NOTIMPL; }

private:
    GUID m_decoder;
    std::atomic<ULONG> m_references{1};
};

// Answers to program settings under "section/key". It is global because the lambda that reads it
// captures nothing, and SetUp empties it so that no answer passes from one test to the next.
std::map<std::string, int32_t> g_sheetAnswers;

class ObjectProperties : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The sources are the tests' own; undo steps would close them as unused.
        g_KeepWaveProjekte = true;
        skin = std::make_unique<InstalledSkin>(temp.Path() / "skin");
        ASSERT_TRUE(
            main.CreateEx(0, PlainWindowClass(), "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        g_sheetAnswers.clear();
        // Settings without a prepared answer get the caller's own fallback, so a test lists only
        // the questions it wants to decide.
        GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
            const auto found = g_sheetAnswers.find(std::string(section) + "/" + key);
            return found == g_sheetAnswers.end() ? fallback : found->second;
        };
        built = std::make_unique<ArrangementBuilder>(2);
        p = built->vip;
        // With this rate an object's length in units divided by 48000 is its length in seconds.
        p->pi_Periods = kSheetRate;
        ASSERT_NE(CreateUndoProjekt(p), nullptr);
    }
    void TearDown() override
    {
        // The objects let go of their sources first, so that the arrangement, which is destroyed
        // later, holds no pointers to deleted projects.
        for (PlayListEntry* o : placed)
            o->ple_PI = nullptr;
        for (ProjektInfo* s : sources) {
            // The reader is a local object of a test and is gone by now, so the project must not
            // touch it while being deleted.
            s->pi_VideoReader = nullptr;
            DeleteProjekt(s);
        }
        built.reset();
        GetSettingsServices().GetProgramSetting = nullptr;
        main.DestroyWindow();
        skin.reset();
        g_KeepWaveProjekte = false;
        ModelFixture::TearDown();
    }
    // An object of a media kind on track 0 with a source project of its own
    // (or the given one).
    PlayListEntry* Place(int32_t start, uint32_t media, ProjektInfo* source = nullptr)
    {
        // Every object lasts two seconds, so starts three seconds apart do not overlap.
        PlayListEntry* o = built->Add(0, start, start + 2 * kSheetRate, media);
        if (!source) {
            source = CreateMemoryWaveProject("source.wav", 1000);
            source->pi_AspectRatio = 4.0 / 3.0;
            // Only sources made here are remembered for deletion. A source passed in is already on
            // the list and would otherwise be deleted twice.
            sources.push_back(source);
        }
        o->ple_PI = source;
        placed.push_back(o);
        return o;
    }

    using Sheet = Scripted<CObjectEd>;
    INT_PTR Run(PlayListEntry* object, std::function<void(Sheet&)> script)
    {
        Sheet sheet(&main);
        // The selection must be set before DoModal, since the pages are filled from it when the
        // sheet opens. The shown object is the one passed in; others join by their selected flag.
        sheet.InitSelection(p, object, MF_VIDEO_PICTURE_TITLE_MASK, PREVNEXT_MULTISELECTION, nullptr);
        sheet.script = std::move(script);
        return sheet.DoModal();
    }
    static std::string Text(CWnd* page, UINT id)
    {
        CString text;
        page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return static_cast<const char*>(text);
    }
    static void Type(CWnd* page, UINT id, const char* text) { page->SetDlgItemText(static_cast<int>(id), text); }

    std::unique_ptr<InstalledSkin> skin;
    CWnd main;
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    std::vector<ProjektInfo*> sources;
    std::vector<PlayListEntry*> placed;
};

TEST_F(ObjectProperties, APictureShowsNoRateAndKeepsTwentyNineCharactersOfAName)
{
    PlayListEntry* picture = Place(0, MF_PICTURE);
    std::string rate, label;
    int tabs = 0;
    EXPECT_EQ(Run(picture,
                  [&](Sheet& s) {
                      CWnd* page = s.InformationPage();
                      rate = Text(page, IDC_OBJED_RATE);
                      label = Text(page, IDC_OBJED_RATE_LABEL);
                      tabs = s.TabCount();
                      // 40 characters are typed and 29 remain: the 26 letters and the digits 0, 1
                      // and 2.
                      Type(page, IDC_OBJED_NAME, "abcdefghijklmnopqrstuvwxyz0123456789ABCD");
                      s.SendMessage(WM_COMMAND, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(tabs, 1) << "no video reader: no interlace page";
    EXPECT_EQ(rate, "Nessuna informazione");
    EXPECT_EQ(label, "Frequenza:");
    EXPECT_EQ(std::string(picture->ple_Name), "abcdefghijklmnopqrstuvwxyz012");
    EXPECT_TRUE(picture->ple_Flags & PLE_REDRAW);
}

TEST_F(ObjectProperties, AnAspectThatIsNoRatioChangesNothingAndANewOneGoesToOtherSources)
{
    PlayListEntry* shown = Place(0, MF_VIDEO);
    PlayListEntry* other = Place(3 * kSheetRate, MF_VIDEO);
    // This object shares the first one's source, so it can follow a change without being written
    // itself, while the other selected object has a source of its own and must be reached
    // separately.
    PlayListEntry* same = Place(6 * kSheetRate, MF_VIDEO, shown->ple_PI);
    other->ple_Flags |= PLE_SELECTED;
    same->ple_Flags |= PLE_SELECTED;
    g_sheetAnswers["Hidden Dialogs/HandleMultiselectionDialog"] = 1;
    // The text that is no ratio comes first, while everything is still at the 4:3 given by Place;
    // after 16:9 an unwanted change would be harder to tell.
    for (const char* typed : {"tre quarti", "16:9"}) {
        (void)Run(shown, [typed](Sheet& s) {
            Type(s.InformationPage(), IDC_OBJED_ASPECT, typed);
            s.SendMessage(WM_COMMAND, IDOK);
        });
        const bool ratio = std::string(typed) == "16:9";
        const double expected = ratio ? 16.0 / 9.0 : 4.0 / 3.0;
        EXPECT_NEAR(GetObjectAspectRatio(shown), expected, 1e-9) << typed;
        EXPECT_NEAR(GetObjectAspectRatio(other), expected, 1e-9) << typed << ": a selected object of another source";
    }
    EXPECT_NEAR(GetObjectAspectRatio(same), 16.0 / 9.0, 1e-9) << "shares the shown object's source";
}

TEST_F(ObjectProperties, ThePlayingRateOfSoundChangesOnlyForANewRate)
{
    PlayListEntry* sound = Place(0, MF_WAVEFILE);
    sound->ple_SI->si_Bits = 16;
    sound->ple_SI->si_Channels = 2;
    sound->ple_SI->si_Rate = 44100;
    const int32_t length = sound->ple_EndZeit - sound->ple_StartZeit;
    std::string resolution, shownRate, playTime;
    // An untouched field, a zero and the rate already shown must all leave the object's length
    // alone, since a new playing rate would stretch or shorten it.
    for (const char* typed : {"", "0", "48000"}) {
        (void)Run(sound, [&, typed](Sheet& s) {
            CWnd* page = s.InformationPage();
            resolution = Text(page, IDC_OBJED_RESOLUTION);
            shownRate = Text(page, IDC_OBJED_PLAY_RATE);
            playTime = Text(page, IDC_OBJED_OBJECT_TIME);
            Type(page, IDC_OBJED_COMMENT, "Intervista");
            // The empty case types nothing at all, so the field keeps the rate the sheet put
            // there.
            if (*typed)
                Type(page, IDC_OBJED_PLAY_RATE, typed);
            s.SendMessage(WM_COMMAND, IDOK);
        });
        EXPECT_EQ(sound->ple_EndZeit - sound->ple_StartZeit, length) << "'" << typed << "' changes nothing";
    }
    EXPECT_EQ(resolution, "16 bit (2 canali)");
    // The field shows 48000 although the sample information says 44100, so the playing rate is not
    // taken from that structure.
    EXPECT_EQ(shownRate, "48000");
    // The object's 96000 units at 48000 a second make two seconds.
    EXPECT_EQ(playTime, "00h 00min 02s 000ms");
    ASSERT_NE(sound->ple_PI->pi_InfoComment, nullptr);
    EXPECT_STREQ(sound->ple_PI->pi_InfoComment, "Intervista") << "a sound's comment belongs to its file";
}

TEST_F(ObjectProperties, OnlyTheKnownDecodersOfInterlacedVideoOfferTheFieldOrder)
{
    struct Case {
        GUID decoder;
        bool capable;
    };
    // The decoder's id decides. NamedReader reports the DV id as its module id in all three cases,
    // so the last one would pass as capable if the wrong field were read.
    const Case cases[] = {{CLSID_DecoderDv, true}, {CLSID_DecoderMpeg2Video, true}, {kOtherDecoder, false}};
    for (const Case& c : cases) {
        PlayListEntry* video = Place(0, MF_VIDEO);
        NamedReader reader(c.decoder);
        video->ple_PI->pi_VideoReader = static_cast<IZQVideoStream*>(&reader);
        // The extra 0x100 lies above the low byte and shows what a save does with such bits.
        SetObjectInterlaceFlags(video, INTERLACE_BOTTOM_FIRST | INTERLACE_AUTOMATIC | 0x100);
        bool bottomShown = false, topEnabled = false;
        int tabs = 0;
        std::string module, comment;
        (void)Run(video, [&](Sheet& s) {
            CWnd* page = s.InterlacePage();
            tabs = s.TabCount();
            module = Text(s.InformationPage(), IDC_OBJED_MODULE);
            comment = Text(s.InformationPage(), IDC_OBJED_COMMENT);
            bottomShown = page->IsDlgButtonChecked(IDC_OBJED_BOTTOM_FIRST) == BST_CHECKED;
            topEnabled = page->GetDlgItem(IDC_OBJED_TOP_FIRST)->IsWindowEnabled();
            s.SendMessage(WM_COMMAND, IDOK);
        });
        EXPECT_EQ(tabs, 2);
        EXPECT_EQ(module, "FFmpeg dvvideo");
        EXPECT_EQ(comment, kReaderDescription) << "without a comment of its own the reader describes the source";
        EXPECT_TRUE(!video->ple_Comment || !*video->ple_Comment) << "the description stays the reader's";
        EXPECT_EQ(bottomShown, c.capable);
        EXPECT_EQ(topEnabled, c.capable);
        // For a known decoder the two low flags survive and 0x100 is dropped. For the other one
        // the page offers no field order, and OK leaves no flags at all.
        EXPECT_EQ(GetObjectInterlaceFlags(video), c.capable ? INTERLACE_BOTTOM_FIRST | INTERLACE_AUTOMATIC : 0u)
            << "the bits above the low byte go with every save";
        // The reader ends with this round of the loop, so the source must forget it now.
        video->ple_PI->pi_VideoReader = nullptr;
        // Still selected, this object would be among those the next round's OK carries its values
        // to.
        video->ple_Flags &= ~PLE_SELECTED;
    }
}

TEST_F(ObjectProperties, ObjectsOfTheSameSourceTakeTheInterlacingWhenTheUserAgrees)
{
    PlayListEntry* first = Place(0, MF_VIDEO);
    PlayListEntry* second = Place(3 * kSheetRate, MF_VIDEO, first->ple_PI);
    PlayListEntry* elsewhere = Place(6 * kSheetRate, MF_VIDEO);
    SetObjectInterlaceFlags(first, INTERLACE_TOP_FIRST);
    // The refusal is tried first: once the user has agreed, the second object has the flags and a
    // later "no" could not be told from a "yes".
    for (int32_t answer : {2, 1}) {
        g_sheetAnswers["Hidden Dialogs/CheckInterlaceFlagsForAllPLEsSamePI"] = answer;
        CheckInterlaceFlagsForAllPLEsSamePI(p, first);
        EXPECT_EQ(GetObjectInterlaceFlags(second), answer == 1 ? INTERLACE_TOP_FIRST : 0u) << answer;
        // An object with another source is left out whichever answer is given.
        EXPECT_EQ(GetObjectInterlaceFlags(elsewhere), 0u);
    }
}

} // namespace
