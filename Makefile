# The two commands of the README. Each installs what is missing, configures,
# builds with every core, then runs the app or the whole test suite.
BUILD ?= build
JOBS  ?= $(shell nproc)
# The benchmarks under bench/, which `build` leaves out.
bench: configure
	cmake --build $(BUILD) --target bench -j $(JOBS)

# The sanitizer build of `make test-asan`.
ASAN_BUILD ?= build-asan

.PHONY: run test build configure deps clean test-asan fuzz bench

run: build
	$(BUILD)/src/app/quorvel

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

deps:
	tools/install-deps

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON > /dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS="$$(cat $(CURDIR)/tools/asan-options)" \
	  LSAN_OPTIONS="suppressions=$(CURDIR)/tools/lsan-suppressions" UBSAN_OPTIONS="print_stacktrace=1" \
	  ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target for FUZZ_SECONDS (60) each; see tools/fuzz.
fuzz:
	tools/fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
