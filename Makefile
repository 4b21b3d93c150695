# The two commands a newcomer needs: `make run` and `make test`. Each bootstraps
# the machine, configures and builds first, so a fresh clone needs nothing else.
SANITIZE ?= 0
BUILD_TYPE ?= RelWithDebInfo
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-sanitize
else ifeq ($(SANITIZE),thread)
BUILD_DIR ?= build-tsan
else
BUILD_DIR ?= build
endif
JOBS ?= $(shell nproc)

.PHONY: all bootstrap configure build run test bench fuzz clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DHOLDOUT_SANITIZE=$(SANITIZE) >/dev/null

build: configure
	@env -u MAKEFLAGS -u MAKELEVEL cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

run: build
	@$(BUILD_DIR)/apps/holdout/holdout play

test: build
	@cd $(BUILD_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

# Every libFuzzer target, built with clang, FUZZ_SECONDS each (default one minute).
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/bootstrap fuzz
	@scripts/fuzz $(FUZZ_SECONDS)

clean:
	@rm -rf build build-sanitize build-fuzz build-tsan
