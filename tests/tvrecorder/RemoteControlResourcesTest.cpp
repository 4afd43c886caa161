// The recorder's remote-control resource module: switched to and back as
// the current resource handle, loaded from the program's folder only, and
// lending its bitmaps while it is current.
#include "tvrecorder/RemoteControlResources.h"

#include "ConfigTestFixture.h"
#include "TestSupport.h"

#include "gui/core/DIB.h"
#include "platform/mfc/WinApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <filesystem>

namespace {

class RemoteControlResourcesTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        FreeRemoteControlResources();
    }
    void TearDown() override
    {
        FreeRemoteControlResources();
        AfxSetResourceHandle(AfxGetInstanceHandle());
        InstalledProgramTest::TearDown();
    }
    static std::string BuiltModule() { return tev::test::BinaryDir() + "/app/" + kRemoteControlResourceModule; }
    void InstallModule() const
    {
        std::filesystem::copy_file(BuiltModule(), Root("prog/") + kRemoteControlResourceModule,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static bool OwnResourcesCurrent() { return AfxGetResourceHandle() == AfxGetInstanceHandle(); }
    // The width and height of a bitmap resource of the current module, 0 x 0 without it.
    static SIZE CurrentBitmap(WORD id)
    {
        CZQ_DIB picture;
        if (!picture.LoadFromResource(id))
            return SIZE{0, 0};
        return SIZE{picture.GetWidth(), picture.GetHeight()};
    }
};

TEST_F(RemoteControlResourcesTest, TheModuleOfTheProgramsFolderLendsItsStripsWhileItIsCurrent)
{
    EXPECT_FALSE(SwitchToRemoteControlResources(true)) << "not in the program's folder";
    EXPECT_TRUE(OwnResourcesCurrent());
    EXPECT_FALSE(SwitchToRemoteControlResources(false)) << "the program's own are current already";

    InstallModule();
    ASSERT_TRUE(SwitchToRemoteControlResources(true));
    EXPECT_FALSE(OwnResourcesCurrent());
    const HINSTANCE module = AfxGetResourceHandle();
    EXPECT_FALSE(SwitchToRemoteControlResources(true)) << "already current";
    EXPECT_EQ(AfxGetResourceHandle(), module);
    EXPECT_EQ(CurrentBitmap(7102).cx, 50 * 152);
    EXPECT_EQ(CurrentBitmap(7102).cy, 114);
    EXPECT_EQ(CurrentBitmap(7103).cx, 50 * 70);
    EXPECT_EQ(CurrentBitmap(7103).cy, 70);
    EXPECT_EQ(CurrentBitmap(7104).cx, 0) << "a bitmap the module lacks";

    EXPECT_TRUE(SwitchToRemoteControlResources(false));
    EXPECT_TRUE(OwnResourcesCurrent());
    EXPECT_EQ(CurrentBitmap(7102).cx, 0) << "the program's own resources have no such strip";
    EXPECT_TRUE(SwitchToRemoteControlResources(true)) << "loaded once, current again";
    EXPECT_EQ(AfxGetResourceHandle(), module);

    // Freed while current, the program's own resources take over.
    FreeRemoteControlResources();
    EXPECT_TRUE(OwnResourcesCurrent());
    std::filesystem::remove(Root("prog/") + kRemoteControlResourceModule);
    EXPECT_FALSE(SwitchToRemoteControlResources(true)) << "freed: it is loaded again, and is gone";
}

// Only an absolute path loads: a bare name would have the loader search.
TEST_F(RemoteControlResourcesTest, OnlyAnAbsolutePathLoads)
{
    InstallModule();
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(Root("prog"));
    EXPECT_FALSE(LoadRemoteControlResources(kRemoteControlResourceModule));
    EXPECT_FALSE(LoadRemoteControlResources((std::string("./") + kRemoteControlResourceModule).c_str()));
    std::filesystem::current_path(kept);
    EXPECT_FALSE(LoadRemoteControlResources((Root("prog/") + "none.so").c_str()));
    EXPECT_TRUE(LoadRemoteControlResources(BuiltModule().c_str()));
    EXPECT_TRUE(SwitchToRemoteControlResources(true));
    EXPECT_EQ(CurrentBitmap(7103).cy, 70);

    // A library that is no resource module loads but lends nothing.
    Dl_info mathLibrary{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &mathLibrary), 0);
    ASSERT_TRUE(LoadRemoteControlResources(mathLibrary.dli_fname));
    EXPECT_TRUE(SwitchToRemoteControlResources(true));
    EXPECT_EQ(CurrentBitmap(7103).cy, 0);
}

} // namespace
