#!/usr/bin/env bash
# Checks that every C and C++ file of the project is formatted as .clang-format
# says (Debian 12's clang-format 14, the version the tree is formatted with).
# With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "clang-format is missing: install the Debian package clang-format" >&2
  exit 1
fi

mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
"$formatter" --dry-run -Werror "${files[@]}"
echo "Format: ${#files[@]} files as .clang-format says."
