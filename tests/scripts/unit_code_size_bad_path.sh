#!/bin/sh
# unit-code-size.py given a path that is missing or not a regular file answers with one line
# naming the problem and a non-zero status, not a Python traceback.
# Usage: unit_code_size_bad_path.sh PYTHON3 SCRIPT SCRATCH_DIR
python3=$1
script=$2
scratch=$3
status=0
for path in "$scratch/no-such-library.so" "$scratch"; do
  if out=$("$python3" "$script" "$path" 2>&1); then
    echo "FAIL $path: exit status 0"; status=1; continue
  fi
  lines=$(printf '%s\n' "$out" | wc -l)
  case $out in
    unit-code-size:*) [ "$lines" -eq 1 ] || { echo "FAIL $path: $lines lines: $out"; status=1; } ;;
    *) echo "FAIL $path: $out"; status=1 ;;
  esac
done
exit $status
