#!/usr/bin/env bash
# Prints how many user-space instructions a command executes, as callgrind
# counts them (deterministic, unlike time):
#
#   bench/count_instructions.sh INPUT COMMAND [ARGUMENT...]
#
# The command reads INPUT on standard input; what it writes is discarded.
set -euo pipefail
input=$1
shift
valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
  sed -n 's/^==[0-9]*== Collected : *//p'
