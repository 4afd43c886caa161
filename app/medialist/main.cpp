// Run by the build: `tev4-medialist FILE` writes every demultiplexer and
// encoder of the media libraries, with the stamps of their files, to FILE
// beside the program, so that a first start need not load the libraries
// to learn them.
#include "import/MediaLibraryList.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tev4-medialist FILE\n";
        return 64;
    }
    if (!WriteMediaLibraryList(argv[1])) {
        std::cerr << "tev4-medialist: " << argv[1] << " not written\n";
        return 1;
    }
    return 0;
}
