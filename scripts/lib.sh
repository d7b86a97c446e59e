# Shared by the set-up and test scripts: installs the Debian packages the project needs.
# Source it; it defines functions only.

DIAG_PACKAGES=(
  g++ cmake ninja-build pkg-config binutils
  nlohmann-json3-dev libdlt-dev dlt-daemon dlt-tools
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
)

diag_missing_packages() {
  local package
  for package in "${DIAG_PACKAGES[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
      printf '%s\n' "$package"
    fi
  done
}

# Installs what is missing (apt-get update once, only when something is missing).
diag_ensure_packages() {
  local missing
  mapfile -t missing < <(diag_missing_packages)
  if [ "${#missing[@]}" -eq 0 ]; then
    echo "== all required Debian packages are installed"
    return 0
  fi
  echo "== installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: need root (or sudo) to install: ${missing[*]}" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q || return 1
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null || return 1
}

diag_jobs() {
  nproc 2>/dev/null || echo 2
}
