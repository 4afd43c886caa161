// The object helpers hand the object's start position to the video output
// and the views, and nothing for a missing object or project.
#include "shell/ObjectReveal.h"

#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"
#include "listeners/VideoServices.h"
#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Puts recording functions into the video, view and recorder services and compares the calls that
// the object helpers make through them. Draw and Scroll write each call as a line of text into the
// shared g_calls, so order, position and mode are checked in one comparison. The helpers run first
// with the entries unfilled, then with a null object or project, and last with both present.
std::vector<std::string> g_calls;

void Draw(PlayListEntry*, int32_t position, int mode)
{
    g_calls.push_back("draw " + std::to_string(position) + " " + std::to_string(mode));
}
void Scroll(ProjektInfo*, int32_t position, int alignment)
{
    g_calls.push_back("scroll " + std::to_string(position) + " " + std::to_string(alignment));
}
bool GuideOpen() { return true; }

} // namespace

TEST(ObjectReveal, StartPositionGoesToTheOutputAndTheView)
{
    auto object = std::make_unique<PlayListEntry>();
    object->ple_StartZeit = 44100;
    auto project = std::make_unique<ProjektInfo>();
    EXPECT_FALSE(IsEpgDialogOpen()) << "no recorder: no guide";
    ShowObjectStartFrame(object.get()); // nothing filled in: nothing happens

    GetVideoServices().DrawObjectVideoFrame = Draw;
    GetViewServices().ScrollViewToPosition = Scroll;
    GetTvRecorderServices().IsEpgDialogWindowOpen = GuideOpen;
    // These calls come after the entries are filled, so an empty g_calls shows that the helpers
    // themselves stop at a null object or project.
    ShowObjectStartFrame(nullptr);
    ScrollViewToObject(project.get(), nullptr);
    ScrollViewToObject(nullptr, object.get());
    EXPECT_TRUE(g_calls.empty());
    ShowObjectStartFrame(object.get());
    ScrollViewToObject(project.get(), object.get());
    // 44100 is ple_StartZeit passed on unchanged; the 1 after it is the mode or alignment that the
    // helper adds itself.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"draw 44100 1", "scroll 44100 1"}));
    EXPECT_TRUE(IsEpgDialogOpen());
    // The service tables outlive the test, so the entries are emptied again for the tests that
    // follow.
    GetVideoServices().DrawObjectVideoFrame = nullptr;
    GetViewServices().ScrollViewToPosition = nullptr;
    GetTvRecorderServices().IsEpgDialogWindowOpen = nullptr;
}
