#!/usr/bin/env bash
# Installs dependencies, builds the sanitizer test build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
jobs=$(nproc)
# -g1 keeps the line tables (and inline frames) that the sanitizers' stack
# traces need and leaves out the variable locations, which cost about a
# quarter of the compile time and half of the objects' size. -Og compiles a
# fifth faster than -O1 and runs the tests as fast.
# A warning fails the build, so none slips in unnoticed.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DMEROVANE_SANITIZE=ON -DMEROVANE_BUILD_TESTS=ON -DMEROVANE_WERROR=ON
cmake --build build/asan -j "$jobs"
# The test programs give the offscreen platform a 1920 x 1080 screen of its
# own (ui/testing/offscreen_screen.h), so windows keep the sizes tests ask for.
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Freed blocks are overwritten (up to 1 MiB each with 0xBE): Qt is not
# instrumented, so its reads through a pointer to a widget we freed pass
# unseen unless the freed memory no longer looks like the widget, and with
# the fill they crash here as they do in the Release build users run.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:max_free_fill_size=1048576:free_fill_byte=190
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
# The tests on the USB test bed (dsp_device/emulator/usb_testbed) run with
# umockdev's preload library after the sanitizer's runtime, as their CTest
# properties say; where umockdev is missing they skip with the reason.
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 300
