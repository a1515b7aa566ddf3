#pragma once
// Which vector instructions and how many threads the fast imaging paths use. The CPU is asked once,
// at the first use; tests and benchmarks can force a path (never one the CPU lacks) and the number
// of threads, to compare every path with the plain one. Every path gives the same bytes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace imaging {

enum class SimdPath {
    Scalar,  // any CPU: plain C++ on the fast paths' tables and buffers
    Sse41,   // x86-64 with SSE4.1: 4 lanes of 32 bits
    Avx2,    // x86-64 with AVX2: 8 lanes of 32 bits
};

std::string_view SimdPathName(SimdPath path);

// The best path this CPU runs, and every path it runs (Scalar first).
SimdPath DetectedSimdPath();
std::vector<SimdPath> SupportedSimdPaths();

// The path the fast code takes: the detected one unless forced.
SimdPath ActiveSimdPath();

// At most 2: the machines this program is for have two cores or more, and the jobs split in two
// (decoding beside resampling, or the two halves of a picture). At least 1.
int ImagingThreads();

// Below this many pixels of work a second thread costs more than it saves.
constexpr std::int64_t kPixelsForTwoThreads = std::int64_t{1} << 20;

// Forces a path and a thread count while it lives, for tests and benchmarks; not for concurrent
// use with imaging work on other threads. A path the CPU lacks throws std::invalid_argument.
class ImagingOverride {
public:
    ImagingOverride(SimdPath path, int threads);
    ~ImagingOverride();
    ImagingOverride(const ImagingOverride&) = delete;
    ImagingOverride& operator=(const ImagingOverride&) = delete;

private:
    int previousPath_;
    int previousThreads_;
};

}  // namespace imaging
