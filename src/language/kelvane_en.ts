<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>CommandLine</name>
    <message>
        <source>この使い方を表示します。</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>バージョンを表示します。</source>
        <translation>Show the version.</translation>
    </message>
    <message>
        <source>ログイン時に自動起動するかどうかを設定します (on または off)。</source>
        <translation>Whether to start at login (on or off).</translation>
    </message>
    <message>
        <source>デスクトップの壁紙を取り替える常駐プログラム。引数なしで起動すると通知領域に常駐します。</source>
        <translation>A resident program that changes the desktop wallpaper. Started without arguments, it stays in the notification area.</translation>
    </message>
    <message>
        <source>不明なオプションです: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>--autostart には on か off を指定してください</source>
        <translation>--autostart needs on or off</translation>
    </message>
    <message>
        <source>余分な引数です: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>--autostart には on か off を指定してください: %1</source>
        <translation>--autostart needs on or off: %1</translation>
    </message>
    <message>
        <source>引数が足りません</source>
        <translation>Missing argument</translation>
    </message>
    <message>
        <source>ウィンドウを表示せず、通知領域のアイコンだけで起動します。
%1 秒たっても通知領域が現れないときはウィンドウを表示します。</source>
        <translation>Start in the notification area without showing the window; show it when no notification area appears within %1 seconds.</translation>
    </message>
    <message>
        <source>このオプションには値を付けられません: %1</source>
        <translation>This option takes no value: %1</translation>
    </message>
    <message>
        <source>ログイン時に自動起動します: %1</source>
        <translation>Kelvane will start at login: %1</translation>
    </message>
    <message>
        <source>ログイン時に自動起動しません: %1</source>
        <translation>Kelvane will not start at login: %1</translation>
    </message>
</context>
<context>
    <name>DisplayFailure</name>
    <message>
        <source>表示先「%1」を開けません（QT_QPA_PLATFORM または -platform の値）。</source>
        <translation>Cannot open the display platform “%1” (the value of QT_QPA_PLATFORM or -platform).</translation>
    </message>
    <message>
        <source>ディスプレイ「%1」に接続できません。X サーバーが動いているか、DISPLAY の値を確かめてください。</source>
        <translation>Cannot connect to the display “%1”. Check that the X server runs and that DISPLAY is right.</translation>
    </message>
    <message>
        <source>ディスプレイに接続できません（DISPLAY が設定されておらず、Wayland ディスプレイ「%1」も開けません）。</source>
        <translation>Cannot connect to a display (DISPLAY is not set, and the Wayland display “%1” cannot be opened either).</translation>
    </message>
    <message>
        <source>ディスプレイがありません（DISPLAY も WAYLAND_DISPLAY も設定されていません）。デスクトップのセッションの中で起動してください。</source>
        <translation>There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set). Start Kelvane inside a desktop session.</translation>
    </message>
