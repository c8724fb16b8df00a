#!/usr/bin/env bash
# Prints how many user-space instructions a command executes, as callgrind
# counts them (deterministic, unlike time):
#
#   bench/count_instructions.sh INPUT COMMAND [ARGUMENT...]
#
# The command reads INPUT on standard input and writes to a scratch file, as
# to a file in the timed runs: on a character device such as /dev/null prumer
# writes once per statement, and those calls would be counted too.
set -euo pipefail
input=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >"$output" |
  sed -n 's/^==[0-9]*== Collected : *//p'
