#include "mainwindow/monitor_pictures.h"

#include <algorithm>

namespace mainwindow {

namespace {

// The entries not yet shown, in the order in which they are candidates. In random order each one
// is drawn when it is first looked at, so a choice that looks at two candidates makes two draws.
class Candidates {
public:
    Candidates(const MonitorPictureChoice& choice, const Draw& draw) : choice_(choice), draw_(draw) {}

    // The entries after `after` (wrapping; -1: from the first) that are not in `shown`.
    void Restart(int after, const std::vector<int>& shown) {
        ordered_.clear();
        left_.clear();
        for (int step = 1; step <= choice_.count; ++step) {
            const int entry = (after + step) % choice_.count;
            if (std::find(shown.begin(), shown.end(), entry) == shown.end()) left_.push_back(entry);
        }
    }
    // The k-th candidate; nothing past the last.
    std::optional<int> At(std::size_t k) {
        while (ordered_.size() <= k && !left_.empty()) {
            std::size_t next = 0;
            if (choice_.randomOrder) {
                const int n = static_cast<int>(left_.size());
                next = static_cast<std::size_t>(std::clamp(draw_(n), 0, n - 1));
            }
            ordered_.push_back(left_[next]);
            left_.erase(left_.begin() + static_cast<std::ptrdiff_t>(next));
        }
        if (k >= ordered_.size()) return std::nullopt;
        return ordered_[k];
    }
    // Takes the k-th candidate, which there must be.
    int Take(std::size_t k) {
        const int entry = At(k).value();
        ordered_.erase(ordered_.begin() + static_cast<std::ptrdiff_t>(k));
        return entry;
    }

private:
    const MonitorPictureChoice& choice_;
    const Draw& draw_;
    std::vector<int> ordered_;  // looked at, not yet taken
    std::vector<int> left_;     // not yet looked at
};

bool Both(const std::vector<bool>& portraitMonitors) {
    const auto portraits = std::count(portraitMonitors.begin(), portraitMonitors.end(), true);
    return portraits > 0 && portraits < static_cast<std::ptrdiff_t>(portraitMonitors.size());
}

}  // namespace

std::vector<int> ChooseMonitorPictures(const std::vector<bool>& portraitMonitors,
                                       const MonitorPictureChoice& choice,
                                       const PortraitPicture& portraitPicture, const Draw& draw) {
    std::vector<int> chosen;
    if (choice.count < 1 || portraitMonitors.empty()) return chosen;
    const int selected = choice.selected >= 0 && choice.selected < choice.count ? choice.selected : -1;
    chosen.push_back(selected);
    const bool matching = choice.portraitMatching && Both(portraitMonitors);
    Candidates candidates(choice, draw);
    std::vector<int> shown = choice.kept;
    shown.push_back(selected);
    candidates.Restart(selected, shown);
    for (std::size_t monitor = 1; monitor < portraitMonitors.size(); ++monitor) {
        // Every entry is shown: the list goes round again from the last one given.
        if (!candidates.At(0)) candidates.Restart(chosen.back(), {});
        std::size_t taken = 0;
        if (matching) {
            for (std::size_t k = 0; const std::optional<int> entry = candidates.At(k); ++k) {
                if (portraitPicture(*entry) == portraitMonitors[monitor]) {
                    taken = k;
                    break;
                }
            }
        }
        chosen.push_back(candidates.Take(taken));
    }
    return chosen;
}

}  // namespace mainwindow
