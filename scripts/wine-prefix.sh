# Helpers for the Windows tests under Wine; sourced by ./test.
#
# new_wine_prefix DIR: a fresh prefix with a persistent server (end it with
# stop_wine_session), made without a display, without Mono or Gecko, and
# without Wine's menu builder (which would write menu entries and icons for
# installed shortcuts outside the prefix); the fonts of fonts-wine linked
# into it ("MS Sans Serif" is then a real bitmap face), "Arial Narrow"
# replaced by Liberation Sans Narrow, and the focus left to the window
# manager, so that an activated window takes the keyboard.
WINE=/usr/lib/wine/wine64  # Debian keeps Wine's 64-bit loader off PATH

new_wine_prefix() {
  rm -rf "$1"
  mkdir -p "$1"
  export WINEPREFIX=$(cd "$1" && pwd) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # One persistent Wine server for the prefix's whole use: each start is then
  # fast, and no background process of Wine's holds a test's output open.
  /usr/lib/wine/wineserver -p
  env -u DISPLAY "$WINE" wineboot -i >/dev/null 2>&1
  local font
  for font in /usr/share/wine/fonts/*; do ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"; done
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /d N /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Arial Narrow' /d 'Liberation Sans Narrow' /f >/dev/null 2>&1
}

# The session's own processes, started before the tests.
start_wine_session() {
  "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
}
# restart_wine_session: the prefix's session again, on the current display.
# Wine's desktop process, which the session's first program starts, fixes
# the display driver of every later window: one started without a display
# ("no driver could be loaded") would leave programs without windows.
restart_wine_session() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w
  /usr/lib/wine/wineserver -p >/dev/null 2>&1
  start_wine_session
}
stop_wine_session() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
