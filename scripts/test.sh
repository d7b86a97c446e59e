#!/usr/bin/env bash
# Builds and runs the whole test suite: plain, with AddressSanitizer + UndefinedBehaviorSanitizer,
# with ThreadSanitizer, and the libFuzzer targets' bounded runs. Exits non-zero if anything fails.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

diag_ensure_packages || { echo "summary: 0 passed, 1 failed"; exit 1; }

jobs=$(diag_jobs)
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# The tsan test preset sets the same TSAN_OPTIONS for ctest.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}"

log_dir=build/test-logs
mkdir -p "$log_dir"
passed=0
failed=0
stages=()

# Adds the counts of ctest's closing line ("N% tests passed, F tests failed out of T").
count_ctest() {
  local line total fails
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    return 1
  fi
  fails=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - fails))
  failed=$((failed + fails))
}

# run_stage NAME CONFIGURE... -- BUILD... -- TEST...
run_stage() {
  local name=$1
  shift
  local start=$SECONDS
  local log="$log_dir/$name.log"
  local configure=() build=() test=()
  while [ "$1" != "--" ]; do configure+=("$1"); shift; done
  shift
  while [ "$1" != "--" ]; do build+=("$1"); shift; done
  shift
  test=("$@")

  echo "== [$name] configure"
  if ! "${configure[@]}"; then
    stages+=("$name: configure FAILED"); failed=$((failed + 1)); return
  fi
  echo "== [$name] build"
  if ! "${build[@]}"; then
    stages+=("$name: build FAILED"); failed=$((failed + 1)); return
  fi
  echo "== [$name] test"
  "${test[@]}" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  count_ctest "$log" || true
  if [ "$status" -ne 0 ]; then
    stages+=("$name: tests FAILED ($((SECONDS - start)) s)")
    grep -qE 'tests? failed out of' "$log" || failed=$((failed + 1))
  else
    stages+=("$name: ok ($((SECONDS - start)) s)")
  fi
}

for preset in plain asan tsan; do
  run_stage "$preset" \
    cmake --preset "$preset" -- \
    cmake --build --preset "$preset" -j "$jobs" -- \
    ctest --preset "$preset" -j "$jobs"
done

# The optimised benchmark build: configured and built (warnings are errors there too), not run.
run_stage bench \
  cmake --preset bench -- \
  cmake --build --preset bench -j "$jobs" -- \
  true

if [ -f fuzz/CMakeLists.txt ]; then
  # Only the fuzz targets and their bounded runs; the unit tests ran above.
  run_stage fuzz \
    cmake --preset fuzz -- \
    cmake --build build/fuzz --target fuzz/all -j "$jobs" -- \
    ctest --test-dir build/fuzz/fuzz --output-on-failure -j "$jobs"
else
  stages+=("fuzz: no fuzz targets")
fi

# The shipped library on its target: cross-built for AArch64 Linux, the plain test suite run
# under qemu-aarch64 (stress and fuzz runs stay with the native stages above).
run_stage aarch64 \
  cmake --preset aarch64 -- \
  cmake --build --preset aarch64 -j "$jobs" -- \
  ctest --preset aarch64 -j "$jobs"

echo
echo "== results"
for stage in "${stages[@]}"; do echo "   $stage"; done
echo "summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
