// The work of the restart program: it answers its parent, takes the
// program to start again and the files to install or delete, waits for its
// parent to end, installs what is signed, and starts the program again.
// A file is installed only from the updater's download folder (no "..", no
// symbolic link) and only when its detached Ed25519 signature (the file
// name plus ".sig") verifies against the update key in the program folder
// ("update.key", 32 bytes); anything else is refused and logged.
#pragma once

#include <string>
#include <vector>

// Whether the file may be installed: inside the download folder, a plain
// file, and signed with the key.
bool IsSignedUpdate(const std::string& downloadFolder, const std::string& file, const std::string& keyPath,
                    std::string* why);

struct RestartPlan {
    std::string program;
    std::vector<std::string> installs;
    std::vector<std::string> deletes;
    long waitFor = 0;
    bool cancelled = false;
};

// The conversation on the channel up to 617 or 618.
bool ReceiveRestartPlan(int channel, RestartPlan* plan);
// Installs the signed files into the program's folder and deletes the
// listed ones of the download folder; refusals go to `log`.
void CarryOutRestartPlan(const RestartPlan& plan, const std::string& downloadFolder, std::vector<std::string>* log);
// The whole restart program; its exit code.
int RunRestartProgram(int channel, const std::string& downloadFolder);
