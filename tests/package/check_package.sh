#!/usr/bin/env bash
# Builds the Debian package from the build tree into a scratch directory and
# checks what it holds: the files, the commands, the desktop entry and icons,
# the declared dependencies; unpacked, the program finds its libraries and
# keeps its data in the user's data directory.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
debs=("$scratch"/out/rankwise_*_amd64.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no rankwise_*_amd64.deb"
deb=${debs[0]}

# The files, in one directory of their own, and the commands on the path.
dpkg-deb -c "$deb" | awk '{ print $6 $7 $8 }' | sed 's#^\./#/#' >"$scratch/files"
for file in /usr/lib/rankwise/rankwise /usr/lib/rankwise/rankwise-dbcopy /usr/lib/rankwise/rankwise-seed \
    /usr/lib/rankwise/rankwise-web /usr/lib/rankwise/installed /usr/lib/rankwise/Sbin/{emp,kpi,tpl,prj,sco,Iquery}.so \
    /usr/share/applications/rankwise.desktop /usr/share/doc/rankwise/copyright \
    /usr/share/doc/rankwise/changelog.Debian.gz /usr/share/man/man1/{rankwise,rankwise-dbcopy,rankwise-seed,rankwise-web}.1.gz \
    /lib/systemd/system/rankwise-web.service \
    /usr/bin/rankwise-\>../lib/rankwise/rankwise /usr/bin/rankwise-dbcopy-\>../lib/rankwise/rankwise-dbcopy \
    /usr/bin/rankwise-seed-\>../lib/rankwise/rankwise-seed /usr/bin/rankwise-web-\>../lib/rankwise/rankwise-web; do
  grep -qxF -- "$file" "$scratch/files" || fail "missing $file"
done
for size in 16 22 24 32 48 64 128 256; do
  grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/rankwise.png" "$scratch/files" || fail "no ${size}px icon"
done
if grep -E '^/(etc|var|home|opt)/|/database/' "$scratch/files"; then fail "the package holds data or configuration"; fi

# What it needs from Debian.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6charts6 libsqlcipher0 libpq5 libfreexl1 libxlsxwriter4 libzip4 \
    libssl3 libqrencode qt6-qpa-plugins fonts-wqy-zenhei qt6-translations-l10n; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Package) == rankwise ]] || fail "package name"

# Debian's own check of a package: no error and no warning.
lintian --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1 \
  || { cat "$scratch/lintian"; fail "lintian found errors or warnings"; }

root=$scratch/root
dpkg-deb -x "$deb" "$root"

# The desktop entry and its icons.
entry=$root/usr/share/applications/rankwise.desktop
for line in 'Type=Application' 'Name=岗位评估与胜任力测评系统' 'Exec=rankwise' 'Icon=rankwise' 'Terminal=false'; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks $line"
done
grep -q '^Categories=.*Office;' "$entry" || fail "desktop entry has no Office category"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail "desktop entry invalid"; fi
/usr/bin/python3 - "$root/usr/share/icons/hicolor" <<'PY' || fail "icons are no PNG of their size"
import struct, sys
for size in (16, 22, 24, 32, 48, 64, 128, 256):
    data = open(f"{sys.argv[1]}/{size}x{size}/apps/rankwise.png", "rb").read(24)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", size
    assert struct.unpack(">II", data[16:24]) == (size, size), size
PY

# Unpacked anywhere, the program finds its six libraries and every library
# what it links.
program=$root/usr/lib/rankwise
"$program/rankwise" --check-libraries >"$scratch/check" || { cat "$scratch/check"; fail "libraries not found"; }
[[ $(grep -c ': ok$' "$scratch/check") -eq 6 ]] || fail "not six libraries: $(cat "$scratch/check")"
for elf in "$program"/rankwise "$program"/rankwise-dbcopy "$program"/rankwise-seed "$program"/rankwise-web \
    "$program"/Sbin/*.so; do
  linked=$(ldd "$elf") || fail "ldd $elf failed"
  if grep -q 'not found' <<<"$linked"; then fail "$elf: $(grep 'not found' <<<"$linked")"; fi
done
"$program/rankwise-web" --help | grep -q '^usage: rankwise-web' || fail "the unpacked scoring server does not start"
# The service runs the command on the path, and is not enabled by the package.
unit=$root/lib/systemd/system/rankwise-web.service
grep -qxF 'ExecStart=/usr/bin/rankwise-web $RANKWISE_WEB_OPTIONS' "$unit" || fail "the service runs something else"
if dpkg-deb -e "$deb" "$scratch/control" && grep -qs 'enable' "$scratch"/control/post*; then
  fail "the package enables the scoring server"
fi

# Installed, the data goes to the user's data directory, not the program's.
data_directory_checks() {
  local home=$scratch/home
  mkdir -p "$home"
  env -u RANKWISE_DB -u XDG_DATA_HOME HOME="$home" "$program/rankwise-seed" -d 1 -p 1 -s 1 -o 0 >/dev/null \
    || fail "the unpacked seed tool failed"
  [[ -s $home/.local/share/rankwise/database/Gw_db.db ]] || fail "no database in the user's data directory"
  # Private to the user, whatever the umask.
  for place in rankwise/database:700 rankwise/database/Gw_db.db:600 rankwise:700; do
    mode=$(stat -c %a "$home/.local/share/${place%%:*}")
    [[ $mode == "${place##*:}" ]] || fail "$place has mode $mode, not ${place##*:}"
  done
  [[ ! -e $program/database ]] || fail "data was written beside the installed program"
  env -u RANKWISE_DB XDG_DATA_HOME="$scratch/xdg" HOME="$home" "$program/rankwise-seed" -d 1 -p 1 -s 1 -o 0 >/dev/null
  [[ -s $scratch/xdg/rankwise/database/Gw_db.db ]] || fail "XDG_DATA_HOME is not followed"
}

# A machine that names a site-wide data directory (/etc/rankwise) has it
# hidden for these checks, in a mount namespace of their own.  Where that
# cannot be done the checks are skipped, and say so (ctest shows the test
# as skipped); CI never skips them.
if [[ -e /etc/rankwise ]]; then
  hide=()
  for way in "unshare --mount" "unshare --mount --map-root-user"; do
    if $way mount -t tmpfs rankwise-hidden /etc/rankwise 2>/dev/null; then
      read -ra hide <<<"$way"
      break
    fi
  done
  if [[ ${#hide[@]} -eq 0 ]]; then
    echo "package: $(basename "$deb") ok; data directory checks SKIPPED: /etc/rankwise exists here and cannot be hidden" >&2
    [[ -z ${RW_CI:-} ]] || fail "CI runs the data directory checks: hide /etc/rankwise or run where it is absent"
    exit 77
  fi
  export -f data_directory_checks fail
  export program scratch
  "${hide[@]}" bash -c 'set -euo pipefail; mount -t tmpfs rankwise-hidden /etc/rankwise; data_directory_checks' \
    || exit 1
else
  data_directory_checks
fi

echo "package: $(basename "$deb") ok ($(du -k "$deb" | cut -f1) KB)"
