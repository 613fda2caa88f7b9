#!/usr/bin/env bash
# Checks that the code under src/ stands in its floors (README.md, "Layout"):
#   - every folder under src/ that holds C or C++ code has one floor, in the
#     table below, and the README's floor table names the same folders with the
#     same floors, each once;
#   - every #include that crosses folders is listed with the floors of both
#     sides, and none points up (to a folder of a higher floor);
#   - every source under src/ is named by one CMakeLists.txt, its own folder's,
#     once (a second build of it, as a variant of its own folder, only where
#     the table of variants below says so); no other CMakeLists.txt (tests/,
#     bench/, tools/, another folder of src/) names a source of a src/ folder.
# Lists every failure it finds, then exits 1.
#
#   scripts/check-floors.sh            # the crossing includes and the verdict
#   scripts/check-floors.sh --quiet    # the verdict only
set -euo pipefail
cd "$(dirname "$0")/.."

# The floors: a folder includes only headers of its own floor and of those
# below, and its libraries link only those. This table is the one place where
# the floors are declared; the README's table follows it.
FLOORS="
src/base 0
src/audio 1
src/gfx 1
src/web 1
src/web/text 1
src/runtime 2
src/parts 3
src/giventime 3
src/capture 4
src/webhost 4
src/programs 5
"

# Sources compiled a second time on purpose, into another library of their own
# folder: "source library".
#   demo_fht_scalar: the analyser on its portable path (FHT_SCALAR), which
#   FHTScalar_test links in place of demo_audio.
VARIANTS="
src/audio/FHT.cpp demo_fht_scalar
src/audio/HartleyKernels.cpp demo_fht_scalar
"

quiet=0
[ "${1:-}" = "--quiet" ] && quiet=1

failures=()
fail() { failures+=("$1"); }

declare -A floor
while read -r folder level; do
  [ -n "$folder" ] && floor[$folder]=$level
done <<<"$FLOORS"

# Every tracked (or new, not ignored) file: the build trees stay out.
mapfile -t files < <(git ls-files --cached --others --exclude-standard | sort -u)
code=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  case "$f" in
  src/*.c | src/*.cpp | src/*.h) code+=("$f") ;;
  esac
done

# 1. The folders and the README's table.
declare -A seen
for f in "${code[@]}"; do
  seen[$(dirname "$f")]=1
done
for folder in "${!seen[@]}"; do
  [ -n "${floor[$folder]:-}" ] || fail "$folder holds code but has no floor in scripts/check-floors.sh"
done
for folder in "${!floor[@]}"; do
  [ -n "${seen[$folder]:-}" ] || fail "$folder has a floor in scripts/check-floors.sh but holds no code"
done

# The README's rows: "| FLOOR | `src/FOLDER/` | what |", in its Layout section.
declare -A readme
while IFS='|' read -r _ level folder _; do
  level=$(echo "$level" | tr -d ' ')
  folder=$(echo "$folder" | tr -d ' `')
  folder=${folder%/}
  case "$folder" in src/*) ;; *) continue ;; esac
  if [ -n "${readme[$folder]:-}" ]; then
    fail "README.md names $folder more than once in its floor table"
  fi
  readme[$folder]=$level
done < <(awk '/^## Layout/ { on = 1; next } /^## / { on = 0 } on && /^\|/' README.md)
for folder in "${!floor[@]}"; do
  if [ -z "${readme[$folder]:-}" ]; then
    fail "README.md's floor table lacks $folder (floor ${floor[$folder]})"
  elif [ "${readme[$folder]}" != "${floor[$folder]}" ]; then
    fail "README.md puts $folder on floor ${readme[$folder]}, scripts/check-floors.sh on ${floor[$folder]}"
  fi
done
for folder in "${!readme[@]}"; do
  [ -n "${floor[$folder]:-}" ] || fail "README.md's floor table names $folder, which has no floor here"
done

# 2. The includes. A header is found by its name in the includer's folder,
# else in the one folder of src/ that holds a file of that name.
declare -A where
for f in "${code[@]}"; do
  name=$(basename "$f")
  if [ -n "${where[$name]:-}" ]; then
    where[$name]="${where[$name]} $(dirname "$f")"
  else
    where[$name]=$(dirname "$f")
  fi
done
crossings=0
report=()
for f in "${code[@]}"; do
  from=$(dirname "$f")
  while read -r name; do
    [ -n "$name" ] || continue
    [ -f "$from/$name" ] && [ "$(dirname "$(realpath -m --relative-to=. "$from/$name")")" = "$from" ] && continue
    target=$(basename "$name")
    folders=${where[$target]:-}
    [ -n "$folders" ] || continue # not the project's: a system or library header
    if [ "$folders" != "${folders%% *}" ]; then
      fail "$f includes $name, which more than one folder holds: $folders"
      continue
    fi
    to=$folders
    [ "$to" = "$from" ] && continue
    crossings=$((crossings + 1))
    mark="  "
    if [ "${floor[$to]}" -gt "${floor[$from]}" ]; then
      mark="UP"
      fail "$f (floor ${floor[$from]}) includes $to/$target (floor ${floor[$to]}): a higher floor"
    fi
    report+=("$(printf '%s %s (%s) -> %s (%s)' "$mark" "$f" "${floor[$from]}" "$to/$target" "${floor[$to]}")")
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]\([^">]*\)[">].*/\1/p' "$f")
done
if [ $quiet -eq 0 ]; then
  echo "Includes that cross folders, floors in parentheses (UP: one that points up):"
  printf '%s\n' "${report[@]}"
