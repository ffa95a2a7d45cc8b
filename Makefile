# The two commands of the README, plus a few conveniences.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS  ?= 2
# Executions of each fuzz target under `make fuzz`; the decoders of whole
# pictures and pages are slower and run a tenth of that. FUZZ_SECONDS bounds
# each run in time. The text readers make many small blocks, whose red zones
# grow the default use-after-free quarantine past a gigabyte; a smaller one
# keeps the runs under their memory limit.
FUZZ_RUNS ?= 1000000
FUZZ_SLOW_TARGETS = jpeg skin_ini
FUZZ_SECONDS ?= 1800
FUZZ_TARGETS = bmp jpeg skin_ini settings_ini desktop_entry report_descriptor profile macro_library macro_file firmware_hex light_sync emulator_memory proc_files instance_wire
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: deps build run test test-sanitize fuzz bench contact-sheet screenshots package package-test clean

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DVX_WERROR=ON $(LAUNCHER) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the program with the emulated keyboard.
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found (DISPLAY is empty): starting under xvfb-run, nothing will be visible."; \
	  xvfb-run -a $(BUILD)/bin/vx70lum Simulate; \
	else $(BUILD)/bin/vx70lum Simulate; fi

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again with address and undefined-behaviour sanitizers; any
# report fails the run.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja $(LAUNCHER) -DVX_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Builds the libFuzzer targets with clang and runs each for FUZZ_RUNS executions on a
# copy of its seed corpus (new inputs land in $(FUZZ_BUILD)/corpus/).
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja $(LAUNCHER) -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  runs=$(FUZZ_RUNS); case " $(FUZZ_SLOW_TARGETS) " in *" $$t "*) runs=$$(($(FUZZ_RUNS) / 10));; esac; \
	  echo "== fuzz_$$t ($$runs runs)"; \
	  ASAN_OPTIONS=quarantine_size_mb=64 $(FUZZ_BUILD)/bin/fuzz_$$t -runs=$$runs -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -print_final_stats=1 $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t > $(FUZZ_BUILD)/fuzz_$$t.log 2>&1; \
	  status=$$?; \
	  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|ERROR|SUMMARY" $(FUZZ_BUILD)/fuzz_$$t.log; \
	  if [ $$status -ne 0 ]; then echo "fuzz_$$t failed: see $(FUZZ_BUILD)/fuzz_$$t.log"; exit 1; fi; \
	done

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

# One PNG per skin page (Normal, Over, Down side by side) in contact-sheet/.
contact-sheet: build
	@tools/contact-sheet.sh $(BUILD)

# The README's screenshots in docs/, from the real program under Xvfb.
screenshots: build
	@tools/screenshots.sh $(BUILD)

# The Debian package, in $(BUILD)/package/; package-test builds one and checks it.
package: build
	@cmake --build $(BUILD) --target package

package-test: build
	@tools/package-test.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
