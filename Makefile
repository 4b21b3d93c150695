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

.PHONY: all bootstrap configure build run test bench soak fuzz clean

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

# The soak (an hour of game time) has its own target.
bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ "$${b##*/}" = bench_soak ] && continue; \
	  echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

# An hour of game time with 10 and with 1,000 enemies; resident memory at the
# start, middle and end of the hour (HOLDOUT_SOAK_MINUTES shortens it).
soak: build
	@$(BUILD_DIR)/bench/bench_soak --benchmark_counters_tabular=true

# Every libFuzzer target, built with clang in build-fuzz, FUZZ_SECONDS each
# (default one minute).
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/bootstrap fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz

clean:
	@rm -rf build build-sanitize build-tsan build-fuzz
