// The program's command line as the start-up reads it: the whole line as
// one text (quotes included), tested against the program's own switches,
// case ignored. Anything that is not a switch names a file to open.
#pragma once

#include <string>
#include <vector>

struct StartCommandLine {
    std::string text;            // the whole line; emptied by the no-check switch
    bool recorder = false;       // "-rec", "/rec", "-mc", "/mc": start into the TV recorder
    bool unregister = false;     // "-unregister", "/unregister": undo the system registrations, quit
    bool registerAgain = false;  // a line beginning "-register" or "/register": redo them, quit
    bool noCheck = false;        // "-nocheck", "/nocheck": no single-instance check
    bool forgetHidden = false;   // "/SUITE_NO_HIDDEN_DIALOGS": forget the hidden messages, quit
    bool platformSwitch = false; // "-e..." or "/e...": the framework's own switches, no file
    bool listUnwired = false;    // "--unwired": list the service entries no provider fills, quit
};

// The line the way the system would hand it over: the arguments joined by
// blanks, an argument with a blank in double quotes.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

StartCommandLine ParseStartCommandLine(const std::string& line);

// The file named by a line that is no switch: every double quote removed,
// blanks trimmed at both ends. Empty when the line names no file.
std::string CommandLineFile(const StartCommandLine& line);
