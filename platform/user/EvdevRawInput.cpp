// The evdev back-end of raw input: key events of one input device node (an
// infrared receiver's keys) become HID reports of a consumer-control device.
#include "platform/user/RawInput.h"

#include <libevdev/libevdev.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr USHORT kConsumerPage = 0x0C, kConsumerControl = 1;

struct EvdevReader {
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> stop{false};
    int fd = -1;
    libevdev* device = nullptr;
    HANDLE handle = nullptr;
};

EvdevReader& Reader()
{
    static EvdevReader reader;
    return reader;
}

void ReadEvents(EvdevReader* r)
{
    while (!r->stop.load()) {
        pollfd waiting{r->fd, POLLIN, 0};
        if (::poll(&waiting, 1, 200) <= 0)
            continue;
        input_event event{};
        int rc = 0;
        while ((rc = libevdev_next_event(r->device, LIBEVDEV_READ_FLAG_NORMAL, &event)) ==
               LIBEVDEV_READ_STATUS_SUCCESS) {
            // Presses and auto-repeats; releases carry no command.
            if (event.type != EV_KEY || event.value == 0)
                continue;
            const uint8_t report[4] = {uint8_t(event.code & 0xFF), uint8_t(event.code >> 8), uint8_t(event.value), 0};
            DeliverRawInputReport(r->handle, report, sizeof report);
        }
        if (rc == -ENODEV)
            return; // unplugged
    }
}

} // namespace

bool StartEvdevRawInput(const char* devicePath)
{
    StopEvdevRawInput();
    if (!devicePath || !*devicePath)
        return false;
    EvdevReader& r = Reader();
    std::lock_guard guard(r.lock);
    r.fd = ::open(devicePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (r.fd < 0)
        return false;
    if (libevdev_new_from_fd(r.fd, &r.device) < 0) {
        ::close(r.fd);
        r.fd = -1;
        r.device = nullptr;
        return false;
    }
    r.handle = AddRawInputDevice(kConsumerPage, kConsumerControl, DWORD(libevdev_get_id_vendor(r.device)),
                                 DWORD(libevdev_get_id_product(r.device)));
    r.stop = false;
    r.thread = std::thread(ReadEvents, &r);
    return true;
}

void StopEvdevRawInput()
{
    EvdevReader& r = Reader();
    std::lock_guard guard(r.lock);
    if (r.thread.joinable()) {
        r.stop = true;
        r.thread.join();
    }
    if (r.handle)
        RemoveRawInputDevice(r.handle);
    if (r.device)
        libevdev_free(r.device);
    if (r.fd >= 0)
        ::close(r.fd);
    r.fd = -1;
    r.device = nullptr;
    r.handle = nullptr;
}
