#!/usr/bin/env bash
# kestrane-convert's bash completion (made from its option table) as bash
# runs it: the words it offers where a user presses Tab, and every option it
# offers a command named in that command's --help, which the manual makes.
#
#   completion-test.sh COMPLETION-FILE KESTRANE-CONVERT
set -u
source "$1"
program=$2
failures=0

# The words offered for a command line whose last word is being typed.
offered() {
  COMP_WORDS=(kestrane-convert "$@")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMPREPLY=()
  _kestrane_convert
  echo "${COMPREPLY[*]}"
}

expect() {  # expect "WORDS OFFERED" ARGS...
  local want=$1; shift
  local got
  got=$(offered "$@")
  if [ "$got" != "$want" ]; then
    echo "FAIL: kestrane-convert $* <Tab>: offered \"$got\", wanted \"$want\""
    failures=$((failures + 1))
  fi
}

expect "grid geo geodesic" g
expect "--zone" grid --zo
expect "56N 56S" grid --zone 56
expect "auto" grid --zone au
expect "redfearn kruger" grid --method ""
expect "kruger" datum --method k
expect "GDA94 GDA2020" datum --from GDA
expect "geo grid xyz" datum --in ""
expect "LatDMS LatDM" angle --to Lat
expect "DEG DMS DM" geo --to D
expect "--interpolation --inverse" shift --in
expect "--invf --inverse" geodesic --inv
expect "" grid --cm ""
expect "--version" --v

# Every option offered for a command is one its help names.
for command in grid geo zone angle datum shift geodesic line; do
  help=$("$program" "$command" --help)
  for option in $(offered "$command" --); do
    case $option in --help|--version) continue;; esac
    if ! grep -q -e "$option" <<<"$help"; then
      echo "FAIL: $command offers $option, which '$command --help' does not name"
      failures=$((failures + 1))
    fi
  done
done

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
