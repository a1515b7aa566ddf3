#pragma once
// Every phrase of the imaging library's error messages, in Japanese, the program's own language.
// A message is a pattern (below, first group) in which %1 is the file's name, %2 the format's
// name and %3 the reason; a reason is a phrase (second group) whose own %1, %2, ... are numbers.
// A user interface that shows the messages in another language translates each phrase with the
// phrase itself as the source text (kAllPhrases lists them) and fills in the parts in one pass,
// so that a "%2" in a file name is never taken for a place to fill.

#include <array>

namespace imaging::messages {

// Patterns.
inline constexpr char kFileMissing[] = "ファイル「%1」が見つかりません";
inline constexpr char kNotRegularFile[] = "「%1」は通常のファイルではありません";
inline constexpr char kFileTooLarge[] = "ファイル「%1」は大きすぎます（上限 2 GiB）";
inline constexpr char kCannotOpen[] = "ファイル「%1」を開けません";
inline constexpr char kCannotRead[] = "ファイル「%1」を読み込めません";
inline constexpr char kCannotCreate[] = "ファイル「%1」を作成できません";
inline constexpr char kCannotWrite[] = "ファイル「%1」に書き込めません";
inline constexpr char kEmptyPictureToFile[] = "空の画像は BMP ファイル「%1」に書き込めません";
inline constexpr char kUnknownFormat[] =
    "ファイル「%1」は読み込める形式の画像ではありません（読み込める形式: BMP、JPEG、PNG、WebP、GIF、"
    "TIFF、HEIF/HEIC、AVIF、JPEG XL）";
inline constexpr char kCannotDecode[] = "%2 ファイル「%1」を読み込めません: %3";
// A failure of no file: the reason alone.
inline constexpr char kReasonAlone[] = "%3";

// The format's name (%2) when no format is known; the other names ("PNG", "JPEG XL") are not
// translated.
inline constexpr char kPictureFormatName[] = "画像";

// Reasons.
inline constexpr char kDamaged[] = "データが壊れています";
inline constexpr char kTruncated[] = "データが途中で切れています";
inline constexpr char kUnsupported[] = "対応していない形式です";
inline constexpr char kWrongSignature[] = "ファイルの先頭がこの形式のものではありません";
inline constexpr char kOutOfMemory[] = "メモリが足りません";
inline constexpr char kNoPictureData[] = "画像のデータがありません";
inline constexpr char kNoColourTable[] = "色の表がありません";
inline constexpr char kUnsupportedColour[] = "対応していない色の形式です";
inline constexpr char kBadPictureSize[] = "画像の大きさが不正です（%1 × %2）";
inline constexpr char kPictureTooLarge[] = "画像が大きすぎます（%1 × %2、上限は %3 ピクセル）";
inline constexpr char kBitmapTooLarge[] = "画像の大きさ %1 × %2 は扱えません（上限は 268,435,456 ピクセル）";
inline constexpr char kBadTargetSize[] =
    "SmoothStretch: 目標の大きさ %1 × %2 は不正です（幅と高さは 1 以上）";
inline constexpr char kEmptyPictureToBmp[] = "空の画像は BMP にできません";
inline constexpr char kNotBmp[] = "BMP 形式ではありません（先頭が BM ではありません）";
inline constexpr char kHeaderCut[] = "ヘッダーが途中で切れています";
inline constexpr char kUnsupportedHeaderSize[] = "対応していないヘッダーの大きさです（%1 バイト）";
inline constexpr char kBadWidthOrHeight[] = "幅または高さが不正です（%1 × %2）";
inline constexpr char kBitMasksCut[] = "ビットマスクが途中で切れています";
inline constexpr char kBadPixelDataOffset[] = "画素データの位置が不正です（%1）";
inline constexpr char kUnsupportedBitCount[] = "対応していない色数です（%1 ビット）";
inline constexpr char kUnsupportedCompression[] = "対応していない圧縮形式です（%1）";
inline constexpr char kBadCompressionForBits[] = "圧縮形式 %1 と %2 ビットの組み合わせは不正です";
inline constexpr char kTopDownRle[] = "上から下へ並んだ RLE 画像は不正です";
inline constexpr char kNoPalette[] = "パレットがありません";
inline constexpr char kPixelDataCut[] = "画素データが途中で切れています";
inline constexpr char kRleRunPastRow[] = "RLE のランが行の終わりを越えています";
inline constexpr char kRleMoveOutside[] = "RLE の移動が画像の外を指しています";

inline constexpr std::array<const char*, 39> kAllPhrases{
    kWrongSignature,
    kFileMissing,
    kNotRegularFile,
    kFileTooLarge,
    kCannotOpen,
    kCannotRead,
    kCannotCreate,
    kCannotWrite,
    kEmptyPictureToFile,
    kUnknownFormat,
    kCannotDecode,
    kReasonAlone,
    kPictureFormatName,
    kDamaged,
    kTruncated,
    kUnsupported,
    kOutOfMemory,
    kNoPictureData,
    kNoColourTable,
    kUnsupportedColour,
    kBadPictureSize,
    kPictureTooLarge,
    kBitmapTooLarge,
    kBadTargetSize,
    kEmptyPictureToBmp,
    kNotBmp,
    kHeaderCut,
    kUnsupportedHeaderSize,
    kBadWidthOrHeight,
    kBitMasksCut,
    kBadPixelDataOffset,
    kUnsupportedBitCount,
    kUnsupportedCompression,
    kBadCompressionForBits,
    kTopDownRle,
    kNoPalette,
    kPixelDataCut,
    kRleRunPastRow,
    kRleMoveOutside,
};

}  // namespace imaging::messages
