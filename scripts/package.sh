#!/usr/bin/env bash
# Builds the Debian package `merovane` from a clean Release build, checks it
# with lintian, desktop-file-validate and appstreamcli, unpacks it into a
# scratch root and checks that every file is where it belongs.
# The package lands in build/package/package/.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
# Only packaging needs lintian; the test build and CI do not.
if ! dpkg-query -W -f='${Status}' lintian 2>/dev/null | grep -q "install ok installed"; then
  if [[ $(id -u) -eq 0 ]]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian
fi

build=build/package
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEROVANE_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB)

deb=$(ls "$build"/package/merovane_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb"

# lintian's errors fail the script; its warnings are shown.
lintian --fail-on error --info "$deb"

root="$build/scratch-root"
rm -rf "$root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/Merovane.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/invalid.merovane.Merovane.metainfo.xml"

expected=(
  usr/bin/merovane
  usr/share/man/man1/merovane.1.gz
  usr/lib/udev/rules.d/70-merovane-units.rules
  usr/share/applications/Merovane.desktop
  usr/share/metainfo/invalid.merovane.Merovane.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/merovane.svg
  usr/share/doc/merovane/copyright
  usr/share/doc/merovane/changelog.gz
  usr/share/doc/merovane/third-party-notices.txt
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/merovane.png")
done
missing=0
for f in "${expected[@]}"; do
  if [[ ! -f "$root/$f" ]]; then
    echo "missing from the package: /$f" >&2
    missing=1
  fi
done
cmp packaging/70-merovane-units.rules "$root/usr/lib/udev/rules.d/70-merovane-units.rules"
[[ -x "$root/usr/bin/merovane" ]] || { echo "/usr/bin/merovane is not executable" >&2; missing=1; }
dpkg-deb --field "$deb" Depends | grep -q "libqt6widgets6" ||
  { echo "dpkg-shlibdeps found no Qt dependency" >&2; missing=1; }
dpkg-deb --field "$deb" Depends | grep -q "libcurl4" ||
  { echo "the package does not depend on libcurl4, which the update check opens" >&2; missing=1; }
dpkg-deb --field "$deb" Recommends | grep -q "qt6-wayland" ||
  { echo "the package does not recommend qt6-wayland, which runs it under Wayland" >&2; missing=1; }
((missing == 0))
echo "package: $deb checked"
