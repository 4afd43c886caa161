// The family's burning program (installed as zqcdr/zqcdr_e beside the
// program): it takes the program's switches, the disc name and the files
// (on its command line or in the exchange file named by /loadfilesfrom),
// and writes an ISO image of them with xorriso into the user's documents
// folder, "<disc name>.iso" or the first free name after it. /burndisktemp
// copies the disc images of the folder it names there; /cdcopy and
// /startshrinker need an optical drive, which there is not. Started without
// any argument it stays, a companion of the running programs, and takes the
// work a program hands it through the companion messages until it is ended.
#pragma once

#include <string>
#include <vector>

// The major version in the burning program's version note: the program
// lets a burner of version 5 or later shrink discs itself.
constexpr int kBurnerMajorVersion = 5;

// One burn as the switches ask for it.
struct BurnerJob {
    std::vector<std::string> switches; // every argument before the disc name, as given
    std::string title;
    std::string exchangeFile;
    bool deleteExchangeFile = false;
    std::string imageFolder; // the /tempdir of /burndisktemp
    bool burnImages = false;
    bool copyDisc = false;
    bool shrinkDisc = false;
    std::string discName;
    std::vector<std::string> entries;
};

// The arguments after the program's name: switches up to the first argument
// that is none, the disc name, then the files.
BurnerJob ParseBurnerArguments(const std::vector<std::string>& args);
// A text a program sent with command 502: a command line (its arguments
// separated by NUL characters, the title switch always among them) or one
// file. False for a file.
bool ParseBurnerCommandText(const std::string& text, BurnerJob* job);
// Whether the job asks for anything.
bool HasBurnerWork(const BurnerJob& job);

struct BurnerOutcome {
    int code = 0;        // 0 done, 1 nothing to burn or failure, 2 no drive
    std::string message; // for the user
    std::vector<std::string> images;
};

// Carries the job out, the images going into `outputFolder`; the exchange
// file is read first (and removed when the job says so).
BurnerOutcome RunBurnerJob(BurnerJob job, const std::string& outputFolder);
// The folder the images go to: the user's documents folder.
std::string BurnerOutputFolder();

// The whole program: the exit status.
int RunBurnerProgram(const std::vector<std::string>& args);
