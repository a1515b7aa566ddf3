#include "imaging/resample/stretch_kernels.h"

namespace imaging::stretch {

// The strip in columns (8 bytes per source byte) and the new columns before they are turned
// back into rows, each rounded up to whole blocks of 32 columns.
std::size_t StripScratchBytes(std::size_t inBytes, std::size_t outBytes) {
    auto blocks = [](std::size_t bytes) { return (bytes + 31) / 32 * 32 * kStripRows; };
    return blocks(inBytes) + blocks(outBytes);
}

const Kernels& KernelsFor(SimdPath path) {
#if defined(__x86_64__) || defined(__i386__)
    switch (path) {
        case SimdPath::Avx2:
            return Avx2Kernels();
        case SimdPath::Sse41:
            return Sse41Kernels();
        case SimdPath::Scalar:
            break;
    }
#else
    (void)path;
#endif
    return ScalarKernels();
}

}  // namespace imaging::stretch
