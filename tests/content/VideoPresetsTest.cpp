// The presets of the video effect pages, read where the pages look for them
// in the copy beside the program: the picture optimisation page's automatic
// colour and exposure switch on what the brightness and cleaning pages show
// as such, and the rotation page lists its presets by name, each turning an
// object as its name says.
#include "ArrangementBuilder.h"
#include "ContentFixture.h"

#include "content/VideoPresetSet.h"
#include "editing/EffectFileCommands.h"
#include "editing/EffectFileLoading.h"
#include "effectpages/OptimizePage.h"
#include "effectpages/RotationPage.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "video/Quadrangles.h"

#include <cmath>

namespace {

namespace fs = std::filesystem;

class ShippedVideoPresets : public ContentTest {
protected:
    PlayListEntry* FreshObject() { return builder.Add(0, 0, 48000); }
    bool InstalledHere(const std::string& path) const
    {
        return fs::is_regular_file(path) && path.rfind(Content().string(), 0) == 0;
    }
    ArrangementBuilder builder{1};
};

TEST_F(ShippedVideoPresets, TheAutomaticColourAndExposureSwitchOnTheirEffects)
{
    struct Case {
        std::string path;
        bool colour;
    };
    for (const Case& c : {Case{AutoColorPresetPath(), true}, Case{AutoExposurePresetPath(), false}}) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(InstalledHere(c.path));
        PlayListEntry* object = FreshObject();
        SFXSetActive(object, RFX_CONTRAST); // the object's own effects stay
        ASSERT_EQ(LoadEffectFileLockedEx(object, c.path.c_str(), true, true, false), 1);
        EXPECT_TRUE(SFXIsActive(object, FX_COLOR_RED_AUTO_EXPOSURE));
        EXPECT_EQ(SFXIsActive(object, FX_COLOR_GREEN_AUTO_COLOR), c.colour);
        EXPECT_EQ(SFXIsActive(object, FX_COLOR_BLUE_AUTO_COLOR), c.colour);
        EXPECT_EQ(object->ple_FXValues[FX_COLOR_RED_AUTO_EXPOSURE], 0x10002);
        EXPECT_TRUE(SFXIsActive(object, RFX_CONTRAST));
        for (int32_t id : {RFX_ROTATION_Z, RFX_SATURATION, RFX_SHARPEN})
            EXPECT_FALSE(SFXIsActive(object, id)) << id;
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

TEST_F(ShippedVideoPresets, TheRotationPageListsItsPresetsByNameAndEachTurnsAsNamed)
{
    const std::string folder = CEasyFx_RotSubPage::PresetFolder();
    const std::map<std::string, std::string> presets = ReadRotationPresets(folder);
    ASSERT_EQ(presets.size(), std::size(kShippedRotationPresets)) << folder;
    for (const RotationPresetLook& look : kShippedRotationPresets) {
        SCOPED_TRACE(look.name);
        const auto preset = presets.find(look.name);
        ASSERT_NE(preset, presets.end());
        EXPECT_TRUE(InstalledHere(preset->second)) << preset->second;
        PlayListEntry* object = FreshObject();
        ASSERT_EQ(LoadEffectFileDefault(object, preset->second.c_str(), true), 1);
        const std::pair<int32_t, double> turns[] = {
            {FX_ROTATION_X, look.x}, {FX_ROTATION_Y, look.y}, {RFX_ROTATION_Z, look.z}};
        for (const auto& [id, degrees] : turns) {
            EXPECT_EQ(SFXIsActive(object, id), degrees != 0) << id;
            if (degrees != 0) {
                EXPECT_NEAR(std::remainder(GetStaticRotationDegrees(object, id) - degrees, 360.0), 0.0, 0.01) << id;
            }
        }
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

} // namespace
