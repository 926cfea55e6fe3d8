# Convenience front end to the CMake build.
#   make deps            install the Debian packages the project needs, when missing
#   make demo            build what the demo runs (bdteval, ntpdump, ntpsummary, ntpplot;
#                        not the tests and benchmarks), then run bdteval on the bundled
#                        example in scratch/, summarise it and draw its performance figure
#                        (scratch/bdteval-performance.png/.svg)
#   make install         build the programs and install them with their man pages (and
#                        the Python module where it is built) under PREFIX (default
#                        /usr/local): PREFIX/bin, PREFIX/share/man, PREFIX/lib/python3.N
#   make test            build everything and run the tests, except the long sweeps (label "long")
#   make test-long       build and run only the long sweeps (CI runs them)
#   make test-sanitize   the quick tests with AddressSanitizer + UndefinedBehaviorSanitizer
#   make test-scan-v3    the input scan tests the same way, on the loops' x86-64-v3 copies
#   make test-threads    the tests of threaded code (label "threads") under ThreadSanitizer
#   make fuzz-smoke      clang build of the fuzz targets, each fuzzed FUZZ_SECONDS (default 60)
#   make bench           build and run the benchmarks

BUILD ?= build
ASAN_BUILD ?= build-asan
SCAN_V3_BUILD ?= build-asan-v3
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: format-check all deps configure build programs demo install test test-long test-sanitize \
        test-scan-v3 test-threads fuzz-smoke bench clean

# faketime: the golden runs are replayed at a fixed clock; libplplot-dev and
# plplot-driver-cairo: ntpplot's figure (PNG and SVG through cairo);
# python3-dev, pybind11-dev, python3-numpy, python3-pytest: the Python module
# bdteval and its tests, for Debian's /usr/bin/python3; help2man: the man
# pages, made from the programs' --help; clang-format: the style check;
# python3-sklearn, python3-xgboost, graphviz: the model's import from and
# export to those libraries, and the trees drawn by dot, checked by the tests;
# libboost-dev: Boost.Math for the exact binomial intervals of ntpsummary;
# clang and libclang-rt-dev (libFuzzer): the fuzz targets; python3-dask,
# python3-distributed: scoring on a Dask cluster (examples/, tests); gfortran:
# the Fortran runtime a packlib build links (-lgfortran).
DEBIAN_PACKAGES := faketime libplplot-dev plplot-driver-cairo \
                   python3-dev pybind11-dev python3-numpy python3-pytest help2man clang-format \
                   python3-sklearn python3-xgboost graphviz libboost-dev clang libclang-rt-dev \
                   python3-dask python3-distributed gfortran

all: build

deps:
	@missing=""; \
	if ! command -v dpkg >/dev/null 2>&1; then \
	  echo "deps: not a Debian system; install the equivalents of: $(DEBIAN_PACKAGES)"; exit 0; \
	fi; \
	for p in $(DEBIAN_PACKAGES); do \
	  dpkg -s "$$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  echo "deps: installing$$missing"; \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq || true; \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

# Packages first, so that CMake finds them when it configures. The build
# type is CMake's default (CMakeLists.txt), the same as a bare `cmake`.
configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The four programs and their man pages only (CMake target `programs`).
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs

install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target demo_programs
	rm -rf scratch && mkdir scratch
	cp examples/treeindex.dat examples/test.dat scratch/
	cd scratch && $(abspath $(BUILD))/driver/bdteval > bdteval.out; status=$$?; \
	  head -n 12 bdteval.out; echo "..."; tail -n 3 bdteval.out; \
	  echo "bdteval exit status $$status; full report in scratch/bdteval.out, ntuples in scratch/trelvander.ntp"; \
	  exit $$status
	$(BUILD)/tools/ntpdump/ntpdump scratch/trelvander.ntp
	$(BUILD)/tools/ntpsummary/ntpsummary scratch/trelvander.ntp
	@if [ -x $(BUILD)/tools/ntpplot/ntpplot ]; then \
	  $(BUILD)/tools/ntpplot/ntpplot --output scratch/bdteval-performance scratch/trelvander.ntp; \
	else \
	  echo "ntpplot was not built (PLplot not found: see 'make deps'); no figure"; \
	fi

test: deps build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure -LE long

test-long: deps build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure -L long

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBDTEVAL_SANITIZE=ON -DBDTEVAL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure -LE long

# The sanitized build holds one copy of each scan loop (input/byte_masks.h):
# here the x86-64-v3 one, so only where the processor runs it.
test-scan-v3: deps
	@if ! grep -qw bmi2 /proc/cpuinfo || ! grep -qw avx2 /proc/cpuinfo; then \
	  echo "test-scan-v3: this processor has no x86-64-v3 (AVX2, BMI2): skipped"; exit 0; \
	fi; \
	cmake -S . -B $(SCAN_V3_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBDTEVAL_SANITIZE=ON \
	  -DBDTEVAL_SANITIZE_SCAN_V3=ON -DBDTEVAL_BENCH=OFF $(CMAKE_FLAGS) && \
	cmake --build $(SCAN_V3_BUILD) -j $(JOBS) --target scan_tests && \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SCAN_V3_BUILD) -j $(JOBS) --output-on-failure -L scan

test-threads: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBDTEVAL_TSAN=ON \
	  -DBDTEVAL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target threads_tests
	TSAN_OPTIONS=halt_on_error=1:exitcode=66 \
	  ctest --test-dir $(TSAN_BUILD) -j $(JOBS) --output-on-failure -L threads

# The fuzz entry points and the ntuple mutator, compiled by clang (with
# ASan, UBSan and libFuzzer), then every target fuzzed for a short while.
fuzz-smoke: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DBDTEVAL_SANITIZE=ON -DBDTEVAL_FUZZ=ON -DBDTEVAL_BENCH=OFF $(CMAKE_FLAGS)
	fuzz/run_fuzzers.sh --build $(FUZZ_BUILD) --time $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(SCAN_V3_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) scratch

# Every C++ source must be as clang-format leaves it (.clang-format).
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
