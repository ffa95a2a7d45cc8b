# The two commands of the README, plus a few conveniences.
BUILD ?= build
JOBS  ?= 2

.PHONY: deps build run test bench contact-sheet screenshots package package-test clean

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the program with the emulated keyboard.
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found (DISPLAY is empty): starting under xvfb-run, nothing will be visible."; \
	  xvfb-run -a $(BUILD)/bin/vx70lum Simulate; \
	else $(BUILD)/bin/vx70lum Simulate; fi

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD)
