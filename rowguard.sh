#!/usr/bin/env bash
# Rowguard: set up, build and run.
#   ./rowguard.sh            build the game alone and start it (a short headless run when there is no
#                            display); the game's messages go to rowguard.log in the user folder
#                            (--verbose shows them on stdout)
#   ./rowguard.sh test       build everything in Release (game, tests, benchmarks), run clang-tidy (as
#                            ./rowguard.sh tidy does) and the tests, then build the tests with
#                            AddressSanitizer and run them again, then build the fuzz harnesses with
#                            clang and run each for a fixed number of inputs
#   ./rowguard.sh bench      build the benchmarks in Release (the same build-release/ as the tests) and run them
#   ./rowguard.sh balance    build the game and the balance simulator in Release and play its grid of seeded
#                            autoplay battles, four at a time (tool_balance --help: maps, steps, profiles,
#                            parties, seeds, --jobs N for more at once)
#   ./rowguard.sh lines      count the lines of code, comments and all lines of the project's C++ sources
#   ./rowguard.sh tidy       run clang-tidy (.clang-tidy) over the game's and the engine's files this branch
#                            changed since it left main (on main: those of the last commit; --all: every
#                            file); a finding fails it
#   ./rowguard.sh ARGS       build and start the game with ARGS (see ./build/rowguard --help)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

# fonts-unifont draws the pixel look in every script; xfonts-efont-unicode holds the bitmap strikes
# (10 to 24 pixels) of the Chinese, Japanese and Korean text.
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
          nlohmann-json3-dev libfmt-dev libfontconfig-dev zlib1g-dev libbullet-dev fonts-unifont fonts-dejavu-core
          xfonts-efont-unicode
          libgtest-dev libgmock-dev googletest libbenchmark-dev)
# The tests also check number formatting under a comma-decimal process locale, open the game's window
# on a virtual X server driven by real pointer events, and build the fuzz harnesses with clang and its
# libFuzzer runtime.
test_packages=(locales-all xvfb xdotool x11-utils clang-14 libclang-rt-14-dev clang-format clang-tidy)
# Inputs each fuzz harness tries after its seeds (ROWGUARD_FUZZ_RUNS to change).
fuzz_runs="${ROWGUARD_FUZZ_RUNS:-20000}"
fuzz_harnesses=(value_decoder config_parser json_reader tag_parser mod_loader settings_file party_file world_slot dialogue)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q >/dev/null || apt-get update
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "Rowguard needs these Debian packages. Run:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
}

jobs="$(nproc 2>/dev/null || echo 4)"

