# Sourced by the scripts that run Quillmere under Wine.
#   source wine-env.sh PREFIX
# Sets WINEPREFIX; start_virtual_display and start_wine start an Xvfb and a
# persistent wineserver that are stopped when the calling shell exits.

export WINEPREFIX=$(realpath -m "$1")
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

_quillmere_cleanup=()
_quillmere_exit() {
  local i
  for ((i=${#_quillmere_cleanup[@]}-1; i>=0; i--)); do eval "${_quillmere_cleanup[i]}" || true; done
}
trap _quillmere_exit EXIT

start_virtual_display() {
  local n
  for n in $(seq 90 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    local pid=$!
    local tries
    for tries in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$pid" 2>/dev/null; then
      export DISPLAY=":$n"
      _quillmere_virtual_display=1
      _quillmere_cleanup+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
      return 0
    fi
  done
  echo "no free X display for Xvfb" >&2
  return 1
}

start_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # Debian's Wine looks for its own fonts (MS Sans Serif, Tahoma) only in the
  # prefix's Fonts folder, and fonts-wine puts them elsewhere.
  if [ -d /usr/share/wine/fonts ] && [ ! -e "$WINEPREFIX/drive_c/windows/Fonts/sserife.fon" ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  # A virtual display has no window manager, and a managed window then waits
  # about 2 s for one at every hide; unmanaged, Wine places windows itself.
  # The value is read when Wine's desktop starts, so it is set beforehand.
  if [ -n "${_quillmere_virtual_display:-}" ] && ! grep -qs '"Managed"="N"' "$WINEPREFIX/user.reg"; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    # A persistent server of another run in this prefix never ends by itself.
    timeout 30 wineserver -w || true
  fi
  wineserver -p 2>/dev/null || true  # already running is fine
  _quillmere_cleanup+=("wineserver -k")
  # Wine's background services start with the first program and inherit its
  # output; started here, they do not hold a test runner's pipes open.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
}