fi

# 3. The sources each CMakeLists.txt names (comments left out), relative to
# its folder; ${CMAKE_CURRENT_SOURCE_DIR} and ${CMAKE_SOURCE_DIR} resolved.
declare -A named
declare -A namedBy
for list in "${files[@]}"; do
  case "$list" in
  CMakeLists.txt | */CMakeLists.txt | *.cmake) ;;
  *) continue ;;
  esac
  [ -f "$list" ] || continue
  dir=$(dirname "$list")
  while read -r token; do
    token=${token//\$\{CMAKE_CURRENT_SOURCE_DIR\}/$PWD/$dir}
    token=${token//\$\{CMAKE_SOURCE_DIR\}/$PWD}
    case "$token" in
    *'*'* | *'$'*) continue ;; # a pattern or another variable: not one file
    esac
    case "$token" in
    /*) path=$(realpath -m --relative-to=. "$token") ;;
    *) path=$(realpath -m --relative-to=. "$dir/$token") ;;
    esac
    case "$path" in src/*) ;; *) continue ;; esac
    if [ "$(dirname "$path")" != "$dir" ]; then
      fail "$list names $path, a source of another folder"
    fi
    named[$path]=$((${named[$path]:-0} + 1))
    namedBy[$path]="${namedBy[$path]:-} $list"
  done < <(sed 's/#.*//' "$list" | grep -oE '[^[:space:]()"]+\.(c|cc|cpp)\b' || true)
done
for f in "${code[@]}"; do
  case "$f" in *.h) continue ;; esac
  count=${named[$f]:-0}
  allowed=$(echo "$VARIANTS" | awk -v f="$f" '$1 == f' | wc -l)
  if [ "$count" -eq 0 ]; then
    fail "$f is built by no CMakeLists.txt"
  elif [ "$count" -gt $((1 + allowed)) ]; then
    fail "$f is compiled more than once (named $count times, by${namedBy[$f]})"
  fi
done

if [ ${#failures[@]} -gt 0 ]; then
  printf 'check-floors: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "Floors: ${#floor[@]} folders on their floors, as README.md's table says; $crossings includes cross folders, none upward; every source built by its own folder's CMakeLists.txt, once."
