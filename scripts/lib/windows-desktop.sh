# shellcheck shell=bash
# Sourced by scripts/windows-window-check and scripts/screenshot --windows:
# Windows programs of the Windows build under wine, on a virtual display.
#
# windows_desktop_start BUILD
#   starts Xvfb on a display of its own and makes a fresh wine prefix,
#   BUILD/wine-desktop-prefix (never one in the home folder): a Japanese
#   locale (ja_JP.UTF-8, compiled into BUILD/locales), the fonts that
#   Japanese Windows has (Tahoma, MS UI Gothic, ＭＳ Ｐゴシック, ＭＳ ゴシック),
#   which this wine lacks, replaced by the IPA fonts of
#   fonts-ipafont-gothic, and one virtual desktop of 800x560 in which wine
#   draws the windows' frames.
#   It exports WINEPREFIX, DISPLAY and the rest for wine, and stops
#   everything when the shell exits. From then on the function wine runs
#   wine in that locale.
# windows_desktop_picture PNG
#   writes a picture of the whole display.
# windows_desktop_missing
#   prints the programs that this needs and the machine lacks.

windows_desktop_missing() {
  local program
  for program in wine wineserver Xvfb import localedef; do
    command -v "$program" >/dev/null || echo "$program"
  done
}

windows_desktop_stop() {
  if [[ -n ${WINEPREFIX:-} ]]; then wineserver --kill 2>/dev/null || true; fi
  if [[ -n ${windows_desktop_xvfb:-} ]]; then kill "$windows_desktop_xvfb" 2>/dev/null || true; fi
}

windows_desktop_start() {
  local build
  build=$(realpath "$1")
  export WINEPREFIX=$build/wine-desktop-prefix
  export WINEDEBUG=-all
  # Neither Mono nor Gecko, and nothing added to the desktop's menus.
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  windows_desktop_locales=$build/locales
  unset WAYLAND_DISPLAY
  trap windows_desktop_stop EXIT

  # A display number that no other X server holds.
  local number=$((100 + RANDOM % 400))
  while [[ -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
  export DISPLAY=:$number
  Xvfb "$DISPLAY" -screen 0 800x560x24 -nolisten tcp >/dev/null 2>&1 &
  windows_desktop_xvfb=$!

  if [[ ! -d $windows_desktop_locales/ja_JP.UTF-8 ]]; then
    mkdir -p "$windows_desktop_locales"
    localedef -i ja_JP -f UTF-8 "$windows_desktop_locales/ja_JP.UTF-8"
  fi
  if wineserver --kill 2>/dev/null; then wineserver --wait; fi
  rm -rf "$WINEPREFIX"
  wine wineboot --init </dev/null >/dev/null 2>&1
  # regedit reads a UTF-16 file with its byte-order mark.
  local settings=$WINEPREFIX/desktop.reg
  {
    printf '\xff\xfe'
    iconv -f UTF-8 -t UTF-16LE <<'EOF'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Tahoma"="IPAPGothic"
"MS UI Gothic"="IPAPGothic"
"ＭＳ Ｐゴシック"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="800x560"
EOF
  } >"$settings"
  wine regedit /S "$settings"
  # The symbols of the frames' buttons (package fonts-wine), which this
  # wine does not load from its own folder.
  if [[ -f /usr/share/wine/fonts/marlett.ttf ]]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  # The desktop and the fonts are read when the prefix's programs start.
  wineserver --kill
  wineserver --wait
}

# wine in the Japanese locale (through env: the shell keeps its own).
wine() {
  env LOCPATH="$windows_desktop_locales" LC_ALL=ja_JP.UTF-8 wine "$@"
}

windows_desktop_picture() {
  import -display "$DISPLAY" -window root "$1"
}
