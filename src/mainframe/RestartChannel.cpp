/*
 * Sends and receives restart messages as a 16-byte header, holding command, argument and text
 * length, followed by the text. The numbers go in the machine's own byte order, as both ends run
 * on the same machine.
 */
#include "mainframe/RestartChannel.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // A stream may take fewer bytes than offered, so the loop goes on with the rest; an
    // interrupting signal just repeats the call.
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes mean the other end has closed; a receive timeout ends up here as well.
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool SendRestartMessage(int fd, const RestartMessage& message)
{
    if (message.text.size() > kMaxRestartText)
        return false;
    char header[16];
    const uint32_t length = uint32_t(message.text.size());
    std::memcpy(header, &message.command, 4);
    std::memcpy(header + 4, &message.argument, 8);
    std::memcpy(header + 12, &length, 4);
    return WriteAll(fd, header, sizeof header) && WriteAll(fd, message.text.data(), length);
}

bool ReceiveRestartMessage(int fd, RestartMessage* message)
{
    char header[16];
    if (!ReadAll(fd, header, sizeof header))
        return false;
    uint32_t length = 0;
    std::memcpy(&message->command, header, 4);
    std::memcpy(&message->argument, header + 4, 8);
    std::memcpy(&length, header + 12, 4);
    // Checked before the text is allocated, so a wrong length cannot ask for up to 4 GB.
    if (length > kMaxRestartText)
        return false;
    message->text.assign(length, '\0');
    return ReadAll(fd, message->text.data(), length);
}
