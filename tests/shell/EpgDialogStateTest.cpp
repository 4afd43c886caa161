// The programme guide counts as open only while the recorder says so.
#include "shell/EpgDialogState.h"

#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

TEST(EpgDialogState, TheGuideIsOpenOnlyWhenTheRecorderSaysSo)
{
    EXPECT_FALSE(IsEpgDialogOpen()) << "no recorder: no guide";
    GetTvRecorderServices().IsEpgDialogWindowOpen = [] { return true; };
    EXPECT_TRUE(IsEpgDialogOpen());
    GetTvRecorderServices().IsEpgDialogWindowOpen = nullptr;
}