build() { # build DIR [cmake args...] [--target TARGET]
    local dir="$1"; shift
    local args=() target=()
    while [ $# -gt 0 ]; do
        if [ "$1" = --target ]; then target=(--target "$2"); shift 2; else args+=("$1"); shift; fi
    done
    local launcher=()
    # A compiler cache, when the machine has one, makes rebuilds of unchanged files free. CI starts
    # from nothing each time, where a cache would only hold a second copy of every object on the disk.
    if [ -z "${CI:-}" ] && command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "${args[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs" "${target[@]}"
}

# Builds the game alone (no tests, no benchmarks) into build/, showing one short progress line instead
# of every build line; the full output is kept in build/build.log and its errors are shown on failure.
build_game() {
    local dir=build log=build/build.log launcher=()
    if [ -z "${CI:-}" ] && command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    mkdir -p "$dir"
    : > "$log"
    # The game is built as the tests test it (Release). Without a compiler cache the common headers are
    # precompiled and the files of each library are compiled eight at a time as one unit, which halves
    # the work of a first build; with a cache, the cache serves the unchanged files instead. A warning
    # does not stop a player's build (the test build holds warnings as errors).
    local fresh=ON
    [ ${#launcher[@]} -gt 0 ] && [ -z "${CCACHE_DISABLE:-}" ] && fresh=OFF
    if ! cmake -S . -B "$dir" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DROWGUARD_PCH="$fresh" \
            -DCMAKE_UNITY_BUILD="$fresh" -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 -DROWGUARD_WERROR=OFF \
            -DROWGUARD_BUILD_TESTS=OFF -DROWGUARD_BUILD_BENCH=OFF >>"$log" 2>&1; then
        cat "$log"
        exit 1
    fi
    local tty=0 shown=-1 line step done total percent
    [ -t 1 ] && tty=1
    printf 'Building Rowguard:'
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        case "$line" in
            '['[0-9]*/[0-9]*']'*)
                step="${line#[}"; step="${step%%]*}"; done="${step%/*}"; total="${step#*/}"
                [ "$total" -gt 0 ] || continue
                percent=$((done * 100 / total))
                if [ "$tty" -eq 1 ]; then
                    printf '\rBuilding Rowguard: %3d%% (%s of %s steps)' "$percent" "$done" "$total"
                elif [ $((percent / 10)) -gt "$shown" ]; then
                    shown=$((percent / 10))
                    printf ' %d%%' $((shown * 10))
                fi
                ;;
        esac
    done < <(cmake --build "$dir" -j "$jobs" --target rowguard 2>&1; echo "build exit $?")
    if ! tail -n 1 "$log" | grep -q '^build exit 0$'; then
        printf '\nThe build failed; its errors (the whole output is in %s):\n' "$log"
        grep -E -A5 'error|FAILED' "$log" | head -n 60
        exit 1
    fi
    printf '\n'
}

# Every C++ file of the project keeps the one shape .clang-format gives it; a file that differs fails the
# test run before anything builds, with the command that mends it.
check_format() {
    local files log
    log="$(mktemp)"
    files="$(git ls-files '*.cpp' '*.h' 2>/dev/null || find engine src tests bench tools -name '*.cpp' -o -name '*.h')"
    if ! printf '%s\n' "$files" | xargs -r -P "$jobs" -n 40 clang-format --dry-run --Werror >/dev/null 2>"$log"; then
        grep -E '^[^ ]+:[0-9]+:[0-9]+: error' "$log" | cut -d: -f1 | sort -u | sed 's/^/  unformatted: /'
        echo "Run: clang-format -i FILE... (or git ls-files '*.cpp' '*.h' | xargs clang-format -i)"
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
}

# clang-tidy over the C++ files of src/ and engine/ (the checks and the reasons for the ones left out are in
# .clang-tidy), with the compile commands of build-release/. Over every file it takes over half an hour of
# one core, so it checks what a branch changed since it left main (on main itself: what the last commit
# changed): the changed source files and the source files that include a changed header. --all checks
# every file; ROWGUARD_TIDY_BASE names another branch to compare with.
tidy() {
    local base="" ref f h files=() headers=()
    if [ "${1:-}" != --all ]; then
        for ref in ${ROWGUARD_TIDY_BASE:-} origin/main main; do
            if git rev-parse -q --verify "$ref^{commit}" >/dev/null 2>&1; then
                base="$(git merge-base HEAD "$ref" 2>/dev/null || true)"
                break
            fi
        done
        if [ -n "$base" ] && [ "$base" = "$(git rev-parse HEAD)" ]; then
            base="$(git rev-parse -q --verify 'HEAD^' 2>/dev/null || true)"
        fi
    fi
    if [ -z "$base" ]; then
        mapfile -t files < <(git ls-files 'src/*.cpp' 'engine/*.cpp')
        echo "clang-tidy: all ${#files[@]} source files of src/ and engine/"
    else
        while IFS= read -r f; do
            case "$f" in
                *.cpp) files+=("$f") ;;
                *.h) headers+=("$f") ;;
            esac
        done < <(git diff --name-only --diff-filter=d "$base" -- 'src/*' 'engine/*'
                 git ls-files --others --exclude-standard -- 'src/*' 'engine/*')
        # A header is checked in the source files that include it, directly or through other headers:
        # by its path below src/ (engine/ headers by their path from the root), or by its bare name
        # from its own folder.
        local -A seen=()
        local i=0
        for h in "${headers[@]}"; do seen["$h"]=1; done
        while [ "$i" -lt "${#headers[@]}" ]; do
            h="${headers[$i]}"
            i=$((i + 1))
            while IFS= read -r f; do
                case "$f" in
                    *.cpp) files+=("$f") ;;
                    *.h) [ -n "${seen[$f]:-}" ] || { seen["$f"]=1; headers+=("$f"); } ;;
                esac
            done < <(
                git grep -lF "#include \"${h#src/}\"" -- 'src/*.cpp' 'src/*.h' 'engine/*.cpp' 'engine/*.h' || true
                git grep -lF "#include \"$(basename "$h")\"" -- "$(dirname "$h")/*.cpp" "$(dirname "$h")/*.h" || true)
        done
        if [ ${#files[@]} -gt 0 ]; then
            mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)
        fi
        echo "clang-tidy: ${#files[@]} source files changed since $(git rev-parse --short "$base") or including a changed header"
        [ ${#files[@]} -gt 0 ] || return 0
    fi
    if [ ! -f build-release/compile_commands.json ]; then
        cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DROWGUARD_BUILD_TESTS=ON \
            -DROWGUARD_BUILD_BENCH=ON >/dev/null
    fi
    # run-clang-tidy takes patterns for the paths of its compile commands: whole paths, dots as dots.
    local patterns=() status=0
    for f in "${files[@]}"; do patterns+=("^$here/${f//./\\.}\$"); done
    set +e
    # The build may pass GCC-only warning options (CI adds some) that clang-tidy does not know. Compiler
    # warnings are errors, as in CI, whose compile commands hold warnings as errors.
    run-clang-tidy -p build-release -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option -extra-arg=-Werror \
        "${patterns[@]}" 2>&1 |
        grep -vE '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter)'
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -ne 0 ]; then
        echo "clang-tidy found faults (above); each finding names its check, and .clang-tidy says how to silence a false one"
        exit 1
    fi
}

# ctest in the sanitizer build (TIMEOUT seconds a test, then ctest's own arguments), its output also
# kept in LOG. The leak checker stops the whole process at exit from a helper thread of its own, and
# that helper has crashed now and then ("Tracer caught signal 11") after the test itself had passed:
# a fault of the checker, not of the game. A test that failed in that way alone runs once more; any
# other failure (a failed check, a sanitizer report, a leak) stands.
sanitized_ctest() {
    local log="$1" timeout="$2" status=0
    shift 2
    set +e
    ctest --test-dir build-asan --output-on-failure --timeout "$timeout" "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
    [ "$status" -eq 0 ] && return 0
    local failed count crashes pattern
    failed="$(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) .*/\1/p')"
    [ -n "$failed" ] || return "$status"
    if grep -qE '^\[  FAILED  \]|ERROR: AddressSanitizer|ERROR: LeakSanitizer: detected|runtime error:' "$log"; then
        return "$status"
    fi
    count="$(printf '%s\n' "$failed" | wc -l)"
    crashes="$(grep -c 'LeakSanitizer has encountered a fatal error' "$log" || true)"
    [ "$crashes" -ge "$count" ] || return "$status"
    echo "Only the leak checker's own crash at exit failed $count test(s); running them once more:"
    pattern="^($(printf '%s\n' "$failed" | sed 's/[][().*+?^$|\\]/\\&/g' | paste -sd'|'))\$"
    set +e
    ctest --test-dir build-asan --output-on-failure --timeout "$timeout" -R "$pattern" 2>&1 | tee -a "$log"
    status=${PIPESTATUS[0]}
    set -e
    return "$status"
}

mode=run
case "${1:-}" in
    test|bench|balance|lines|tidy) mode="$1"; shift ;;
    --) shift ;;
