#!/usr/bin/env bash
# Runs every case folder under CASES against strandly-cli.
# A case folder holds:
#   args      the arguments, one per line (@DATA@ stands for tests/cli/data)
#   stdin     standard input (optional; otherwise empty)
#   expected  the exact standard output (optional; otherwise empty)
#   status    the exit status (optional; otherwise 0)
#   expected-file  the exact content of the file the run writes where its arguments say
#             @FILE@ (optional)
# A failing run (status 2 or 3) must print nothing on standard output and exactly one line,
# starting with "strandly-cli: ", on standard error.
set -u
cli=$1
cases=$2
data=$(cd "$(dirname "$0")/data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for dir in "$cases"/*/; do
  name=$(basename "$dir")
  args=()
  if [ -f "$dir/args" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      line=${line//@DATA@/$data}
      args+=("${line//@FILE@/$work/file}")
    done < "$dir/args"
  fi
  input=/dev/null
  [ -f "$dir/stdin" ] && input="$dir/stdin"
  want_status=0
  [ -f "$dir/status" ] && want_status=$(tr -d '[:space:]' < "$dir/status")
  rm -f "$work/file"
  "$cli" "${args[@]}" < "$input" > "$work/out" 2> "$work/err"
  status=$?
  problems=()
  [ "$status" = "$want_status" ] || problems+=("exit status $status, expected $want_status")
  if [ -f "$dir/expected" ]; then
    cmp -s "$work/out" "$dir/expected" || problems+=("standard output differs")
  elif [ -s "$work/out" ]; then
    problems+=("unexpected standard output")
  fi
  if [ -f "$dir/expected-file" ]; then
    cmp -s "$work/file" "$dir/expected-file" || problems+=("the written file differs")
  fi
  if [ "$want_status" -ge 2 ]; then
    lines=$(wc -l < "$work/err")
    { [ "$lines" = 1 ] && head -c 14 "$work/err" | grep -q '^strandly-cli: $'; } ||
      problems+=("standard error is not one 'strandly-cli: ' line")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: ${problems[*]}"
    echo "  args: ${args[*]}"
    if [ -f "$dir/expected" ] && ! cmp -s "$work/out" "$dir/expected"; then
      diff <(od -c "$dir/expected") <(od -c "$work/out") | head -20 | sed 's/^/  /'
    fi
    sed 's/^/  stderr: /' "$work/err" | head -3
  fi
done
echo "cli cases: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
