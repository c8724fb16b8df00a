#!/usr/bin/env bash
# Runs every example of the documents that shows commands with what they
# print, and fails where the program prints anything else. The documents:
# README.md, the npm package's README, the archives' READMEs
# (packaging/readme/*.md) and every manual page, doc/*.1. doc/development.md, "Documents run as tests", tells the form
# an example takes.
#
# Usage: PRUMER_BINARY=path/to/prumer tests/documents/document_examples.sh
#        PRUMER_JS=path/to/prumer.js tests/documents/document_examples.sh
# With PRUMER_BINARY the examples that do not run node are run, with the
# programs of its folder first on the PATH; with PRUMER_JS those that run
# node, with prumer.js (and its prumer.wasm) in the folder they run in, and
# the npm package's, where prumer is the Node.js command.
set -euo pipefail
source_tree=$(realpath "$(dirname "$0")/../..")
[[ -n ${PRUMER_BINARY:-} || -n ${PRUMER_JS:-} ]] || { echo "usage: PRUMER_BINARY=... or PRUMER_JS=... $0" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The examples of a Markdown file: fenced blocks of the info string console.
markdown_examples() {  # file
  awk -v file="$1" '
    /^ *```console$/ { inside = 1; indent = index($0, "`") - 1; print "@example " file ":" FNR + 1; next }
    inside && /^ *```$/ { inside = 0; next }
    inside { print substr($0, indent + 1) }' "$1"
}

# The examples of a manual page: literal displays whose first line is a
# command, their roff escapes undone.
manual_examples() {  # file
  awk -v file="$1" '
    /^\.Bd -literal/ { inside = 1; first = 1; next }
    inside && /^\.Ed$/ { inside = 0; next }
    inside && first { first = 0; if ($0 !~ /^\$ /) { inside = 0; next } print "@example " file ":" FNR }
    inside { print }' "$1" |
    sed -e 's/\\-/-/g' -e 's/\\ / /g' -e 's/\\&//g' -e 's/\\e/\\/g'
}

{
  markdown_examples "$source_tree/README.md"
  markdown_examples "$source_tree/packaging/npm/README.md"
  for readme in "$source_tree"/packaging/readme/*.md; do [[ ! -e $readme ]] || markdown_examples "$readme"; done
  for manual in "$source_tree"/doc/*.1; do manual_examples "$manual"; done
} > "$work/examples"

# Splits the examples into $work/N/script (the commands, each followed by a
# separator line) and $work/N/expected (what each prints, then the separator).
separator=$'\x1e'
count=0
while IFS= read -r line; do
  if [[ $line == "@example "* ]]; then
    ((++count))
    mkdir "$work/$count"
    place=${line#@example }
    echo "${place#"$source_tree"/}" > "$work/$count/place"
    : > "$work/$count/script"
    : > "$work/$count/expected"
    continuing=0
  elif [[ $line == '$ '* ]] || ((continuing)); then
    ((continuing)) || printf '%s\n' "$separator" >> "$work/$count/expected"
    command=${line#\$ }
    ((continuing)) && command=$line
    printf '%s\n' "$command" >> "$work/$count/script"
    continuing=0
    [[ $command != *\\ ]] || continuing=1
    ((continuing)) || printf '%s\n' "__status=\$?; printf '\\n%s\\n' '$separator'; (exit \$__status)" >> "$work/$count/script"
  else
    printf '%s\n' "$line" >> "$work/$count/expected"
  fi
done < "$work/examples"
((count > 0)) || { echo "no example found in the documents"; exit 1; }

without_last_line_end() {
  awk -v separator="$separator" '
    $0 == separator { held = 0; print; next }
    { if (held) print ""; if ($0 == "") held = 1; else { held = 0; print } }
    END { if (held) print "" }'
}

# Each example runs in a folder of its own: the program and prumer-check
# beside it as build/NAME (the source tree's) and ./NAME (an archive's), and
# the programs of its folder on the PATH, for PRUMER_BINARY; prumer.js for
# PRUMER_JS.
failed=0 ran=0
for ((n = 1; n <= count; ++n)); do
  example=$work/$n place=$(cat "$work/$n/place")
  # The npm package's prumer is the Node.js command.
  runs_node=0
  [[ $place != packaging/npm/* ]] || runs_node=1
  ! grep -qE '(^|[^a-z-])node ' "$example/script" || runs_node=1
  if ((runs_node)) && [[ -z ${PRUMER_JS:-} ]]; then
    echo "skipped - $place: it runs node, tested when PRUMER_JS is given"
    continue
  elif ((!runs_node)) && [[ -z ${PRUMER_BINARY:-} ]]; then
    echo "skipped - $place: it runs the program, tested when PRUMER_BINARY is given"
    continue
  fi
  folder=$example/folder
  mkdir -p "$folder/build"
  path=$PATH
  if ((runs_node)); then
    ln -s "$(realpath "$PRUMER_JS")" "$folder/prumer.js"
    mkdir "$folder/bin"
    printf '#!/bin/sh\nexec node %q "$@"\n' "$(realpath "$PRUMER_JS")" > "$folder/bin/prumer"
    chmod +x "$folder/bin/prumer"
    path=$folder/bin:$PATH
  else
    for program in "$PRUMER_BINARY" "$(dirname "$PRUMER_BINARY")/prumer-check"; do
      [[ -e $program ]] || continue
      ln -s "$(realpath "$program")" "$folder/build/$(basename "$program")"
      ln -s "$(realpath "$program")" "$folder/$(basename "$program")"
    done
    path=$(dirname "$(realpath "$PRUMER_BINARY")"):$PATH
  fi
  # What the terminal shows: a CR before a line's end is no character of it,
  # and a failure's offset belongs to one build.
  (cd "$folder" && PATH=$path bash "$example/script" 2>&1) |
    sed -e 's/\r$//' -e 's/ at [0-9A-F]\{8\}\.$/ at <offset>./' > "$example/actual" || true
  # Each command's output is followed by a line end and the separator: one
  # empty line before a separator is that line end, or the last line's own.
  { sed 1d "$example/expected"; printf '%s\n' "$separator"; } |
    awk -v separator="$separator" '$0 == separator { print "" } { print }' | without_last_line_end > "$example/wanted"
  without_last_line_end < "$example/actual" > "$example/shown"
  ((++ran))
  if diff -u "$example/wanted" "$example/shown" > "$example/difference"; then
    echo "ok - $place: $(grep -c "^$separator\$" "$example/expected") commands"
  else
    echo "not ok - $place: the document shows (-), the program prints (+):"
    sed "s/$separator/<next command>/" "$example/difference"
    failed=1
  fi
done
echo "$ran examples run of $count"
exit "$failed"
