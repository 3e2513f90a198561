// Reply latencies in nanoseconds, kept as a log-linear histogram so that a
// run of any length takes the same memory. Percentiles are the upper edge of
// their bucket (at most 1.6 % high); the maximum is exact.
#pragma once

#include <array>
#include <cstdint>

class TLatencies {
public:
    void Add(std::int64_t Ns);
    void Merge(const TLatencies& Other);
    std::int64_t Count() const { return FCount; }
    std::int64_t Max() const { return FMax; }
    // The latency that P (0 to 1) of all samples do not exceed; 0 without samples.
    std::int64_t Percentile(double P) const;

private:
    static constexpr int SubBits = 6; // 64 buckets per power of two
    static constexpr int Sub = 1 << SubBits;
    static constexpr int Buckets = Sub + 58 * Sub;

    static int Index(std::uint64_t Ns);
    static std::int64_t UpperEdge(int Index);

    std::array<std::int64_t, Buckets> FBuckets{};
    std::int64_t FCount = 0;
    std::int64_t FMax = 0;
};
