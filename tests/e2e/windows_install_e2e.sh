#!/usr/bin/env bash
# The Windows downloads as a Windows user meets them, under Wine in a fresh
# prefix of this test's own, on a private X display under icewm: the MSI
# installed silently, its program, Start-menu shortcut and uninstall entry,
# the program started through the shortcut, an upgrade by a newer MSI, a
# silent uninstall that leaves nothing of Pirwen behind; and the portable zip,
# unpacked, starting.
# Usage: windows_install_e2e.sh MSI ZIP MSI_SOURCES
#   MSI_SOURCES: the folder that the MSI was built from (Pirwen.wxs, the
#   program and its icon); the test builds a newer version from it, as the
#   build does (packaging/windows/build_msi.cmake).
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/x11-session.sh"
source "$root/scripts/wine-prefix.sh"
msi=$1 zip=$2 sources=$3
version=$(basename "$msi" | sed -n 's/^Pirwen-\(.*\)-x64\.msi$/\1/p')
[ -n "$version" ] || { echo "FAIL: not an MSI of Pirwen: $msi" >&2; exit 1; }

work=$(mktemp -d)
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/wm.log" ] && sed 's/^/window manager: /' "$work/wm.log" >&2
  exit 1
}
trap 'fail "line $LINENO: $BASH_COMMAND"' ERR
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; stop_private_display; rm -rf "$work"' EXIT
start_private_display
WM_LOG=$work/wm.log start_window_manager
new_wine_prefix "$work/prefix" >/dev/null 2>&1
restart_wine_session  # on this display
drive_c=$WINEPREFIX/drive_c
win() { "$WINE" "$@" </dev/null 2>>"$work/wine.log"; }

