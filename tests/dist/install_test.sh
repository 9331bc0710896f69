#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, checks the layout, validates the desktop
# entry, the AppStream metainfo and the MIME types, and runs the installed strandly-cli,
# which must find its enzyme list under ../share/strandly; with WINDOW_TEST (the plasmid map
# window's test program), runs the windows offscreen from the install tree as well.
#   install_test.sh BUILD_DIR DATA_DIR GUI [WINDOW_TEST]   GUI: 1 when the desktop program is built
set -euo pipefail
build=$1
data=$2
gui=$3
window_test=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

fail=0
expect() {
  for f in "$@"; do
    [ -e "$prefix/$f" ] || { echo "missing from the install tree: $f"; fail=1; }
  done
}
expect bin/strandly-cli share/strandly/redata.dat share/strandly/readme.htm \
  share/strandly/sounds/a.wav share/metainfo/org.strandly.Strandly.metainfo.xml \
  share/mime/packages/strandly.xml share/icons/hicolor/scalable/apps/strandly.svg \
  share/icons/hicolor/48x48/apps/strandly.png share/icons/hicolor/256x256/apps/strandly.png \
  share/man/man1/strandly-cli.1.gz share/bash-completion/completions/strandly-cli \
  share/doc/strandly/copyright
if [ "$gui" = 1 ]; then
  expect bin/strandly share/applications/org.strandly.Strandly.desktop
fi
# Nothing of the build tree's own data copy may land in bin/.
extra=$(find "$prefix/bin" -mindepth 1 ! -name strandly ! -name strandly-cli)
[ -z "$extra" ] || { echo "unexpected files in bin/: $extra"; fail=1; }

# The installed command finds the enzyme list under ../share/strandly.
if ! out=$("$prefix/bin/strandly-cli" restrict "$data/puc18.fasta" 2>"$work/err"); then
  echo "installed strandly-cli restrict failed: $(cat "$work/err")"
  fail=1
elif ! grep -q 'EcoRI' <<<"$out"; then
  echo "installed strandly-cli restrict printed no EcoRI line"
  fail=1
fi

# The windows find the enzyme list under ../share/strandly too: the plasmid map window's test
# program, placed beside the installed programs, lists the enzymes and digests with them, and
# the restriction map page maps with them.
if [ -n "$window_test" ]; then
  cp "$window_test" "$prefix/bin/"
  if ! QT_QPA_PLATFORM=offscreen "$prefix/bin/$(basename "$window_test")" \
      enzymesComeFromTheProgramsDataFolder >"$work/window.log" 2>&1; then
    echo "the windows run from the install tree did not find their enzymes:"
    cat "$work/window.log"
    fail=1
  fi
  rm -f "$prefix/bin/$(basename "$window_test")"
fi

# The bash completion reads the commands and an option's choices from the installed program.
completion=$(PATH="$prefix/bin:$PATH" bash -c '
  source "$1/share/bash-completion/completions/strandly-cli"
  complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _strandly_cli; echo "${COMPREPLY[*]}"; }
  complete_words strandly-cli pr
  complete_words strandly-cli tm --method w
  complete_words strandly-cli find --be
  complete_words strandly-cli edit --format e' _ "$prefix")
want=$'primers\nwallace\n--before\nembl'
[ "$completion" = "$want" ] || { echo "bash completion gave: $completion"; fail=1; }

skipped=()
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix"/share/applications/*.desktop || fail=1
else
  skipped+=(desktop-file-validate)
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml || fail=1
else
  skipped+=(appstreamcli)
fi
if command -v update-mime-database >/dev/null; then
  # The database compiler rejects a malformed package file; each type gets its own entry.
  PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$prefix/share/mime" || fail=1
  for type in seq-na-fasta seq-na-genbank seq-na-embl; do
    [ -f "$prefix/share/mime/chemical/$type.xml" ] || { echo "MIME type chemical/$type not built"; fail=1; }
  done
else
  skipped+=(update-mime-database)
fi
[ ${#skipped[@]} -eq 0 ] || echo "not installed, so not checked: ${skipped[*]} (scripts/setup installs them)"
exit $fail
