// The restart program: `OrvexRestart CHANNEL DOWNLOAD_FOLDER`, started by
// the program with one end of a socket pair as descriptor CHANNEL.
#include "mainframe/RestartHelper.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: OrvexRestart CHANNEL DOWNLOAD_FOLDER\n";
        return 64;
    }
    return RunRestartProgram(std::atoi(argv[1]), argv[2]);
}
