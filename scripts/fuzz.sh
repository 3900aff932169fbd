#!/usr/bin/env bash
# Builds the libFuzzer tree with clang-16 (every library instrumented, ASan and
# UBSan on) and runs every fuzz target, or the ones named, for a while each.
#
#   scripts/fuzz.sh [-t SECONDS] [--merge] [--build-only] [TARGET...]
#
# -t SECONDS    time per target (default 60)
# --merge       add the inputs that found new coverage to fuzz/corpus/<target>
#               (otherwise the committed corpora stay unchanged; new inputs go
#               to build/fuzz/work/<target>)
# --build-only  build the targets and stop
#
# A crash, leak or timeout is copied to fuzz/corpus/<target>/ as
# crash-<hash> (and so on), where the CTest corpus replay of the ordinary
# test build runs it from then on; the script then exits with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
merge=0
build_only=0
targets=()
while (($#)); do
  case $1 in
  -t)
    seconds=$2
    shift 2
    ;;
  --merge)
    merge=1
    shift
    ;;
  --build-only)
    build_only=1
    shift
    ;;
  -h | --help)
    sed -n '2,15p' "$0"
    exit 0
    ;;
  *)
    targets+=("$1")
    shift
    ;;
  esac
done

# clang-16 and its runtimes (libFuzzer, the sanitizers) are needed here only;
# the ordinary build and CI use g++. clang 14 cannot compile against
# libstdc++ 12's <source_location>. llvm-16 brings the symbolizer, without
# which a crash's stack prints as raw addresses.
fuzz_packages=(clang-16 libclang-rt-16-dev llvm-16)
missing=()
for p in "${fuzz_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "fuzz: installing ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
./scripts/install-deps.sh

tree=build/fuzz
cmake -S . -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DMEROVANE_FUZZ=ON -DMEROVANE_BUILD_TESTS=OFF >/dev/null
jobs=$(($(nproc) < 4 ? $(nproc) : 4))
cmake --build "$tree" --target fuzz_targets -j "$jobs"
((build_only)) && exit 0

if ((${#targets[@]} == 0)); then
  mapfile -t targets <"$tree/fuzz_targets.txt"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"

failed=()
for t in "${targets[@]}"; do
  binary="$tree/fuzz/$t"
  if [[ ! -x $binary ]]; then
    echo "fuzz: no target $t" >&2
    failed+=("$t")
    continue
  fi
  corpus=fuzz/corpus/$t
  work=$tree/work/$t
  artifacts=$tree/artifacts/$t
  mkdir -p "$corpus" "$work" "$artifacts"
  echo "fuzz: $t for ${seconds}s"
  # New inputs land in the work folder (first); the committed corpus is
  # only read.
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" "$corpus" >"$tree/work/$t.log" 2>&1; then
    grep -E "^stat::(number_of_executed_units|new_units_added|peak_rss_mb)" "$tree/work/$t.log" |
      sed "s/^/fuzz: $t /" || true
  else
    echo "fuzz: $t failed; log: $tree/work/$t.log" >&2
    tail -n 30 "$tree/work/$t.log" >&2
    failed+=("$t")
  fi
  shopt -s nullglob
  for a in "$artifacts"/*; do
    cp "$a" "$corpus/$(basename "$a")"
    echo "fuzz: kept $corpus/$(basename "$a") for the corpus replay" >&2
    rm "$a"
  done
  shopt -u nullglob
  if ((merge)); then
    "$binary" -merge=1 "$corpus" "$work" >"$tree/work/$t.merge.log" 2>&1
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
