# The two commands a reader needs: `make run` and `make test`.
BUILD      ?= build
BENCH_BUILD ?= $(BUILD)-bench
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# The sanitizer runs of `make test`; SANITIZERS=0 skips them for a quick local run.
SANITIZERS ?= 1

.PHONY: all deps configure build run test test-release test-asan test-tsan bench tidy assets golden export clean web web-test web-serve windows dist

all: build

# In a clone of its own, git runs the project's hooks (tools/git-hooks: the commit message check).
deps:
	@tools/install-deps.sh
	@if [ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$(CURDIR)" ] && \
	  [ "$$(git config --get core.hooksPath)" != tools/git-hooks ]; then \
	  git config core.hooksPath tools/git-hooks; fi

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quillmere

test: test-release
ifeq ($(SANITIZERS),1)
test: test-asan test-tsan
endif

# The test build also compiles the benchmarks, so a change that breaks one fails `make test`.
test-release: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUILL_BENCH=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# AddressSanitizer with UndefinedBehaviorSanitizer over the whole suite, then the whole-program
# end-to-end runs (label asan_e2e), side by side: each has its own X server and folder.
test-asan: deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_SANITIZE=address,undefined >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  QUILL_SANITIZED=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS) -LE e2e
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  QUILL_SANITIZED=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS) -L asan_e2e

# ThreadSanitizer over the tests where threads meet: audio players and whole-program runs.
test-tsan: deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_SANITIZE=thread >/dev/null
	@cmake --build $(BUILD)-tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  QUILL_SANITIZED=1 ctest --test-dir $(BUILD)-tsan --output-on-failure -j $(JOBS) -L threads

# Benchmarks: a Release build of their own with QUILL_BENCH on, then every bench program in turn.
bench: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUILL_BENCH=ON -DQUILL_TESTS=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; \
	done
	@echo "== bench/present_bench.sh"; bash bench/present_bench.sh $(BENCH_BUILD)/quillmere
	@echo "== bench/web_cpu_bench.sh"; JOBS=$(JOBS) bash bench/web_cpu_bench.sh $(BENCH_BUILD)

# clang-tidy with the repository's .clang-tidy over every program source of the desktop build: the
# suite's tests labelled tidy, which `make test` runs too.
tidy: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L tidy

# libFuzzer over the tools' readers (clang, ASan and UBSan): each harness runs FUZZ_SECONDS,
# FUZZ_NAMES picks some (default all). Faulty inputs are kept in $(FUZZ_BUILD)/fuzz-artifacts.
FUZZ_BUILD   ?= $(BUILD)-fuzz
FUZZ_SECONDS ?= 600
FUZZ_NAMES   ?=
.PHONY: fuzz
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_FUZZ=ON \
	  -DQUILL_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_NAMES)

assets: configure
	@cmake --build $(BUILD) -j $(JOBS) --target assets

# Rewrites tests/program/golden_frames.txt from the current drawing; only after a change of content.
golden: configure
	@cmake --build $(BUILD) -j $(JOBS) --target golden

# The issue as a static web site in $(BUILD)/export: open $(BUILD)/export/index.html. EXPORT_URL=...
# names where it will be served (for its sitemap and canonical links).
export: configure
	@$(if $(EXPORT_URL),cmake -S . -B $(BUILD) -DQUILL_EXPORT_URL='$(EXPORT_URL)' >/dev/null)
	@cmake --build $(BUILD) -j $(JOBS) --target export

# The browser edition: build-web/ holds the page, its scripts and module with their precompressed
# forms, to be served as they are; `make web WEB_OUT=DIR` writes them into DIR instead, replacing
# only what an earlier build wrote there. `make web-test` builds the test flavour (the hooks the
# browser tests drive) into build-web-test/. WEB_OUT is taken from the command line only.
WEB_OUT      = build-web
WEB_TEST_OUT = build-web-test
WEB_PORT    ?= 8038
web: configure
	@JOBS=$(JOBS) cmake/web/build.sh . $(BUILD) $(BUILD)-wasm $(WEB_OUT) ship
	@echo "The browser edition is in $(WEB_OUT)/; make web-serve serves it."

web-test: configure
	@JOBS=$(JOBS) cmake/web/build.sh . $(BUILD) $(BUILD)-wasm $(WEB_TEST_OUT) test

web-serve: web
	@echo "Serving $(WEB_OUT)/ on http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends)"
	@cmake/web/serve.py $(WEB_OUT) $(WEB_PORT) >/dev/null

# The Windows edition: build-windows/quillmere.exe, cross-built with MinGW-w64 over libraries built
# once from Debian's sources (cmake/windows/build-libs.sh).
windows: configure
	@JOBS=$(JOBS) cmake/windows/build.sh . $(BUILD) build-windows
	@echo "The Windows edition is build-windows/quillmere.exe."

# The releases readers download, in dist/: the Linux program with its libraries linked in (built
# in $(DIST_BUILD)), the Windows program, the browser edition and the site, and SHA256SUMS.
DIST_BUILD ?= $(BUILD)-static
dist: configure
	@JOBS=$(JOBS) cmake/dist/linux.sh . $(DIST_BUILD) dist >/dev/null
	@$(MAKE) --no-print-directory windows JOBS=$(JOBS)
	@$(MAKE) --no-print-directory web JOBS=$(JOBS)
	@$(MAKE) --no-print-directory export JOBS=$(JOBS)
	@cmake/dist/dist.sh . dist build-windows/quillmere.exe $(WEB_OUT) $(BUILD)/export

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BENCH_BUILD) $(BUILD)-wasm build-web build-web-test build-windows $(DIST_BUILD) dist
