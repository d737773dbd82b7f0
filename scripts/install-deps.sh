#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the programs need and the machine
# lacks. Safe to run again: when everything is there it changes nothing and needs no network.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libgmp-dev zlib1g-dev libicu-dev libbdd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  z3 libz3-dev timelimit
  python3-z3 cvc5 cvc4
  clang-16 libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
