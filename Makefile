# The two commands of README.md: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test bench clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd share && ../$(BUILD)/src/app/kestrane

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks, with the peer programs they are compared against.
bench:
	scripts/install-deps --bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/kestrane_bench
	$(BUILD)/bench/kestrane_bench_peers
	taskset -c 0 $(BUILD)/bench/kestrane_bench_arrays
	BUILD=$(BUILD) scripts/bench-convert
	bench/startup.sh --program $(BUILD)/src/app/kestrane --geo $(BUILD)/src/geoapp/kestrane-geo --empty $(BUILD)/bench/kestrane_empty_window --xwindow $(BUILD)/tests/app/kestrane_xwindow
	if ls $(BUILD)/python/kestrane/_kestrane.*.so >/dev/null 2>&1; then PYTHONPATH=$(BUILD)/python /usr/bin/python3 bench/bench_python.py; fi

clean:
	rm -rf $(BUILD)
