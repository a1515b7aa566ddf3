#pragma once
// What several monitors show: the items of the monitors page's radio group and the values of the
// settings file's [Monitors] Arrangement.

namespace mainwindow {

enum class Arrangement : int {
    SamePicture = 0,        // every monitor the same picture, laid out for its own size
    PicturePerMonitor = 1,  // every monitor a picture of its own
    Spanned = 2,            // one picture across all monitors
};

inline constexpr Arrangement kDefaultArrangement = Arrangement::SamePicture;
inline constexpr bool kDefaultPortraitToPortrait = true;

}  // namespace mainwindow