# The codes that name this product in the registry, also in the packed form
# that Windows Installer uses for its own keys.
upgrade_code=$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$sources/Pirwen.wxs")
packed() { python3 -c 'import sys; g = sys.argv[1].strip("{}").replace("-", "")
print(g[7::-1] + g[11:7:-1] + g[15:11:-1] + "".join(g[i + 1] + g[i] for i in range(16, 32, 2)))' "$1"; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The uninstall entries of Pirwen, as "KEY" lines; then values VALUE NAME.
pirwen_entries() {
  win reg query "$uninstall_key" /s | tr -d '\r' | awk '/^HKEY/ {key = $0} /DisplayName +REG_SZ +Pirwen$/ {print key}'
}
value_of() { win reg query "$1" /v "$2" | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
# value_is KEY NAME VALUE: the registry holds VALUE, asked again for up to
# 20 s (a single query of Wine's reg has come back empty now and then).
value_is() { local k=$1 n=$2 v=$3; has() { [ "$(value_of "$k" "$n")" = "$v" ]; }; wait_until 20 has; }
# What names Pirwen in the prefix: its files and folders, and its registry
# keys and values (HKLM and HKCU as reg exports them).
snapshot() {
  local pattern="pirwen|${upgrade_code}|$(packed "$upgrade_code")${product_codes:+|$product_codes}"
  (cd "$drive_c" && find . | grep -i -E "$pattern" || true) >"$work/$1.files"
  local hive
  for hive in HKLM HKCU; do
    win reg export "$hive" "Z:$work/$1.$hive.reg" /y
    iconv -f UTF-16 -t UTF-8 "$work/$1.$hive.reg" | tr -d '\r' | grep -i -E "$pattern" || true
  done >"$work/$1.registry"
}

# --- A silent install in a fresh prefix.
snapshot before
win msiexec /i "Z:$msi" /qn || fail "msiexec /i $msi /qn failed"
[ "$(pirwen_entries | wc -l)" -eq 1 ] || fail "uninstall entries after installing: $(pirwen_entries)"
entry=$(pirwen_entries)
product_code=$(basename "${entry//\\//}")
product_codes="${product_code//[\{\}]/}|$(packed "$product_code")"
exe="$drive_c/Program Files/Pirwen/Pirwen.exe"
[ -f "$exe" ] || fail "no $exe"
cmp -s "$exe" "$sources/Pirwen.exe" || fail "the installed program is not the built one"
value_is "$entry" DisplayName Pirwen || fail "DisplayName $(value_of "$entry" DisplayName)"
value_is "$entry" DisplayVersion "$version" || fail "DisplayVersion $(value_of "$entry" DisplayVersion)"
value_is "$entry" Publisher "The Pirwen developers" || fail "Publisher $(value_of "$entry" Publisher)"
value_is "$entry" DisplayIcon 'C:\Program Files\Pirwen\Pirwen.exe,0' ||
  fail "DisplayIcon $(value_of "$entry" DisplayIcon)"
# Wine's Windows Installer puts the shortcut in the user's Start menu.
shortcut=$(find "$drive_c" -path '*/Start Menu/Programs/Pirwen.lnk' | head -1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut named Pirwen"
# The shortcut's icon: the product icon that the installer keeps.
[ -f "$drive_c/windows/Installer/$product_code/Pirwen.ico" ] || fail "no product icon kept for the shortcut"

# --- Started through the shortcut: one taskbar entry, titled "Pirwen".
entry_named() { local w; for w in $(taskbar_windows); do [ "$(window_name "$w")" = "$1" ] && echo "$w"; done; }
one_entry_named() { [ "$(taskbar_windows | wc -w)" -eq 1 ] && [ -n "$(entry_named "$1")" ]; }
no_entries() { [ -z "$(taskbar_windows)" ]; }
win start "$(win winepath -w "$shortcut")"
wait_until 60 one_entry_named Pirwen || fail "started through the shortcut: entries $(taskbar_windows)"
wmctrl -i -c "$(entry_named Pirwen)"
wait_until 60 no_entries || fail "the program did not end on Close"

# --- A newer version upgrades it: one entry, the new version.
newer=${version%.*}.$((${version##*.} + 1))
mkdir "$work/newer"
cp "$sources/Pirwen.wxs" "$sources/Pirwen.exe" "$sources/pirwen.ico" "$work/newer/"
cmake -DWIXL="$(command -v wixl)" -DMSIINFO="$(command -v msiinfo)" -DMSIBUILD="$(command -v msibuild)" \
  -DVERSION="$newer" -DEPOCH=0 -DSTAGE="$work/newer" -DOUTPUT="$work/newer/Pirwen-$newer-x64.msi" \
  -P "$root/packaging/windows/build_msi.cmake" >/dev/null || fail "build_msi.cmake could not build version $newer"
win msiexec /i "Z:$work/newer/Pirwen-$newer-x64.msi" /qn || fail "msiexec /i (upgrade) failed"
[ "$(pirwen_entries | wc -l)" -eq 1 ] || fail "uninstall entries after the upgrade: $(pirwen_entries)"
upgraded=$(pirwen_entries)
[ "$upgraded" != "$entry" ] || fail "the upgrade kept the old product code"
value_is "$upgraded" DisplayVersion "$newer" || fail "version after the upgrade: $(value_of "$upgraded" DisplayVersion)"
[ -f "$exe" ] || fail "no program after the upgrade"
new_code=$(basename "${upgraded//\\//}")
product_codes="$product_codes|${new_code//[\{\}]/}|$(packed "$new_code")"

# --- A silent uninstall leaves no file, folder, shortcut or registry value of Pirwen.
win msiexec /x "Z:$work/newer/Pirwen-$newer-x64.msi" /qn || fail "msiexec /x /qn failed"
[ -z "$(pirwen_entries)" ] || fail "uninstall entry left: $(pirwen_entries)"
snapshot after
diff "$work/before.files" "$work/after.files" >&2 || fail "files of Pirwen left behind (above)"
diff "$work/before.registry" "$work/after.registry" >&2 || fail "registry entries of Pirwen left behind (above)"

# --- The portable zip: the program, its license and a README; it starts.
mkdir "$work/portable"
python3 -m zipfile -e "$zip" "$work/portable"
[ "$(cd "$work/portable" && ls | sort | tr '\n' ' ')" = "LICENSE Pirwen.exe README.txt " ] ||
  fail "the zip holds: $(ls "$work/portable")"
grep -q "MIT license" "$work/portable/README.txt" || fail "README.txt does not name the license"
"$WINE" "$work/portable/Pirwen.exe" 2>>"$work/wine.log" &
pid=$!
wait_until 60 one_entry_named Pirwen || fail "the unpacked program: entries $(taskbar_windows)"
wmctrl -i -c "$(entry_named Pirwen)"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the unpacked program ended with $status"
echo "windows install end-to-end: 1 passed, 0 failed"
