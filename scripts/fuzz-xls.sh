#!/usr/bin/env bash
# Opens a few hundred damaged .xls files in the sanitizer build: the fuzz test of test_fileio
# makes them from a workbook of the program's own writer (bytes, header and sector-table fields
# overwritten, the file cut short, record lengths changed) and opens each as File > Open does.
# A read outside a buffer stops the run with the sanitizer's report.
#   scripts/fuzz-xls.sh [COUNT]     (COUNT damaged files, 300 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-300}
cmake -S . -B build-sanitize -G Ninja -DLUMO_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "${JOBS:-4}" --target test_fileio >/dev/null
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LUMO_XLS_FUZZ_COUNT="$count" build-sanitize/test_fileio --gtest_filter='xlsfuzz.*' 2>&1 |
  grep -E "xls fuzz:|ERROR: AddressSanitizer|runtime error|PASSED|FAILED"
