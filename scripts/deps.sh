#!/usr/bin/env bash
# Installs the build tools and libraries the suite needs, when they are missing.
# Installing needs root: without root and without sudo it prints the command to
# run as root and stops.
# With --programs it asks only for what the programs alone need (no test or
# benchmark libraries).
set -euo pipefail
packages=(liblapack-dev libblas-dev)
[ "${1:-}" = "--programs" ] || packages+=(libgtest-dev libgmock-dev libbenchmark-dev)
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
command -v g++ >/dev/null || need+=(g++)
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
install="apt-get install -y ${need[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update
  $install
elif command -v sudo >/dev/null; then
  sudo apt-get update
  sudo $install
else
  {
    echo "deps.sh: missing: ${need[*]}"
    echo "deps.sh: installing packages needs root, and sudo is not available; run as root:"
    echo
    echo "    apt-get update && $install"
    echo
    echo "deps.sh: then run this command again."
  } >&2
  exit 1
fi
