/*
 * Does the restart program's work: it receives the plan, waits for the old process to end,
 * installs and deletes files and starts the program again. ReceiveRestartPlan fills a RestartPlan
 * from the channel and CarryOutRestartPlan works through it, installing a file only if
 * IsSignedUpdate accepts it. A plan that breaks off or is cancelled changes no files and starts
 * nothing.
 */
#include "mainframe/RestartHelper.h"

#include "mainframe/RestartChannel.h"

#include <sodium.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The file's own path when it is a regular file directly or deeper inside
// the folder, reached through no symbolic link.
bool LiesInFolder(const std::string& folder, const std::string& file)
{
    std::error_code error;
    const fs::path path(file);
    if (!path.is_absolute() || path.lexically_normal() != path)
        return false;
    for (const auto& part : path)
        if (part == "..")
            return false;
    const fs::path root = fs::canonical(folder, error);
    if (error || fs::canonical(path, error) != path || error)
        return false; // a symbolic link somewhere on the way
    // Compared part by part, not as text: for the folder /d/Updates the file /d/Updates2/a.bin
    // shares only /d and is refused.
    const auto [end, unused] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return end == root.end() && fs::is_regular_file(fs::symlink_status(path, error));
}

void WaitForProcess(long pid)
{
    // Signal 0 sends nothing and only tests whether the process exists; EPERM also means that it
    // does. A pid of 0 or less returns at once.
    while (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

bool IsSignedUpdate(const std::string& downloadFolder, const std::string& file, const std::string& keyPath,
                    std::string* why)
{
    if (!LiesInFolder(downloadFolder, file))
        return *why = "not a file of the download folder", false;
    const std::string key = ReadFile(keyPath);
    // The lengths of key and signature are checked because the verification takes bare pointers
    // and reads a fixed number of bytes from each. sodium_init returns 1 if it was already done,
    // so only a negative result is a failure.
    if (key.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return *why = "no update key", false;
    const std::string signature = ReadFile(file + ".sig");
    if (signature.size() != crypto_sign_BYTES)
        return *why = "no signature", false;
    const std::string content = ReadFile(file);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                    reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                                    reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return *why = "the signature does not match", false;
    return true;
}

bool ReceiveRestartPlan(int channel, RestartPlan* plan)
{
    // The coordinator sends nothing until it has this answer and has compared the process id with
    // that of its child.
    if (!SendRestartMessage(channel, {RESTART_READY, long(::getpid()), {}}))
        return false;
    for (RestartMessage m; ReceiveRestartMessage(channel, &m);) {
        switch (m.command) {
        case RESTART_PROGRAM: plan->program = m.text; break;
        case RESTART_INSTALL: plan->installs.push_back(m.text); break;
        case RESTART_ENTRY:
            // The prefix is 7 characters long with its tab, so substr(7) leaves the bare path.
            // Entries without it are ignored.
            if (m.text.rfind("Delete\t", 0) == 0)
                plan->deletes.push_back(m.text.substr(7));
            break;
        case RESTART_WAIT_FOR: plan->waitFor = long(m.argument); return true;
        case RESTART_CANCEL: plan->cancelled = true; return true;
        default: break;
        }
    }
    return false;
}

void CarryOutRestartPlan(const RestartPlan& plan, const std::string& downloadFolder, std::vector<std::string>* log)
{
    const fs::path programFolder = fs::path(plan.program).parent_path();
    const std::string key = (programFolder / "update.key").string();
    // Installs come before deletes because a file may be in both lists; the other order would
    // remove it before it is copied.
    for (const std::string& file : plan.installs) {
        std::string why;
        std::error_code error;
        if (!IsSignedUpdate(downloadFolder, file, key, &why)) {
            log->push_back("refused " + file + ": " + why);
            continue;
        }
        // Only the file name is kept, so a file from a subfolder lands directly in the program
        // folder.
        fs::copy_file(file, programFolder / fs::path(file).filename(), fs::copy_options::overwrite_existing, error);
        log->push_back((error ? "not installed " : "installed ") + file);
    }
    for (const std::string& file : plan.deletes) {
        std::error_code error;
        if (LiesInFolder(downloadFolder, file) && fs::remove(file, error))
            log->push_back("deleted " + file);
        else
            log->push_back("refused to delete " + file);
    }
}

int RunRestartProgram(int channel, const std::string& downloadFolder)
{
    RestartPlan plan;
    if (!ReceiveRestartPlan(channel, &plan) || plan.cancelled || plan.program.empty())
        return 1;
    ::close(channel);
    // Linux refuses to write to a program file that is being executed, so the copying has to wait.
    // The channel is closed beforehand, or the program started below would inherit it.
    WaitForProcess(plan.waitFor);
    std::vector<std::string> log;
    CarryOutRestartPlan(plan, downloadFolder, &log);
    for (const std::string& line : log)
        std::cerr << "restart: " << line << "\n";
    // execv replaces this process and returns only on failure, so what follows it is the error
    // path.
    char* const argv[] = {const_cast<char*>(plan.program.c_str()), nullptr};
    ::execv(argv[0], argv);
    std::cerr << "restart: could not start " << plan.program << "\n";
    return 2;
}
