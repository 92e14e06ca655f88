#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Passes progress on at most every 50 ms, and whenever it reaches the total; the work done must add
// up to the total exactly, so that the last report says all is done.
class TProgress {
  public:
    TProgress(const std::function<void(std::uint64_t, std::uint64_t)>& report, std::uint64_t total)
        : FReport(report), FTotal(total) {
        Set(0);
    }
    void Add(std::uint64_t bytes) { Set(FDone + bytes); }
    void Set(std::uint64_t done) {
        FDone = done;
        if (!FReport)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now < FNext && FDone < FTotal)
            return;
        FReport(FDone, FTotal);
        FNext = now + std::chrono::milliseconds(50);
    }
    std::uint64_t Done() const { return FDone; }

  private:
    const std::function<void(std::uint64_t, std::uint64_t)>& FReport;
    std::uint64_t FTotal, FDone = 0;
    std::chrono::steady_clock::time_point FNext{};
};
