# The two commands of the README. Each installs what is missing, configures,
# builds with every core, then runs the app or the whole test suite.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: run test build configure deps clean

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

clean:
	rm -rf $(BUILD)
