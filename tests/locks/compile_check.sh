#!/usr/bin/env bash
# compile_check.sh CLANGXX SNIPPET FLAGS...: parses one snippet of
# tests/locks with clang's thread-safety analysis. A snippet with
# "// expect: TEXT" lines is a lock mistake: it must fail with one
# thread-safety error for each line, holding its TEXT, and with no other
# error, so that a second mistake in it is not taken for the one it shows.
# One without them must compile. Exits 77 (skipped) when there is no
# clang++.
set -u
cxx=$1 snippet=$2
shift 2
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "no clang++: skipped"
  exit 77
fi
mapfile -t expected < <(sed -n 's|^// expect: ||p' "$snippet")
status=0
out=$("$cxx" -fsyntax-only "$@" "$snippet" 2>&1) || status=$?
fail() {
  printf '%s\n' "$out"
  echo "FAIL: $1"
  exit 1
}
if [ ${#expected[@]} -eq 0 ]; then
  [ $status -eq 0 ] || fail "$snippet does not compile"
  exit 0
fi
[ $status -ne 0 ] || fail "$snippet compiles: the analysis does not catch its mistake"
errors=$(grep 'error:' <<<"$out")
if grep -v 'thread-safety' <<<"$errors" | grep -q .; then
  fail "$snippet has errors besides its lock mistake"
fi
# Each expect line takes one error of its own; none may be left over.
mapfile -t left < <(grep 'thread-safety' <<<"$errors")
for e in "${expected[@]}"; do
  found=
  for i in "${!left[@]}"; do
    if [[ ${left[$i]} == *"$e"* ]]; then
      found=$i
      break
    fi
  done
  [ -n "$found" ] || fail "no thread-safety error \"$e\""
  unset 'left[found]'
done
[ ${#left[@]} -eq 0 ] || fail "lock errors that no expect line names: $(printf '\n  %s' "${left[@]}")"
echo "refused as expected: ${expected[*]}"
