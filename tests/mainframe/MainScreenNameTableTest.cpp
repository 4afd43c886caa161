// The main-screen name table as a dialog's designer receives it.
#include "mainframe/MainScreenNameTable.h"

#include "gui/dialogs/BeautyDialogDesigner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(MainScreenNameTable, EveryNameReachesTheDesignerWithItsId)
{
    ASSERT_EQ(MainScreenNameTable().size(), 124u);
    CZQ_BeautyDialogDesigner designer;
    RegisterMainScreenNames(designer);
    struct Case {
        const char* name;
        int id;
    };
    for (const Case& c :
         {Case{"ID_DRAWMODE_ARRANGER", 34736}, Case{"eMouseModeIntelli", 482}, Case{"ID_CONTEXT_HELP", 57669},
          Case{"ID_EXPORT_ARRANGEMENT", 33473}, Case{"IDC_ACTIVE_FRAME", 8614}, Case{"ID_SERVICE_017", 52016}})
        EXPECT_EQ(designer.GetControlId(c.name), c.id) << c.name;
    std::set<std::string> names;
    for (const MainScreenName& entry : MainScreenNameTable())
        names.insert(entry.name);
    EXPECT_EQ(names.size(), 123u); // one name stands twice
    EXPECT_EQ(std::string(MainScreenNameTable().front().name), "ID_DRAWMODE_ARRANGER");
    EXPECT_EQ(std::string(MainScreenNameTable().back().name), "IDC_ACTIVE_FRAME");
}
