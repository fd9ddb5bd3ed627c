#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Exits non-zero on any failure.
#
#   ./test.sh          everything, as CI runs it
#   ./test.sh --quick  the normal build and its tests without the long plays
#
# The stages, and what each build is for:
#   setup       the Debian packages (scripts/setup.sh)
#   build       the normal build, warnings as errors: engine, game, tools, demo data
#   tests       its whole suite under a virtual display, the long plays included
#               (label "long": both chapter playthroughs, the soak minute, the kill test)
#   datacheck   the demo's data as the game loads it
#   build-asan  the same sources with AddressSanitizer + UndefinedBehaviorSanitizer;
#               it copies the normal build's data rather than making it again
#   tests-asan  every test but the long ones: unit, integration and short end to end
#   fuzz        every fuzz target for FUZZ_SECONDS (10; scripts/fuzz.sh alone runs 30)
#
# Budget: within 40 minutes on a fresh machine like CI's (2 cores, nothing
# cached), within 25 with the compiler cache warm. The table at the end gives
# each stage's wall time; ctest's own summary lists the slowest tests.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

quick=0
for argument in "$@"; do
  case $argument in
    --quick) quick=1 ;;
    *) echo "usage: ./test.sh [--quick]" >&2; exit 2 ;;
  esac
done

jobs=${JOBS:-2}
display=(xvfb-run -a -s "-screen 0 1024x768x24")

# One compiler cache for every clone: paths are taken relative to the clone,
# so CI's fresh clone in another folder reuses what a developer compiled.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true

stage_names=()
stage_times=()
stage_results=()
run_start=$(date +%s)

# stage NAME COMMAND...: runs the command, keeping its wall time and result.
stage() {
  local name=$1; shift
  local start result=ok
  start=$(date +%s)
  echo "== ${name}"
  "$@" || result=FAILED
  stage_names+=("$name")
  stage_times+=($(( $(date +%s) - start )))
  stage_results+=("$result")
  [ "$result" = ok ]
}

print_times() {
  local i total=$(( $(date +%s) - run_start ))
  echo
  echo "test.sh: time per stage"
  for i in "${!stage_names[@]}"; do
    printf '  %-12s %3dm%02ds  %s\n' "${stage_names[$i]}" $(( stage_times[i] / 60 )) $(( stage_times[i] % 60 )) \
      "${stage_results[$i]}"
  done
  printf '  %-12s %3dm%02ds\n' total $(( total / 60 )) $(( total % 60 ))
}

configure_and_build() {
  local build=$1; shift
  cmake -S "$root" -B "$root/$build" -G Ninja -DDUNHAVEN_WERROR=ON "$@" > "$root/$build.configure.log" 2>&1 \
    || { cat "$root/$build.configure.log"; return 1; }
  cmake --build "$root/$build" -j "$jobs"
}

# run_tests BUILD ATTEMPTS [ctest options]: a test that fails is run again
# before it counts. The leak checker of the sanitizer build can itself crash
# at exit while library threads (sound, the software GL driver) end
# ("LeakSanitizer has encountered a fatal error", "Tracer caught signal 11"),
# on a loaded machine twice in a row; a real fault fails every time.
run_tests() {
  local build=$1 attempts=$2; shift 2
  local log=$root/$build.ctest.log
  (cd "$root/$build" && "${display[@]}" ctest --output-on-failure -j "$jobs" --timeout 300 \
    --repeat "until-pass:$attempts" "$@") | tee "$log"
  local result=${PIPESTATUS[0]}
  echo "${build}: the slowest tests"
  grep -E '^ *[0-9]+/[0-9]+ Test +#' "$log" | sed -E 's/.* Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' \
    | sort -rn | head -n 8 | awk '{ printf "  %7.1f s  %s\n", $1, $2 }'
  return "$result"
}

# The demo's data as the game loads it: any error the checker finds fails the run.
check_demo_data() {
  local data=$root/build/data
  [ -d "$data" ] || data=$root/build/bin/data.pack
  echo "datacheck ${data#$root/}"
  "$root/build/bin/datacheck" "$data"
}

status=0
trap print_times EXIT

stage setup scripts/setup.sh || exit 1
if stage build configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  if [ $quick -eq 1 ]; then
    stage tests run_tests build 2 -LE long || status=1
  else
    stage tests run_tests build 2 || status=1
  fi
  stage datacheck check_demo_data || status=1
else
  status=1
fi

if [ $quick -eq 0 ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  data_from=()
  [ -f "$root/build/bin/data.pack" ] && data_from=(-DDUNHAVEN_DATA_FROM="$root/build")
  if stage build-asan configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DDUNHAVEN_SANITIZE=ON \
       "${data_from[@]}"; then
    stage tests-asan run_tests build-asan 3 -LE long || status=1
  else
    status=1
  fi
  unset ASAN_OPTIONS UBSAN_OPTIONS

  export FUZZ_SECONDS=${FUZZ_SECONDS:-10}
  stage fuzz scripts/fuzz.sh || status=1
fi

if [ $status -eq 0 ]; then
  echo "test.sh: every suite passed"
else
  echo "test.sh: FAILURES above" >&2
fi
exit $status
