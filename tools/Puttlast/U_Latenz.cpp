/*
 * Counts samples in buckets exact below 64 ns and proportionally wider above; Add finds the bucket
 * through Index, and Percentile sums counts upward until UpperEdge turns one back into
 * nanoseconds.
 */
#include "U_Latenz.h"

#include <algorithm>
#include <bit>
#include <cmath>

int TLatencies::Index(std::uint64_t Ns) {
    if (Ns < Sub)
        return int(Ns);
    const int shift = int(std::bit_width(Ns)) - (SubBits + 1);
    // For 1000, shift is 3 and 1000 >> 3 is 125, so the index is 64 + 192 + 61 = 317;
    // UpperEdge(317) gives 1007.
    return Sub + shift * Sub + int((Ns >> shift) - Sub);
}

std::int64_t TLatencies::UpperEdge(int Index) {
    if (Index < Sub)
        return Index;
    const int shift = (Index - Sub) / Sub;
    const std::uint64_t mantissa = std::uint64_t((Index - Sub) % Sub + Sub);
    return std::int64_t(((mantissa + 1) << shift) - 1);
}

void TLatencies::Add(std::int64_t Ns) {
    // Cast to unsigned, a negative value would land in the top buckets.
    Ns = std::max<std::int64_t>(Ns, 0);
    ++FBuckets[std::size_t(Index(std::uint64_t(Ns)))];
    ++FCount;
    FMax = std::max(FMax, Ns);
}

std::int64_t TLatencies::Percentile(double P) const {
    if (FCount == 0)
        return 0;
    const double clamped = std::clamp(P, 0.0, 1.0);
    // At least 1, or P = 0 would stop at bucket 0 even when it is empty.
    const std::int64_t rank = std::max<std::int64_t>(1, std::int64_t(std::ceil(clamped * double(FCount))));
    std::int64_t seen = 0;
    for (int i = 0; i < Buckets; ++i) {
        seen += FBuckets[std::size_t(i)];
        if (seen >= rank)
            return std::min(UpperEdge(i), FMax);
    }
    return FMax;
}

void TLatencies::Merge(const TLatencies& Other) {
    for (int i = 0; i < Buckets; ++i)
        FBuckets[std::size_t(i)] += Other.FBuckets[std::size_t(i)];
    FCount += Other.FCount;
    FMax = std::max(FMax, Other.FMax);
}
