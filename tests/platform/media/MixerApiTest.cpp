// The mixer API over a mixer model: what it refuses, list texts, and
// fader values kept within their bounds.
#include "platform/media/Mixer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One recording destination without sources. Its list has two items with the first one set, and
// its fader runs from 0 to 100 and starts at 50.
MixerModel OneLineModel()
{
    MixerModel model{"Api Card", {}};
    model.destinations.push_back({{MIXERLINE_COMPONENTTYPE_DST_WAVEIN,
                                   "Rec",
                                   "Recording",
                                   {{MIXERCONTROL_CONTROLTYPE_MUX, "Mux", "Mux", 0, 1, {"Line In", "Tuner"}, {1, 0}},
                                    {MIXERCONTROL_CONTROLTYPE_VOLUME, "Volume", "Volume", 0, 100, {}, {50}}}},
                                  {}});
    return model;
}

// Opens the model's mixer and fetches its two controls for each test. The tests rely on their
// order: index 0 is the list and index 1 the fader.
class MixerApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The card is looked up by name, so the test doesn't depend on which device number it got
        // or on what other mixers exist.
        for (UINT d = 0; d < mixerGetNumDevs(); ++d) {
            MIXERCAPS caps{};
            if (mixerGetDevCaps(d, &caps, sizeof caps) == MMSYSERR_NOERROR &&
                std::strcmp(caps.szPname, "Api Card") == 0) {
                ASSERT_EQ(mixerOpen(&mixer, d, 0, 0, 0), MMSYSERR_NOERROR);
            }
        }
        // Stays null if no device bore the name; stopping here keeps the calls below from running
        // on a null handle.
        ASSERT_TRUE(mixer);
        MIXERLINE line{};
        line.cbStruct = sizeof line;
        ASSERT_EQ(mixerGetLineInfo(mixer, &line, MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_NOERROR);
        // Asks for both controls of the line at once. The IDs that come back in the array are what
        // Set and Get address later.
        MIXERLINECONTROLS request{sizeof request, line.dwLineID, 0, 2, sizeof(MIXERCONTROL), controls};
        ASSERT_EQ(mixerGetLineControls(mixer, &request, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_NOERROR);
    }
    void TearDown() override { mixerClose(mixer); }
    // Takes an index into the fetched controls, not a control ID, and passes the item count
    // through unchanged so that tests can send wrong ones.
    MMRESULT Set(DWORD control, DWORD items, LONG* values)
    {
        MIXERCONTROLDETAILS details{sizeof details, controls[control].dwControlID, 1, items, sizeof(DWORD), values};
        return mixerSetControlDetails(mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE);
    }
    MMRESULT Get(DWORD control, DWORD items, LONG* values, DWORD flags = MIXER_GETCONTROLDETAILSF_VALUE,
                 DWORD size = sizeof(DWORD))
    {
        MIXERCONTROLDETAILS details{sizeof details, controls[control].dwControlID, 1, items, size, values};
        return mixerGetControlDetails(mixer, &details, flags);
    }

    // Constructed before SetUp searches for the card and destroyed after TearDown has closed the
    // mixer.
    CRegisteredMixerModel model{OneLineModel()};
    HMIXER mixer = nullptr;
    MIXERCONTROL controls[2]{};
};

TEST_F(MixerApiTest, DetailsMustNameEveryItemOfAListAndOneValueOfAFader)
{
    LONG values[4] = {0, 1, 0, 0};
    EXPECT_EQ(Set(0, 1, values), MMSYSERR_INVALPARAM) << "one item of two";
    EXPECT_EQ(Get(0, 3, values), MMSYSERR_INVALPARAM);
    EXPECT_EQ(Set(1, 2, values), MMSYSERR_INVALPARAM) << "a fader has one value";
    EXPECT_EQ(Get(0, 2, values, MIXER_GETCONTROLDETAILSF_VALUE, 2), MMSYSERR_INVALPARAM) << "a short detail size";
    EXPECT_EQ(Set(0, 2, values), MMSYSERR_NOERROR);
    // The accepted call moved the selection from the first item to the second, {1, 0} to {0, 1}.
    EXPECT_EQ(model.Current().destinations[0].line.controls[0].values, (std::vector<LONG>{0, 1}));

    LONG loud = 250;
    // A fader is addressed with an item count of 0. The value 250 is accepted rather than refused,
    // and is stored as the upper bound, 100.
    EXPECT_EQ(Set(1, 0, &loud), MMSYSERR_NOERROR);
    EXPECT_EQ(model.Current().destinations[0].line.controls[1].values[0], 100) << "kept within the fader's bounds";

    MIXERCONTROLDETAILS_LISTTEXT texts[2]{};
    // For list texts the detail size is that of one text record, and the buffer holds one record
    // per item.
    EXPECT_EQ(Get(0, 2, reinterpret_cast<LONG*>(texts), MIXER_GETCONTROLDETAILSF_LISTTEXT, sizeof texts[0]),
              MMSYSERR_NOERROR);
    EXPECT_STREQ(texts[1].szName, "Tuner");
    EXPECT_EQ(Get(1, 0, reinterpret_cast<LONG*>(texts), MIXER_GETCONTROLDETAILSF_LISTTEXT, sizeof texts[0]),
              MMSYSERR_INVALPARAM)
        << "a fader has no list";

    MIXERCONTROLDETAILS unknown{sizeof unknown, 0x00FF0000, 1, 0, sizeof(DWORD), values};
    EXPECT_EQ(mixerSetControlDetails(mixer, &unknown, MIXER_SETCONTROLDETAILSF_VALUE), MIXERR_INVALCONTROL);
    // The control ID is unknown here too, yet the null handle is what gets reported.
    EXPECT_EQ(mixerSetControlDetails(nullptr, &unknown, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_INVALHANDLE);
    MIXERLINE missing{};
    missing.cbStruct = sizeof missing;
    missing.dwDestination = 1;
    EXPECT_EQ(mixerGetLineInfo(mixer, &missing, MIXER_GETLINEINFOF_DESTINATION), MIXERR_INVALLINE);
    missing.dwDestination = 0;
    missing.dwSource = 0;
    EXPECT_EQ(mixerGetLineInfo(mixer, &missing, MIXER_GETLINEINFOF_SOURCE), MIXERR_INVALLINE) << "no sources";
    HMIXER none = nullptr;
    // Device numbers start at 0, so the count itself is the first number out of range.
    EXPECT_EQ(mixerOpen(&none, mixerGetNumDevs(), 0, 0, 0), MMSYSERR_BADDEVICEID);
}

} // namespace
