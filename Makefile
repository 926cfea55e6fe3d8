# Convenience front end to the CMake build.
#   make demo            build, then run bdteval on the bundled example in scratch/
#   make test            build and run every test
#   make test-sanitize   the same with AddressSanitizer + UndefinedBehaviorSanitizer
#   make bench           build and run the benchmarks

BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build demo test test-sanitize bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	rm -rf scratch && mkdir scratch
	cp examples/treeindex.dat examples/test.dat scratch/
	cd scratch && ../$(BUILD)/driver/bdteval > bdteval.out; status=$$?; \
	  head -n 12 bdteval.out; echo "..."; tail -n 3 bdteval.out; \
	  echo "bdteval exit status $$status; full report in scratch/bdteval.out, ntuples in scratch/trelvander.ntp"; \
	  exit $$status
	$(BUILD)/tools/ntpdump/ntpdump scratch/trelvander.ntp

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-sanitize:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBDTEVAL_SANITIZE=ON -DBDTEVAL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure -LE long

bench: build
	@for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) scratch
