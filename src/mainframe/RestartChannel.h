// The restart program's conversation with the program that started it, over
// their own socket pair: commands 613 to 619, each with a number argument
// and, for paths, a text. No other process can speak on it.
#pragma once

#include <cstdint>
#include <string>

enum RestartCommand : int32_t {
    RESTART_NEEDED = 613,
    RESTART_PROGRAM = 614,  // text: the program to start again
    RESTART_INSTALL = 615,  // text: a downloaded file to install
    RESTART_READY = 616,    // argument: the restart program's process id
    RESTART_WAIT_FOR = 617, // argument: the process to wait for
    RESTART_CANCEL = 618,
    RESTART_ENTRY = 619, // text: "Delete\t" and a path, or a plain entry
};

struct RestartMessage {
    int32_t command = 0;
    int64_t argument = 0;
    std::string text;
};

// Texts are bounded; a longer one ends the conversation.
constexpr uint32_t kMaxRestartText = 4096;

bool SendRestartMessage(int fd, const RestartMessage& message);
// False at the end of the conversation or on a malformed message.
bool ReceiveRestartMessage(int fd, RestartMessage* message);
