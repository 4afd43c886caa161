// Buffers a sound device hands back, carried from the device's thread to
// the thread that drives playback or recording: the device's callback
// pushes, the driving thread takes them all (waiting a while for the first).
#pragma once

#include "platform/media/WaveOut.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

template <class Device>
class DeviceReports {
public:
    using Report = std::pair<Device, WAVEHDR*>;

    void Push(Device device, WAVEHDR* header)
    {
        {
            std::lock_guard lock(mutex_);
            entries_.emplace_back(device, header);
        }
        ready_.notify_all();
    }
    std::deque<Report> TakeAll(uint32_t waitMs)
    {
        std::deque<Report> taken;
        std::unique_lock lock(mutex_);
        if (waitMs > 0)
            ready_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !entries_.empty(); });
        taken.swap(entries_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Report> entries_;
};
