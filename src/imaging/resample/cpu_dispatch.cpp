/*
 * Settles which SimdPath the resampler runs and on how many threads, a forced value winning over
 * the detected one. ImagingOverride stores its values in two process-wide atomics, which
 * ActiveSimdPath and ImagingThreads read at each call. The detected values sit in function
 * statics, set at first use.
 */
#include "imaging/resample/cpu_dispatch.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace imaging {

namespace {

constexpr int kNotForced = -1;

std::atomic<int> forcedPath{kNotForced};
std::atomic<int> forcedThreads{kNotForced};

// Asks for the widest path first, since a CPU with AVX2 also has SSE4.1; builds for other
// processors get Scalar.
SimdPath Detect() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // libgcc's check includes the operating system's support of the wide registers.
    if (__builtin_cpu_supports("avx2")) {
        return SimdPath::Avx2;
    }
    if (__builtin_cpu_supports("sse4.1")) {
        return SimdPath::Sse41;
    }
#endif
    return SimdPath::Scalar;
}

}  // namespace

std::string_view SimdPathName(SimdPath path) {
    switch (path) {
        case SimdPath::Scalar:
            return "scalar";
        case SimdPath::Sse41:
            return "sse4.1";
        case SimdPath::Avx2:
            return "avx2";
    }
    return "?";
}

SimdPath DetectedSimdPath() {
    static const SimdPath detected = Detect();
    return detected;
}

std::vector<SimdPath> SupportedSimdPaths() {
    std::vector<SimdPath> paths;
    for (SimdPath path : {SimdPath::Scalar, SimdPath::Sse41, SimdPath::Avx2}) {
        // Relies on SimdPath running from least to most capable: a detected Sse41 (1) admits 0 and
        // 1.
        if (static_cast<int>(path) <= static_cast<int>(DetectedSimdPath())) {
            paths.push_back(path);
        }
    }
    return paths;
}

SimdPath ActiveSimdPath() {
    const int forced = forcedPath.load(std::memory_order_relaxed);
    return forced == kNotForced ? DetectedSimdPath() : static_cast<SimdPath>(forced);
}

int ImagingThreads() {
    const int forced = forcedThreads.load(std::memory_order_relaxed);
    if (forced != kNotForced) {
        return forced;
    }
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1; 8 becomes 2.
    static const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 2);
    return threads;
}

ImagingOverride::ImagingOverride(SimdPath path, int threads)
    : previousPath_(forcedPath.load()), previousThreads_(forcedThreads.load()) {
    // Checked before the stores, because no destructor runs after a throwing constructor to
    // restore them.
    if (static_cast<int>(path) > static_cast<int>(DetectedSimdPath())) {
        throw std::invalid_argument("this CPU cannot run the " + std::string(SimdPathName(path)) + " path");
    }
    forcedPath = static_cast<int>(path);
    forcedThreads = std::clamp(threads, 1, 2);
}

ImagingOverride::~ImagingOverride() {
    // Nested overrides must end in reverse order, or a stale value comes back.
    forcedPath = previousPath_;
    forcedThreads = previousThreads_;
}

}  // namespace imaging