</context>
<context>
    <name>ImagingMessage</name>
    <message>
        <source>ファイル「%1」が見つかりません</source>
        <translation>Cannot find the file “%1”</translation>
    </message>
    <message>
        <source>「%1」は通常のファイルではありません</source>
        <translation>“%1” is not a regular file</translation>
    </message>
    <message>
        <source>ファイル「%1」は大きすぎます（上限 2 GiB）</source>
        <translation>The file “%1” is too large (at most 2 GiB)</translation>
    </message>
    <message>
        <source>ファイル「%1」を開けません</source>
        <translation>Cannot open the file “%1”</translation>
    </message>
    <message>
        <source>ファイル「%1」を読み込めません</source>
        <translation>Cannot read the file “%1”</translation>
    </message>
    <message>
        <source>ファイル「%1」を作成できません</source>
        <translation>Cannot create the file “%1”</translation>
    </message>
    <message>
        <source>ファイル「%1」に書き込めません</source>
        <translation>Cannot write to the file “%1”</translation>
    </message>
    <message>
        <source>空の画像は BMP ファイル「%1」に書き込めません</source>
        <translation>An empty picture cannot be written to the BMP file “%1”</translation>
    </message>
    <message>
        <source>ファイル「%1」は読み込める形式の画像ではありません（読み込める形式: BMP、JPEG、PNG、WebP、GIF、TIFF、HEIF/HEIC、AVIF、JPEG XL）</source>
        <translation>The file “%1” is not a picture in a format Kelvane reads (it reads BMP, JPEG, PNG, WebP, GIF, TIFF, HEIF/HEIC, AVIF and JPEG XL)</translation>
    </message>
    <message>
        <source>%2 ファイル「%1」を読み込めません: %3</source>
        <translation>Cannot read the %2 file “%1”: %3</translation>
    </message>
    <message>
        <source>%3</source>
        <translation>%3</translation>
    </message>
    <message>
        <source>画像</source>
        <translation>picture</translation>
    </message>
    <message>
        <source>データが壊れています</source>
        <translation>the data is damaged</translation>
    </message>
    <message>
        <source>データが途中で切れています</source>
        <translation>the data ends too early</translation>
    </message>
    <message>
        <source>対応していない形式です</source>
        <translation>the format is not supported</translation>
    </message>
    <message>
        <source>ファイルの先頭がこの形式のものではありません</source>
        <translation>the file does not begin as this format does</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>there is not enough memory</translation>
    </message>
    <message>
        <source>画像のデータがありません</source>
        <translation>there is no picture data</translation>
    </message>
    <message>
        <source>色の表がありません</source>
        <translation>there is no colour table</translation>
    </message>
    <message>
        <source>対応していない色の形式です</source>
        <translation>the colour format is not supported</translation>
    </message>
    <message>
        <source>画像の大きさが不正です（%1 × %2）</source>
        <translation>the picture&apos;s size is invalid (%1 × %2)</translation>
    </message>
    <message>
        <source>画像が大きすぎます（%1 × %2、上限は %3 ピクセル）</source>
        <translation>the picture is too large (%1 × %2, at most %3 pixels)</translation>
    </message>
    <message>
        <source>画像の大きさ %1 × %2 は扱えません（上限は 268,435,456 ピクセル）</source>
        <translation>A picture of %1 × %2 cannot be handled (at most 268,435,456 pixels)</translation>
    </message>
    <message>
        <source>SmoothStretch: 目標の大きさ %1 × %2 は不正です（幅と高さは 1 以上）</source>
        <translation>SmoothStretch: the target size %1 × %2 is invalid (the width and height must be at least 1)</translation>
    </message>
    <message>
        <source>空の画像は BMP にできません</source>
        <translation>An empty picture cannot be made into a BMP</translation>
    </message>
    <message>
        <source>BMP 形式ではありません（先頭が BM ではありません）</source>
        <translation>not a BMP (it does not begin with BM)</translation>
    </message>
    <message>
        <source>ヘッダーが途中で切れています</source>
        <translation>the header ends too early</translation>
    </message>
    <message>
        <source>対応していないヘッダーの大きさです（%1 バイト）</source>
        <translation>the header size is not supported (%1 bytes)</translation>
    </message>
    <message>
        <source>幅または高さが不正です（%1 × %2）</source>
        <translation>the width or height is invalid (%1 × %2)</translation>
    </message>
    <message>
        <source>ビットマスクが途中で切れています</source>
        <translation>the bit masks end too early</translation>
    </message>
    <message>
        <source>画素データの位置が不正です（%1）</source>
        <translation>the pixel data&apos;s offset is invalid (%1)</translation>
    </message>
    <message>
        <source>対応していない色数です（%1 ビット）</source>
        <translation>the colour depth is not supported (%1 bits)</translation>
    </message>
    <message>
        <source>対応していない圧縮形式です（%1）</source>
        <translation>the compression is not supported (%1)</translation>
    </message>
    <message>
        <source>圧縮形式 %1 と %2 ビットの組み合わせは不正です</source>
        <translation>compression %1 with %2 bits is invalid</translation>
    </message>
    <message>
        <source>上から下へ並んだ RLE 画像は不正です</source>
        <translation>a top-down RLE picture is invalid</translation>
    </message>
    <message>
        <source>パレットがありません</source>
        <translation>there is no palette</translation>
    </message>
    <message>
        <source>画素データが途中で切れています</source>
        <translation>the pixel data ends too early</translation>
    </message>
    <message>
        <source>RLE のランが行の終わりを越えています</source>
        <translation>an RLE run goes past the end of its row</translation>
    </message>
    <message>
        <source>RLE の移動が画像の外を指しています</source>
        <translation>an RLE move points outside the picture</translation>
    </message>
