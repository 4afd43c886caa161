// tev4content FOLDER: makes the content tev4 ships into FOLDER, laid out as
// in the program folder, with the module libraries the build made. The
// build runs it; the same sources give the same bytes.
#include "content/ContentSession.h"
#include "content/ShippedContent.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tev4content FOLDER\n");
        return 2;
    }
    ContentSession session;
    if (!WriteShippedContent(session, argv[1], TEV_MODULE_FOLDER)) {
        std::fprintf(stderr, "tev4content: the content could not be written into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
