#pragma once
// The listeners of a desktop backend's change notices, told in the order they subscribed.

#include <utility>
#include <vector>

#include "platform/desktop/desktop_service.h"

namespace platform {

class DesktopListeners {
public:
    void Add(DesktopService::Listener listener) { listeners_.push_back(std::move(listener)); }

    // A listener may subscribe another one while it runs; the new one hears the next notice.
    void Notify() const {
        const std::vector<DesktopService::Listener> listeners = listeners_;
        for (const DesktopService::Listener& listener : listeners) listener();
    }

private:
    std::vector<DesktopService::Listener> listeners_;
};

}  // namespace platform
