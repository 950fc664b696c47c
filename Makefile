# The two commands a reader needs: `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test bench assets clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quillmere

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

assets: configure
	@cmake --build $(BUILD) -j $(JOBS) --target assets

clean:
	rm -rf $(BUILD)
