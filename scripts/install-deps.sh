#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running
# Merovane needs. Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  # toolchain (binutils' nm: the check that the program holds no test code)
  build-essential binutils cmake ninja-build ccache pkg-config git
  # links the test programs in a fifth of the time the default linker takes
  lld
  # base
  libfmt-dev libasio-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # numerics
  libkissfft-dev
  # device layer
  libusb-1.0-0-dev
  # the USB test bed: emulated units behind the real libusb, at the kernel's
  # interface (sysfs, udev, usbfs), under umockdev's preload library
  umockdev libumockdev-dev
  # application
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libtomlplusplus-dev nlohmann-json3-dev
  libsodium-dev libcurl4-openssl-dev fonts-open-sans fonts-font-awesome
  # international domain names in the update service's URLs
  libidn2-dev
  # the update tests' loopback HTTPS server makes its certificate with OpenSSL
  libssl-dev
  # the icon font, built from Font Awesome at build time
  python3-fonttools
  # the tests validate the desktop entry and the AppStream metadata
  desktop-file-utils appstream
  # headless GUI runs and screenshots
  xvfb xauth x11-apps imagemagick
  # the X server tests: a window manager, and XTest for the server's own input
  openbox libx11-dev libxtst-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  SUDO=()
else
  SUDO=(sudo)
fi
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
