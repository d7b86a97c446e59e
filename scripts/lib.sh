# Shared by the set-up and test scripts: installs the Debian packages the project needs.
# Source it; it defines functions only.

DIAG_PACKAGES=(
  g++ cmake ninja-build pkg-config binutils python3
  nlohmann-json3-dev libdlt-dev zlib1g-dev dlt-daemon dlt-tools
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user
)

# The AArch64 target's libraries, installed beside the native ones as Debian multiarch packages
# (the cross build links them, qemu-aarch64 runs against them).
DIAG_TARGET_ARCH=arm64
DIAG_TARGET_PACKAGES=(libdlt-dev zlib1g-dev libgtest-dev libgmock-dev)

# True when PACKAGE is installed for ARCH (or as an architecture-independent package). A bare
# name matches every installed architecture of it, hence the check of each line.
diag_installed() {
  dpkg-query -W -f='${Architecture} ${Status}\n' "$1" 2>/dev/null | grep -qE "^($2|all) install ok installed$"
}

diag_missing_packages() {
  local package native
  native=$(dpkg --print-architecture)
  for package in "${DIAG_PACKAGES[@]}"; do
    diag_installed "$package" "$native" || printf '%s\n' "$package"
  done
  for package in "${DIAG_TARGET_PACKAGES[@]}"; do
    diag_installed "$package:$DIAG_TARGET_ARCH" "$DIAG_TARGET_ARCH" || printf '%s\n' "$package:$DIAG_TARGET_ARCH"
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
  # The target's packages come from the same mirror once dpkg knows their architecture.
  if ! { dpkg --print-architecture; dpkg --print-foreign-architectures; } | grep -qx "$DIAG_TARGET_ARCH"; then
    "${sudo[@]}" dpkg --add-architecture "$DIAG_TARGET_ARCH" || return 1
  fi
  "${sudo[@]}" apt-get update -q || return 1
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null || return 1
}

diag_jobs() {
  nproc 2>/dev/null || echo 2
}
