#pragma once
// The paths the fast imaging code can take on this CPU, as test parameters: every SIMD path it
// runs, with one thread and with two.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "imaging/resample/cpu_dispatch.h"

namespace imaging_tests {

struct Path {
    imaging::SimdPath simd;
    int threads;
};

inline std::vector<Path> EveryPath() {
    std::vector<Path> paths;
    for (imaging::SimdPath simd : imaging::SupportedSimdPaths()) {
        paths.push_back({simd, 1});
        paths.push_back({simd, 2});
    }
    return paths;
}

inline std::string PathName(const ::testing::TestParamInfo<Path>& info) {
    std::string name(imaging::SimdPathName(info.param.simd));
    std::erase(name, '.');
    return name + "_" + std::to_string(info.param.threads) + "thread";
}

inline void PrintTo(const Path& path, std::ostream* out) {
    *out << imaging::SimdPathName(path.simd) << ", " << path.threads << " thread(s)";
}

}  // namespace imaging_tests