esac
case "$mode" in
    run)
        install_packages
        build_game
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            echo "No display found: playing a demo battle of the first map headless; its summary follows."
            exec ./build/rowguard --battle 1 --mode battle --seed 1 --speed 5 --headless "$@"
        fi
        # With a display the game opens at its main menu (or as the arguments say).
        exec ./build/rowguard "$@"
        ;;
    test)
        packages+=("${test_packages[@]}")
        install_packages
        check_format
        # One optimised build serves the tests and the benchmarks, so code that only warns at full
        # optimisation fails here too.
        build build-release -DCMAKE_BUILD_TYPE=Release -DROWGUARD_BUILD_TESTS=ON -DROWGUARD_BUILD_BENCH=ON
        tidy
        ctest --test-dir build-release --output-on-failure --timeout 900 -j "$jobs"
        # Line tables are all a sanitizer report needs to name files and lines; full debug information
        # made this build over 12 GB.
        build build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
            -DROWGUARD_SANITIZE=ON -DROWGUARD_BUILD_BENCH=OFF
        # The tests that replay whole battles to compare them (seeds, drawing rates, the cosmetic
        # generator, with and without dice) ran above; under the sanitizers the battles' code runs in the
        # road tests, the dice in their own.
        # The longest road starts at once, beside the rest.
        replays='OneSeedPrintsTheSameSummaryAtEveryDrawingRate|TheDrawingRateDoesNotChangeTheBattle'
        replays+='|TheCosmeticGeneratorNeverChangesTheGameplay|OneSeedPlaysTheSameBattleAndAnotherSeedAnother'
        replays+='|AGamblersDiceRollInTheBattleAndFallAlikeUnderAnyCosmeticSeed'
        replays+='|OneSeedPlaysTheSameBattleAtBothSpeeds'
        # The road to endless wave 120 takes minutes in Release; its code runs under the sanitizers in
        # the shorter stall tests beside it.
        replays+='|AnInvulnerablePartyReachesWave120WithoutHelp'
        # The golden digests are the Release build's battles, checked in the Release run above.
        replays+='|GoldenBattles'
        longest='EndlessInTurboReachesWave300'
        # Leaks fail a test too; the suppressions name only memory that libraries outside the game keep.
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0"
        # The test lists are written when ctest first runs after a build; written once here, the two
        # runs below only read them (two runs writing them at once have read each other's half files).
        ctest --test-dir build-asan -N > /dev/null
        sanitized_ctest build-asan/longest.log 1800 -R "$longest" > /dev/null &
        longest_pid=$!
        asan_status=0
        sanitized_ctest build-asan/tests.log 900 -j "$jobs" -E "$replays|$longest" || asan_status=$?
        longest_status=0
        wait "$longest_pid" || longest_status=$?
        cat build-asan/longest.log
        [ "$asan_status" -eq 0 ] && [ "$longest_status" -eq 0 ] || exit 1
        # A CI machine's disk is small and starts from nothing each time: the sanitizer build's room
        # goes to the fuzz build.
        if [ -n "${CI:-}" ]; then rm -rf build-asan; fi
        # Warnings are the GCC builds' gate above; clang's own warnings do not stop the fuzzing.
        build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
            -DCMAKE_CXX_COMPILER=clang++-14 -DROWGUARD_BUILD_FUZZ=ON -DROWGUARD_WERROR=OFF \
            -DROWGUARD_BUILD_TESTS=OFF -DROWGUARD_BUILD_BENCH=OFF --target fuzzers
        rm -rf build-fuzz/seeds build-fuzz/corpus
        ./build-fuzz/fuzz_seeds --data data --out build-fuzz/seeds
        for h in "${fuzz_harnesses[@]}"; do
            echo "== fuzz_$h: $fuzz_runs inputs"
            mkdir -p "build-fuzz/corpus/$h"
            # New inputs go to the first folder; a failing input is kept as build-fuzz/crash-*.
            "./build-fuzz/fuzz_$h" -runs="$fuzz_runs" -seed=1 -malloc_limit_mb=512 -rss_limit_mb=2048 \
                -artifact_prefix=build-fuzz/ "build-fuzz/corpus/$h" "build-fuzz/seeds/$h"
        done
        ;;
    tidy)
        packages+=(clang-tidy)
        install_packages
        tidy "$@"
        ;;
    balance)
        install_packages
        build build-release -DCMAKE_BUILD_TYPE=Release -DROWGUARD_BUILD_TESTS=ON -DROWGUARD_BUILD_BENCH=ON \
            --target tool_balance
        exec ./build-release/tool_balance "$@"
        ;;
    lines)
        build build -DCMAKE_BUILD_TYPE=Release -DROWGUARD_BUILD_TESTS=OFF -DROWGUARD_BUILD_BENCH=OFF \
            --target tool_line_counter >/dev/null
        exec ./build/tool_line_counter "$@"
        ;;
    bench)
        install_packages
        build build-release -DCMAKE_BUILD_TYPE=Release -DROWGUARD_BUILD_TESTS=ON -DROWGUARD_BUILD_BENCH=ON \
            --target benches
        for b in build-release/bench_*; do
            [ -x "$b" ] || continue
            echo "== $(basename "$b")"
            "$b" --benchmark_min_time=0.2 "$@"
        done
        ;;
esac
