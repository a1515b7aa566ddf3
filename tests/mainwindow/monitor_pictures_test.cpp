// The choice of a picture per monitor, as a table: the list's size, the selection, the monitors'
// orientations, the pictures' orientations, random order and portrait matching.

#include "mainwindow/monitor_pictures.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using mainwindow::ChooseMonitorPictures;
using mainwindow::MonitorPictureChoice;

// Each row of a table is one call of ChooseMonitorPictures, with the picture orientations and the
// random numbers supplied by lambdas instead of files and a real random source. One parameterised
// test copies the row, puts its kept entries into the choice, makes the call and compares the
// entry numbers returned, one per monitor. The lambdas also check how the function works: a draw
// beyond the row's list fails the row, and so do draws left over and a draw without random order.
struct ChoiceCase {
    const char* name;
    std::vector<bool> portraitMonitors;  // the primary first
    MonitorPictureChoice choice;         // without its kept entries:
    std::vector<int> kept;
    std::string pictures;   // per entry: 'P' portrait, 'L' landscape, '?' unreadable
    std::deque<int> draws;  // what the random source gives, in turn
    std::vector<int> expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing row is shown by its
// name and not as a dump of bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class MonitorPicturesTest : public ::testing::TestWithParam<ChoiceCase> {};

// The row is const and shared, so the test consumes its own copy of the draws.
TEST_P(MonitorPicturesTest, EachMonitorGetsItsEntry) {
    const ChoiceCase& c = GetParam();
    std::deque<int> draws = c.draws;
    std::vector<int> ranges;
    // An entry outside the picture string makes at() throw, which fails the row: the orientation
    // may be asked only for entries that exist.
    const auto portrait = [&](int entry) -> std::optional<bool> {
        const char kind = c.pictures.at(static_cast<std::size_t>(entry));
        if (kind == '?') return std::nullopt;
        return kind == 'P';
    };
    // Hands out the row's numbers without bringing them into the range n, so a row can test a
    // number that is too large. With the list used up it records a failure and returns 0, which
    // lets the call finish.
    const auto draw = [&](int n) {
        ranges.push_back(n);
        EXPECT_FALSE(draws.empty()) << "more draws than the case gives";
        if (draws.empty()) return 0;
        const int value = draws.front();
        draws.pop_front();
        return value;
    };
    MonitorPictureChoice choice = c.choice;
    choice.kept = c.kept;
    EXPECT_EQ(ChooseMonitorPictures(c.portraitMonitors, choice, portrait, draw), c.expected);
    EXPECT_TRUE(draws.empty()) << "draws left over";
    // Without random order the random source must not be touched, even when the resulting entries
    // are right.
    if (!c.choice.randomOrder) {
        EXPECT_TRUE(ranges.empty());
    }
}

// These let the monitor lists use the same letters as the picture strings: P is true because the
// monitor list holds true for a portrait monitor.
const bool L = false;
const bool P = true;

// The braces of the choice hold the number of entries, the selection, random order, portrait
// matching and the kept entries, which stay empty here because the test fills them from the next
// field. A draw is an index into the entries still free, counted onwards from the selection: with
// five entries and selection 1 these are 2, 3, 4, 0, so draw 2 gives entry 4, and draw 0 then
// gives entry 2.
const ChoiceCase kCases[] = {

    ChoiceCase{"one monitor: the selection", {L}, {5, 2, false, true, {}}, {}, "LLLLL", {}, {2}},
    ChoiceCase{"two: the next entry", {L, L}, {5, 2, false, true, {}}, {}, "LLLLL", {}, {2, 3}},
    ChoiceCase{"three from the last entry: wrapping",
               {L, L, L},
               {4, 3, false, false, {}},
               {},
               "LLLL",
               {},
               {3, 0, 1}},
    ChoiceCase{"more monitors than entries: round again",
               {L, L, L},
               {2, 0, false, false, {}},
               {},
               "LL",
               {},
               {0, 1, 0}},
    ChoiceCase{"one entry: the same everywhere", {L, P}, {1, 0, false, true, {}}, {}, "L", {}, {0, 0}},
    ChoiceCase{"empty list: nothing", {L, L}, {0, 0, false, false, {}}, {}, "", {}, {}},
    ChoiceCase{"selection outside the list: from the first",
               {L, L, L},
               {3, -1, false, false, {}},
               {},
               "LLL",
               {},
               {-1, 0, 1}},
    ChoiceCase{"portrait monitor takes the first portrait picture",
               {L, P},
               {5, 0, false, true, {}},
               {},
               "LLLPP",
               {},
               {0, 3}},
    ChoiceCase{
        "portrait matching off: the next one", {L, P}, {5, 0, false, false, {}}, {}, "LLLPP", {}, {0, 1}},
    ChoiceCase{"no portrait picture: the next one", {L, P}, {4, 1, false, true, {}}, {}, "LLLL", {}, {1, 2}},
    ChoiceCase{"monitors all landscape: no matching", {L, L}, {3, 0, false, true, {}}, {}, "LPL", {}, {0, 1}},
    ChoiceCase{"landscape monitor after a portrait primary",
               {P, L},
               {4, 0, false, true, {}},
               {},
               "PPPL",
               {},
               {0, 3}},
    ChoiceCase{"unreadable pictures match no monitor",
               {L, P, L},
               {4, 0, false, true, {}},
               {},
               "L?PL",
               {},
               {0, 2, 3}},
    ChoiceCase{"the selection is never given twice", {P, P}, {3, 2, false, true, {}}, {}, "LLP", {}, {2, 0}},
    ChoiceCase{"entries kept on other monitors are passed over",
               {L, L, L},
               {4, 0, false, false, {}},
               {1},
               "LLLL",
               {},
               {0, 2, 3}},
    ChoiceCase{
        "kept ones too come round again", {L, L, L}, {3, 0, false, false, {}}, {1}, "LLL", {}, {0, 2, 0}},
    ChoiceCase{
        "random: drawn without repeats", {L, L, L}, {5, 1, true, false, {}}, {}, "LLLLL", {2, 0}, {1, 4, 2}},
    ChoiceCase{"random: a draw past the range stays inside",
               {L, L},
               {3, 0, true, false, {}},
               {},
               "LLL",
               {9},
               {0, 2}},
    ChoiceCase{"random with matching: draws until a portrait one",
               {L, P},
               {5, 0, true, true, {}},
               {},
               "LLLPL",
               {0, 1},
               {0, 3}},
    ChoiceCase{"random with matching: the first drawn when none fits",
               {L, P},
               {3, 0, true, true, {}},
               {},
               "LLL",
               {1, 0},
               {0, 2}}};

// Without a name generator the tests are numbered by their place in the table. The row names
// contain spaces and colons, which a test name may not have, so they appear only through PrintTo.
INSTANTIATE_TEST_SUITE_P(Table, MonitorPicturesTest, ::testing::ValuesIn(kCases));

}  // namespace