</context>
<context>
    <name>KelvaneRender</name>
    <message>
        <source>サイズ %1 × %2</source>
        <translation>Size %1 × %2</translation>
    </message>
    <message>
        <source>使い方:
  kelvane-render wallpaper 入力 出力.bmp --screen 幅x高さ --mode M [--fit] [--gap-fill 背景.bmp]
  kelvane-render preview 入力 出力.bmp --screen 幅x高さ --mode M [--fit] [--gap-fill 背景.bmp] --desktop RRGGBB
  kelvane-render stretch 入力 出力.bmp 幅 高さ
  kelvane-render --help | --version

Kelvane と同じ手順で、画像から壁紙 (wallpaper) とプレビュー (preview) を作るか、画像を滑らかに
拡大・縮小 (stretch) して、24 ビットの BMP に書き出します。読み込める形式: BMP、JPEG、PNG、WebP、
GIF、TIFF、HEIF/HEIC、AVIF、JPEG XL (形式はファイルの先頭のバイトで判断します)。
  --mode      表示: 0 中央に表示、1 並べて表示、2 拡大して表示、-1 なし
  --fit       画像サイズ補正 (画面に合わせる)
  --gap-fill  隙間を埋める背景 (中央に表示のときだけ)
  --desktop   プレビューのデスクトップの色
</source>
        <translation>Usage:
  kelvane-render wallpaper INPUT OUTPUT.bmp --screen WIDTHxHEIGHT --mode M [--fit] [--gap-fill BACKGROUND.bmp]
  kelvane-render preview INPUT OUTPUT.bmp --screen WIDTHxHEIGHT --mode M [--fit] [--gap-fill BACKGROUND.bmp] --desktop RRGGBB
  kelvane-render stretch INPUT OUTPUT.bmp WIDTH HEIGHT
  kelvane-render --help | --version

