#pragma once
// The one error type of the imaging library. Its message is UTF-8 Japanese and names the file
// (or the operation) that failed, ready to be shown to the user as it is.

#include <stdexcept>
#include <string>

namespace imaging {

class ImagingError : public std::runtime_error {
public:
    explicit ImagingError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace imaging
