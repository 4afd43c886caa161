// 3D transition files (morph and tiles) loaded through the loader: projects of the video
// plug-in host.
#include "EditingFixture.h"

#include "import/FileKinds.h"
#include "projectfiles/ProjectLoader.h"
#include "video/VfxPluginHost.h"

#include <fstream>

namespace editing {
namespace {

class VideoPluginFiles : public EditingTest {
protected:
    ProjektInfo* Movie()
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        return CreateProjekt(&params, 0);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir / ("media/" + name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(VideoPluginFiles, A3DTransitionFileLoadsAsAPluginProjectUnderItsOwnName)
{
    ProjektInfo* movie = Movie();
    ASSERT_NE(movie, nullptr);
    InstallVfxPluginServices(); // the import's test of ".T3D" files
    struct Row {
        const char* name;
        int kind;
    };
    for (const Row& row : {Row{"wave.M3D", IFK_3D_OBJECT}, Row{"tiles.T3D", IFK_3D_TITLE}}) {
        SCOPED_TRACE(row.name);
        const std::string file = Write(row.name, "3D");
        ASSERT_EQ(GetImportFileType(file.c_str(), __FILE__, __LINE__), row.kind);
        ProjektInfo* loaded = nullptr;
        ASSERT_EQ(LoadProjectEx(&loaded, file.c_str(), LOAD_MODE_EDIT, movie, LF_NO_REUSE, 0, -1, 120.0f, nullptr),
                  S_OK);
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded->pi_MediaFlags & 0x4000, 0u) << "a generated medium";
        EXPECT_EQ(loaded->pi_Periods, movie->pi_Periods);
        EXPECT_STREQ(loaded->pi_FileName, row.name);
        EXPECT_EQ(std::string(loaded->pi_DirName), GetDirectoryString(file.c_str()));
        EXPECT_EQ(LoadProjectEx(&loaded, file.c_str(), LOAD_MODE_AUXILIARY, movie, LF_NO_REUSE, 0, -1, 120.0f, nullptr),
                  E_PROJECT_NOT_LOADED)
            << "no video effect as an auxiliary file";
    }
    RemoveVfxPluginServices();
}

} // namespace
} // namespace editing
