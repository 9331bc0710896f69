#!/usr/bin/env bash
# Builds the Debian package with CPack, unpacks it with dpkg-deb -x into a temporary folder
# and runs what it holds: strandly-cli on pUC18 and the desktop program offscreen for a
# moment.
#   package_test.sh BUILD_DIR DATA_DIR VERSION
set -euo pipefail
build=$1
data=$2
version=$3
work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not found (scripts/setup installs it)"; exit 77; }
done

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb="$work/out/strandly_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no $(basename "$deb"); CPack wrote:"; ls "$work/out"; exit 1; }

fail=0
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6 qt6-qpa-plugins; do
  grep -q "\b$lib\b" <<<"$depends" || { echo "Depends lacks $lib: $depends"; fail=1; }
done
dpkg-deb -c "$deb" >"$work/contents"
grep -q '/usr/share/doc/strandly/copyright$' "$work/contents" || { echo "no copyright file"; fail=1; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
grep -q 'REBASE' "$root/usr/share/doc/strandly/copyright" || { echo "copyright lacks REBASE"; fail=1; }
grep -qx 'License: GPL-3+' "$root/usr/share/doc/strandly/copyright" || { echo "copyright lacks GPL-3+"; fail=1; }
grep -q '/usr/share/common-licenses/GPL-3' "$root/usr/share/doc/strandly/copyright" ||
  { echo "copyright does not point at common-licenses/GPL-3"; fail=1; }

# The same answer as the build tree's program.
got=$("$root/usr/bin/strandly-cli" composition "$data/puc18.fasta")
want=$("$build/bin/strandly-cli" composition "$data/puc18.fasta")
if [ -z "$got" ] || [ "$got" != "$want" ]; then
  echo "composition: got '$got', want '$want'"
  fail=1
fi
"$root/usr/bin/strandly-cli" restrict --map "$work/puc18.svg" "$data/puc18.fasta" >"$work/restrict.txt" ||
  { echo "unpacked strandly-cli restrict failed"; fail=1; }
if ! grep -q EcoRI "$work/restrict.txt" || [ ! -s "$work/puc18.svg" ]; then
  echo "restrict: no report or map"
  fail=1
fi

# The desktop program: started offscreen on pUC18, it must still be running after a few
# seconds (timeout's 124), not have stopped with an error.
if [ -x "$root/usr/bin/strandly" ]; then
  mkdir -m 700 "$work/run" "$work/config"
  status=0
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
    timeout 4 "$root/usr/bin/strandly" "$data/puc18.fasta" >"$work/gui.log" 2>&1 || status=$?
  [ "$status" = 124 ] || { echo "strandly ended with status $status:"; cat "$work/gui.log"; fail=1; }
fi
[ $fail = 0 ] && echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, Depends: $depends"
exit $fail
