// Run by the build: `tev4-demuxers FILE` writes every demultiplexer of the
// media library, with the stamp of its file, to FILE beside the program, so
// that a first start need not load the library to learn them.
#include "import/DemuxerList.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tev4-demuxers FILE\n";
        return 64;
    }
    if (!WriteLibraryDemuxerList(argv[1])) {
        std::cerr << "tev4-demuxers: " << argv[1] << " not written\n";
        return 1;
    }
    return 0;
}
