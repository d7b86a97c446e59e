#!/usr/bin/env bash
# Installs what is missing, builds the plain configuration and runs the diagnostic manager
# stand-in (diag-host) on the shipped default services file with a few requests.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

diag_ensure_packages
cmake --preset plain
cmake --build --preset plain -j "$(diag_jobs)"

host=build/plain/host/diag-host
requests=(220102 31010366010203 31030366 31020366 22F190 22F1B1 22B103 3101FF005A01 3103C00F)
echo "== $host ${requests[*]}"
"$host" "${requests[@]}"