Makes a wallpaper (wallpaper) or a preview (preview) from a picture as Kelvane does, or resizes a
picture smoothly (stretch), and writes the result as a 24-bit BMP. Formats read: BMP, JPEG, PNG, WebP,
GIF, TIFF, HEIF/HEIC, AVIF, JPEG XL (the format is told by the file's first bytes).
  --mode      display: 0 centred, 1 tiled, 2 stretched, -1 none
  --fit       fit to screen (the picture's size corrected to the screen)
  --gap-fill  the background that fills the gaps (centred only)
  --desktop   the desktop colour around the preview
</translation>
    </message>
    <message>
        <source>%1 の値「%2」が不正です（%3 から %4 まで）</source>
        <translation>Invalid value “%2” for %1 (%3 to %4)</translation>
    </message>
    <message>
        <source>--screen の値「%1」が不正です（例: 1920x1080）</source>
        <translation>Invalid value “%1” for --screen (for example 1920x1080)</translation>
    </message>
    <message>
        <source>--screen の幅</source>
        <translation>the width of --screen</translation>
    </message>
    <message>
        <source>--screen の高さ</source>
        <translation>the height of --screen</translation>
    </message>
    <message>
        <source>--desktop の値「%1」が不正です（例: 3A6EA5）</source>
        <translation>Invalid value “%1” for --desktop (for example 3A6EA5)</translation>
    </message>
    <message>
        <source>使い方: kelvane-render wallpaper|preview|stretch 入力 出力.bmp …</source>
        <translation>usage: kelvane-render wallpaper|preview|stretch INPUT OUTPUT.bmp …</translation>
    </message>
    <message>
        <source>不明なコマンド「%1」です（wallpaper、preview、stretch のどれか）</source>
        <translation>Unknown command “%1” (one of wallpaper, preview, stretch)</translation>
    </message>
    <message>
        <source>%1 の値がありません</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>不明なオプション「%1」です</source>
        <translation>Unknown option “%1”</translation>
    </message>
    <message>
        <source>%1 には引数が %2 個必要です（%3 個あります）</source>
        <translation>%1 needs %2 arguments (%3 given)</translation>
    </message>
    <message>
        <source>幅</source>
        <translation>the width</translation>
    </message>
    <message>
        <source>高さ</source>
        <translation>the height</translation>
    </message>
    <message>
        <source>%1 には --screen と --mode が必要です</source>
        <translation>%1 needs --screen and --mode</translation>
    </message>
    <message>
        <source>preview には --desktop が必要です</source>
        <translation>preview needs --desktop</translation>
    </message>
</context>
<context>
    <name>OutsideMessage</name>
    <message>
        <source>入力側のビットマップが割り当てられていません</source>
        <translation>The input bitmap is not assigned</translation>
    </message>
    <message>
        <source>X ディスプレイ %1 に接続できません</source>
        <translation>Cannot connect to the X display %1</translation>
    </message>
    <message>
        <source>X ディスプレイ %1 に壁紙を表示できません</source>
        <translation>Cannot show a wallpaper on the X display %1</translation>
    </message>
    <message>
        <source>デスクトップのプログラム「%1」が自分の背景で画面を覆っているため、壁紙を変更できません。%2</source>
        <translation>The desktop program “%1” covers the screen with its own background, so the wallpaper cannot be changed. %2</translation>
    </message>
    <message>
        <source>KELVANE_DESKTOP=%1 で起動すると、このデスクトップの壁紙を変更できます。</source>
        <translation>Start Kelvane with KELVANE_DESKTOP=%1 to change this desktop&apos;s wallpaper.</translation>
    </message>
    <message>
        <source>このデスクトップの壁紙は Kelvane からは変更できません。</source>
        <translation>Kelvane cannot change this desktop&apos;s wallpaper.</translation>
    </message>
    <message>
        <source>(名前のないプログラム)</source>
        <translation>(a program without a name)</translation>
    </message>
    <message>
        <source>このデスクトップはモニターごとの壁紙にも、全体にまたがる 1 枚の壁紙にも対応していません</source>
        <translation>This desktop can show neither a picture per monitor nor one picture across all monitors</translation>
    </message>
    <message>
        <source>XFCE の設定にモニター「%1」の名前は使えません</source>
        <translation>The monitor name “%1” cannot be used in the XFCE settings</translation>
    </message>
    <message>
        <source>KDE Plasma のシェルにモニター「%1」のデスクトップがありません</source>
        <translation>The KDE Plasma shell has no desktop for the monitor “%1”</translation>
    </message>
    <message>
        <source>LXDE のデスクトップ (pcmanfm) は最初のモニターの壁紙しか外から変更できません</source>
        <translation>The LXDE desktop (pcmanfm) lets other programs change only the first monitor’s wallpaper</translation>
    </message>
    <message>
        <source>sway にモニター「%1」の出力がありません</source>
        <translation>sway has no output for the monitor “%1”</translation>
    </message>
    <message>
        <source>sway の出力「%1」の名前はコマンドに使えません</source>
        <translation>The sway output name “%1” cannot be used in a command</translation>
    </message>
    <message>
        <source>KELVANE_DESKTOP の値「%1」は使えません（%2 のいずれか）</source>
        <translation>KELVANE_DESKTOP cannot be “%1” (it can be one of %2)</translation>
    </message>
    <message>
        <source>このデスクトップでは壁紙を変更できません（X ディスプレイも、対応している Wayland コンポジターも見つかりません）。画像の閲覧とプレビューは使えます。</source>
        <translation>The wallpaper cannot be changed on this desktop (there is neither an X display nor a supported Wayland compositor). Browsing and previewing pictures still work.</translation>
    </message>
    <message>
        <source>GSettings のスキーマ %1 がありません</source>
        <translation>The GSettings schema %1 is not installed</translation>
    </message>
    <message>
        <source>XFCE の設定サービス (xfconf) に届くセッションバスがありません</source>
        <translation>No session bus reaches the XFCE settings service (xfconf)</translation>
    </message>
    <message>
        <source>XFCE の設定サービス (xfconf) が応答しません: %1</source>
        <translation>The XFCE settings service (xfconf) does not answer: %1</translation>
    </message>
    <message>
        <source>XFCE のデスクトップ設定 %1 を書き込めません: %2</source>
        <translation>Cannot write the XFCE desktop setting %1: %2</translation>
    </message>
    <message>
        <source>XFCE の壁紙を設定できません: 接続されたモニターが見つかりません</source>
        <translation>Cannot set the XFCE wallpaper: no connected monitor was found</translation>
    </message>
    <message>
        <source>KDE Plasma のシェル (org.kde.plasmashell) がセッションバスにいません</source>
        <translation>The KDE Plasma shell (org.kde.plasmashell) is not on the session bus</translation>
    </message>
    <message>
        <source>KDE Plasma のシェルが壁紙の変更を断りました: %1</source>
        <translation>The KDE Plasma shell refused to change the wallpaper: %1</translation>
    </message>
    <message>
        <source>このディスプレイでは pcmanfm-qt のデスクトップが動いていません</source>
        <translation>The pcmanfm-qt desktop is not running on this display</translation>
    </message>
    <message>
        <source>このディスプレイでは pcmanfm のデスクトップが動いていません</source>
        <translation>The pcmanfm desktop is not running on this display</translation>
    </message>
    <message>
        <source>%1 が壁紙「%2」を受け付けません: %3</source>
        <translation>%1 does not accept the wallpaper “%2”: %3</translation>
    </message>
    <message>
        <source>%1 のデスクトップが壁紙「%2」を表示しません</source>
        <translation>The %1 desktop does not show the wallpaper “%2”</translation>
    </message>
    <message>
        <source>%1 が%2を受け付けません: %3</source>
        <translation>%1 does not accept %2: %3</translation>
    </message>
    <message>
        <source>%1 のデスクトップが%2を行いません</source>
        <translation>The %1 desktop does not carry out %2</translation>
    </message>
    <message>
        <source>壁紙の取り外し</source>
        <translation>the removal of the wallpaper</translation>
    </message>
    <message>
        <source>起動できません</source>
        <translation>it cannot be started</translation>
    </message>
    <message>
        <source>応答がありません</source>
        <translation>it does not answer</translation>
    </message>
    <message>
        <source>終了コード %1</source>
        <translation>exit code %1</translation>
    </message>
    <message>
        <source>sway にも、swaybg で壁紙を表示できる Wayland コンポジターにも接続できません</source>
        <translation>Cannot connect to sway, nor to a Wayland compositor where swaybg can show a wallpaper</translation>
    </message>
    <message>
        <source>sway（%1）に接続できません</source>
        <translation>Cannot connect to sway (%1)</translation>
    </message>
    <message>
        <source>sway の応答を読めません: %1</source>
        <translation>Cannot read sway&apos;s answer: %1</translation>
    </message>
    <message>
        <source>sway が壁紙の変更を受け付けません: %1</source>
        <translation>sway does not accept the wallpaper change: %1</translation>
    </message>
    <message>
        <source>swaybg を起動できません</source>
        <translation>Cannot start swaybg</translation>
    </message>
    <message>
        <source>swaybg が壁紙「%1」を表示できません: %2</source>
        <translation>swaybg cannot show the wallpaper “%1”: %2</translation>
    </message>
    <message>
        <source>壁紙のファイル「%1」が見つかりません</source>
        <translation>Cannot find the wallpaper file “%1”</translation>
    </message>
    <message>
        <source>壁紙の受け渡し用フォルダー「%1」の名前に sway へ渡せない文字があります（英数字と / . _ - のみ使えます）</source>
        <translation>The name of the folder “%1” through which wallpapers are handed over holds characters that cannot be passed to sway (only letters, digits and / . _ - can)</translation>
    </message>
    <message>
        <source>壁紙の受け渡し用リンク「%1」を作れません: %2</source>
        <translation>Cannot make the link “%1” through which the wallpaper is handed over: %2</translation>
    </message>
    <message>
        <source>%1 に書き込めません（改行を含む値は書けません: %2）</source>
        <translation>Cannot write to %1 (a value with a line break cannot be written: %2)</translation>
    </message>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write to %1</translation>
    </message>
    <message>
        <source>プログラムのパスに制御文字が含まれているため、自動起動の設定に書けません: %1</source>
        <translation>The program&apos;s path holds a control character, so it cannot be written into the start-at-login entry: %1</translation>
    </message>
    <message>
        <source>プログラムのパスに % が含まれているため、自動起動の設定に書けません: %1</source>
        <translation>The program&apos;s path holds a %, so it cannot be written into the start-at-login entry: %1</translation>
    </message>
    <message>
        <source>プログラムのパスが UTF-8 ではないため、自動起動の設定に書けません: %1</source>
        <translation>The program&apos;s path is not UTF-8, so it cannot be written into the start-at-login entry: %1</translation>
    </message>
    <message>
        <source>自動起動の設定ファイルを書き込めません: %1</source>
        <translation>Cannot write the start-at-login entry: %1</translation>
    </message>
    <message>
        <source>自動起動の設定ファイルを削除できません: %1 (%2)</source>
        <translation>Cannot remove the start-at-login entry: %1 (%2)</translation>
    </message>
    <message>
        <source>プログラムのパスがわからないため、自動起動の設定に書けません</source>
        <translation>The program&apos;s path is unknown, so it cannot be written into the start-at-login entry</translation>
    </message>
</context>
<context>
    <name>OutsideRequests</name>
    <message>
        <source>Kelvane は既に動いていますが、応答がありません。</source>
        <translation>Kelvane is already running but does not answer.</translation>
    </message>
</context>
<context>
    <name>components::TFileListBoxEx</name>
    <message>
        <source>フォルダ %1 を読み込めません</source>
        <translation>Cannot read the folder %1</translation>
    </message>
</context>
<context>
    <name>components::TrayIcon</name>
    <message>
        <source>タスクトレイにアイコンを登録できません。</source>
        <translation>Cannot put the icon into the notification area.</translation>
    </message>
</context>
<context>
    <name>mainwindow::OpenPictureDialog</name>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>(なし)</source>
        <translation>(none)</translation>
    </message>
</context>
<context>
    <name>mainwindow::TWallPaperForm</name>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>%1 は存在しません！</source>
        <translation>%1 does not exist!</translation>
    </message>
    <message>
        <source>Kelvane のバージョン情報</source>
        <translation>About Kelvane</translation>
    </message>
    <message>
        <source>デスクトップの壁紙を取り替える常駐プログラム
バージョン 0.1.0

Kelvane の開発者一同</source>
        <translation>A resident program that changes the desktop wallpaper
Version 0.1.0

The Kelvane developers</translation>
    </message>
    <message>
        <source>予期しないエラーが発生しました</source>
        <translation>An unexpected error occurred</translation>
    </message>
    <message>
        <source>サイズ %1 × %2</source>
        <translation>Size %1 × %2</translation>
    </message>
    <message>
        <source>ファイル %1 の大きさを読み取れません</source>
        <translation>Cannot read the size of the file %1</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>200,000 バイトより大きいBMPファイルは読み込むことができません！</source>
        <translation>BMP files larger than 200,000 bytes cannot be loaded!</translation>
    </message>
    <message>
        <source>現在の壁紙 (なし)</source>
        <translation>Current wallpaper (none)</translation>
    </message>
    <message>
        <source>%1現在の壁紙は他のソフトで変更されました。</source>
        <translation>%1 (the wallpaper was changed by another program)</translation>
    </message>
    <message>
        <source>他のソフトで変更されました</source>
        <translation>Changed by another program</translation>
    </message>
    <message>
        <source>現在の壁紙は他のソフトで変更されました。</source>
        <translation>The current wallpaper was changed by another program.</translation>
    </message>
    <message>
        <source>現在の壁紙  %1</source>
        <translation>Current wallpaper  %1</translation>
    </message>
    <message>
        <source>(なし)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>壁紙を取り替える</source>
        <translation>Wallpaper Changer</translation>
    </message>
    <message>
        <source>お気に入り画像リスト</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>壁紙エクスプローラ</source>
        <translation>Wallpaper Explorer</translation>
    </message>
    <message>
        <source>壁紙の元になる画像</source>
        <translation>Source picture</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>中央に表示</source>
        <translation>Centred</translation>
    </message>
    <message>
        <source>並べて表示</source>
        <translation>Tiled</translation>
    </message>
    <message>
        <source>拡大して表示</source>
        <translation>Stretched</translation>
    </message>
    <message>
        <source>画像サイズ補正</source>
        <translation>Fit to screen</translation>
    </message>
    <message>
        <source>ランダム表示</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>起動時に壁紙を変更</source>
        <translation>Change at startup</translation>
    </message>
    <message>
        <source>隙間を埋める</source>
        <translation>Fill the gaps</translation>
    </message>
    <message>
        <source>モード</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>自動変更</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>手動変更</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>sec</translation>
    </message>
    <message>
        <source>壁紙変更</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>前のファイル</source>
        <translation>Previous file</translation>
    </message>
    <message>
        <source>次のファイル</source>
        <translation>Next file</translation>
    </message>
    <message>
        <source>お気に入り画像の追加</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>隙間を埋める背景を読み込む</source>
        <translation>Load the background for the gaps</translation>
    </message>
    <message>
        <source>壁紙を消す</source>
        <translation>Remove the wallpaper</translation>
    </message>
    <message>
        <source>常駐終了</source>
        <translation>Exit Kelvane</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>設定画面(&amp;T)</source>
        <translation>Se&amp;ttings</translation>
    </message>
    <message>
        <source>ファイルリスト更新(&amp;R)</source>
        <translation>&amp;Refresh File List</translation>
    </message>
    <message>
        <source>バージョン(&amp;A)</source>
        <translation>&amp;About Kelvane</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>リストから削除する(&amp;D)</source>
        <translation>&amp;Delete from List</translation>
    </message>
    <message>
        <source>通知領域が見つからないため、通常のウィンドウとして動いています。通知領域が現れるとアイコンがそこに入ります。</source>
        <translation>No notification area found: Kelvane runs as an ordinary window until one appears.</translation>
    </message>
    <message>
        <source>壁紙変更</source>
        <comment>the tray icon&apos;s tip</comment>
        <translation>Wallpaper changer</translation>
    </message>
    <message>
        <source>モニター</source>
        <translation>Monitors</translation>
    </message>
    <message>
        <source>複数のモニターの壁紙</source>
        <translation>Wallpaper of several monitors</translation>
    </message>
    <message>
        <source>すべてのモニターに同じ壁紙</source>
        <translation>The same wallpaper on every monitor</translation>
    </message>
    <message>
        <source>モニターごとに別の壁紙</source>
        <translation>A wallpaper of its own on each monitor</translation>
    </message>
    <message>
        <source>全モニターにまたがる 1 枚の壁紙</source>
        <translation>One wallpaper across all monitors</translation>
    </message>
    <message>
        <source>縦長の画像は縦向きのモニターへ</source>
        <translation>Portrait pictures to portrait monitors</translation>
    </message>
    <message>
        <source>接続されているモニター</source>
        <translation>Connected monitors</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>向き</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>主</source>
        <translation>Primary</translation>
    </message>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>縦</source>
        <translation>portrait</translation>
    </message>
    <message>
        <source>横</source>
        <translation>landscape</translation>
    </message>
    <message>
        <source>主</source>
        <comment>the primary monitor&apos;s mark in its row</comment>
        <translation>yes</translation>
    </message>
    <message>
        <source>%1: サイズ %2 × %3</source>
        <translation>%1: size %2 × %3</translation>
    </message>
</context>
</TS>
