#!/usr/bin/env bash
# Fails when a C or C++ source differs from what .clang-format makes of it, naming the files.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' \
  'bench/*.cpp' 'bench/*.c' 'fuzz/*.cpp' 'fuzz/*.h')
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted (run clang-format -i on them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi

# gcc 12 destroys an aggregate initialised inside a co_await expression twice (see
# src/app/model/helper_client.h): in src/, no co_await expression may hold a brace.
awaits=$(git ls-files -- 'src/*.h' 'src/*.cpp' | xargs perl -0777 -ne '
  s{//[^\n]*}{}g;
  while (/\bco_await\b([^;]*);/g) {
    my ($expression, $at) = ($1, $-[0]);
    next unless $expression =~ /[\w>]\s*\{/;
    my $line = 1 + (substr($_, 0, $at) =~ tr/\n//);
    print "  $ARGV:$line\n";
  }')
if [ -n "$awaits" ]; then
  echo "A brace inside a co_await expression (name the value first):" >&2
  echo "$awaits" >&2
  exit 1
fi
