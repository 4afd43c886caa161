// The file types the desktop knows come from the shared MIME database.
#include "platform/shell/FileTypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// Each good line is weight, type, glob and optional flags, split at colons. A glob yields an
// extension only when plain characters follow "*.": "*.JPG" comes out in lower case despite its cs
// flag, while "Makefile", "*~", "*.[ch]" and the bare "*." yield nothing.
TEST(FileTypes, PlainExtensionGlobsOfTheGlobsFileAreRead)
{
    const std::string text =
        "# comment\n"
        "50:text/plain:*.txt\n"
        "60:image/jpeg:*.JPG:cs\n"
        "50:text/x-makefile:Makefile\n"
        "50:application/x-trash:*~\n"
        "50:application/x-b:*.[ch]\n"
        "50:text/x-c:*.c++\n"
        "broken line\n"
        "50:x:*.\n";
    EXPECT_EQ(ParseMimeGlobExtensions(text), (std::vector<std::string>{"txt", "jpg", "c++"}));
}

TEST(FileTypes, TheInstalledDatabaseNamesCommonTypes)
{
    std::ifstream globs("/usr/share/mime/globs2");
    ASSERT_TRUE(globs) << "shared-mime-info is not installed";
    std::stringstream text;
    text << globs.rdbuf();
    ASSERT_NE(text.str().find(":*.txt\n"), std::string::npos);
    // The leading dot is optional and case doesn't matter.
    for (const char* known : {".txt", "TXT", ".png", "html"})
        EXPECT_TRUE(IsRegisteredFileExtension(known)) << known;
    for (const char* unknown : {".qqz7", "", ".", "*"})
        EXPECT_FALSE(IsRegisteredFileExtension(unknown)) << unknown;
}
