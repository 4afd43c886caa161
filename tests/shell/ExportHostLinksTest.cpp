// The export engine's requests reach the program's requester: its buttons
// are counted from 1, the styles keep their meaning, a ticked answer is
// remembered under the request's key, and a close without a button is no
// button.
#include "RequesterFixture.h"

#include "export/ModuleHost.h"
#include "shell/ExportHostLinks.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

struct ExportRequests : Requester {
    void SetUp() override
    {
        Requester::SetUp();
        InstallExportHostLinks();
    }
    void TearDown() override
    {
        RemoveExportHostLinks();
        Requester::TearDown();
    }
    int Ask(uint32_t style, const char* key = nullptr)
    {
        FlexRequest request{};
        request.style = style;
        request.text = "Dividere il file?";
        request.buttons[0] = "Sì";
        request.buttons[1] = "No";
        request.buttons[2] = "Annulla";
        request.rememberMode = key ? 2 : 0;
        request.key = key;
        return GetExportHostServices().ShowFlexRequester(&request);
    }
};

TEST_F(ExportRequests, ButtonsCountFromOneAndKeyedAnswersAreRemembered)
{
    script.Queue({Press(2)});
    EXPECT_EQ(Ask(0), 2);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].captions[2], "Annulla");
    EXPECT_FALSE(script.seen[0].shown[3]) << "three buttons";
    script.Queue({Do(Kind::Close)});
    EXPECT_EQ(Ask(0x800), 3) << "Escape and close answer as the third button";
    script.Queue({Do(Kind::Close)});
    EXPECT_EQ(Ask(0), 0) << "closed without a button";

    script.Queue({Press(1, 1)});
    EXPECT_EQ(Ask(0, "SPLIT_DV_AND_REFERENCES"), 1);
    EXPECT_EQ(Ask(0, "SPLIT_DV_AND_REFERENCES"), 1);
    EXPECT_EQ(script.seen.size(), 4u) << "the remembered answer shows nothing";
}

} // namespace
