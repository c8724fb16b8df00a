#!/usr/bin/env bash
# The facts written once, held against every other place that names them:
# the Linux targets (a toolchain file each in cmake/) against the presets of
# CMakePresets.json, the README's Download table and doc/development.md's
# Platforms table; the version (CMakeLists.txt's project line) against every
# version the documents name.
set -euo pipefail
source_tree=$(realpath "$(dirname "$0")/../..")
cd "$source_tree"
source packaging/project-facts
read_linux_targets .
version=$(project_version .)

failed=0
problem() { echo "not ok - $*"; failed=1; }

# shellcheck disable=SC2154 # linux_targets: set by read_linux_targets above
for triplet in "${linux_targets[@]}"; do
  grep -q "| \`prumer-$version-$triplet.tar.gz\`" README.md || problem "README's Download table lacks $triplet"
  grep -q "| \`cmake/$triplet.cmake\`" doc/development.md || problem "doc/development.md's Platforms table lacks $triplet"
  [[ $triplet == x86_64-linux-gnu ]] && continue
  if ! grep -qF "{\"name\": \"$triplet\", \"binaryDir\": \"build-$triplet\"," CMakePresets.json ||
     ! grep -qF "\"toolchainFile\": \"cmake/$triplet.cmake\"}" CMakePresets.json; then
    problem "CMakePresets.json has no preset $triplet building in build-$triplet with cmake/$triplet.cmake"
  fi
done
# And the other way: every triplet those places name is a target.
while read -r named; do
  [[ " ${linux_targets[*]} " == *" $named "* ]] || problem "$named is named but has no toolchain file"
done < <({ grep -o 'prumer-[0-9.]*-[a-z0-9_]*-linux-[a-z0-9]*\.tar\.gz' README.md | sed 's/^prumer-[0-9.]*-//; s/\.tar\.gz$//'
          grep -o '"name": "[a-z0-9_]*-linux-[a-z0-9]*"' CMakePresets.json | cut -d'"' -f4
          grep -o "\`cmake/[a-z0-9_]*-linux-[a-z0-9]*\.cmake\`" doc/development.md | sed "s/^.cmake\///; s/\.cmake.\$//"; } |
        sort -u)
echo "${#linux_targets[@]} Linux targets, each in the presets, README and doc/development.md"

# Every version the documents name, in a file name or after the program's name.
while read -r place; do
  problem "$place names another version than $version"
done < <(grep -noE "prumer[-_ ][0-9]+\.[0-9]+\.[0-9]+" README.md doc/*.md doc/*.1 packaging/readme/*.md packaging/npm/README.md |
         grep -v "[-_ ]$version\$" || true)
echo "version $version wherever the documents name one"
exit "$failed"
