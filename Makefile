# Two commands do all set-up on a fresh Debian 12 machine:
#   make run    installs what is missing, builds and starts the program
#   make test   the same set-up, then every test
# make test-sanitize builds the tests again with ASan/UBSan and runs them
# (make test SANITIZE=1 runs both passes); make test-sanitize-lifetimes does
# so for the core, imaging, extras, panels and tools tests (CI), and
# make test-sanitize-core-imaging for the core and imaging tests alone.
# make fuzz builds the libFuzzer targets with clang into build/fuzz
# (fuzz/README.md says how to run them).

BUILD_DIR    ?= build/release
SANITIZE_DIR ?= build/sanitize
SANITIZE_CORE_IMAGING_DIR ?= build/sanitize-core-imaging
SANITIZE_LIFETIMES_DIR ?= build/sanitize-lifetimes
FUZZ_DIR     ?= build/fuzz
JOBS         ?= $(shell nproc)
# Test suites spend most of their time waiting on the message loop (timers,
# animations, the program's own runs), so ctest runs three times as many as
# there are cores: on two cores, twice as many halved the test phase and three
# times as many took another tenth off.
TEST_JOBS    ?= $(shell echo $$(( 3 * $(JOBS) )))
ARGS         ?=
SANITIZE     ?= 0

# The compiler cache lives in the user's cache folder, outside the clone, so a
# fresh clone on the same machine (CI's next run) starts warm. CCACHE_BASEDIR
# makes the paths of different clones alike. The sloppiness is what precompiled
# headers need: pch_defines and time_macros (juce_core records the build date),
# and the mtime/ctime checks of include files, which would refuse every object
# built against a header precompiled moments earlier. Contents of sources,
# headers and the precompiled header, and every compiler flag, stay hashed, so
# a stale header or a changed flag is a miss, never a wrong object.
XDG_CACHE_HOME           ?= $(HOME)/.cache
export CCACHE_DIR        ?= $(XDG_CACHE_HOME)/tessaryn-ccache
export CCACHE_BASEDIR    := $(CURDIR)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE    ?= 5G
export LIBGL_ALWAYS_SOFTWARE := 1
# The GPU driver keeps the shaders it compiles in the user's cache folder
# ($XDG_CACHE_HOME/mesa_shader_cache). Set here, the same folder serves every
# process of a run, the test programs and the real program's runs that the
# tests start with homes of their own, and the build's thumbnail renders:
# about a fifth of the test phase is otherwise spent compiling shaders again.
export MESA_SHADER_CACHE_DIR ?= $(XDG_CACHE_HOME)

XVFB := xvfb-run -a -s "-noreset -screen 0 1920x1080x24"
CMAKE_COMMON := -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# A precompiled header holds the absolute paths of the clone it was made in, so
# every object built against it misses the cache in a clone at another path.
# CI builds each run in a fresh clone elsewhere: there the shared cache is worth
# more than the header, so CI builds without it. It builds in unity batches
# (SX_UNITY_BUILD), which parse the framework's headers once a batch; their
# files include the sources by relative paths, so the cache serves them in any
# clone. A local build stays file by file: an edit there recompiles one file.
# No benchmark runs in CI, so CI links none: they are a sixth of the build. It
# compiles their sources (SX_COMPILE_BENCH), so that a change that breaks one
# fails there. A local build makes them, and `make bench` builds and runs them.
ifeq ($(CI),true)
CMAKE_COMMON += -DSX_PRECOMPILED_HEADERS=OFF -DSX_UNITY_BUILD=ON -DSX_BUILD_BENCH=OFF -DSX_COMPILE_BENCH=ON
endif
APP := "$(BUILD_DIR)/TessarynArt_artefacts/Release/Tessaryn Art"

.PHONY: deps configure build run test test-release test-sanitize test-sanitize-core-imaging test-sanitize-lifetimes fuzz bench clean

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ]; then echo "No DISPLAY: starting the program under Xvfb"; $(XVFB) $(APP) $(ARGS); else $(APP) $(ARGS); fi

test: test-release
ifeq ($(SANITIZE),1)
test: test-sanitize
endif

test-release: build
	cd $(BUILD_DIR) && $(XVFB) ctest --output-on-failure -j $(TEST_JOBS)

# The sanitized builds optimise at -O1 and keep line tables only (-g1): the
# reports still name function, file and line, and the build takes about a
# third less time than at -O2 with full debug information.
SANITIZE_FLAGS := -O1 -g1 -DNDEBUG
SANITIZE_CMAKE := $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSX_SANITIZE=ON \
    -DSX_BUILD_BENCH=OFF '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(SANITIZE_FLAGS)' '-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(SANITIZE_FLAGS)'
# The sanitized objects carry debug information, for which the compiler cache
# also keys on the build folder's absolute path: in CI's fresh clone elsewhere
# every one of them missed. The reports name sources by the relative paths the
# batches include them by, so the folder a cached object records matters to
# nobody here.
test-sanitize test-sanitize-core-imaging test-sanitize-lifetimes: export CCACHE_NOHASHDIR := true

# The whole sanitized suite builds the program too, so that its own runs (the
# batch, the hand-off, the second start) are checked as well.
$(SANITIZE_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(SANITIZE_DIR) $(SANITIZE_CMAKE) -DSX_BUILD_APP=ON

# intercept_tls_get_addr=0: the GPU driver's compiler library (LLVM, loaded by
# llvmpipe) keeps its thread-locals in dynamic TLS, which glibc allocates with
# malloc. The sanitizer runtime of GCC 12 guesses from a block's offset in its
# page whether it carries a pre-2.25 glibc header, and a heap block that lands
# at that offset by chance makes it read two words of the heap as a range:
# LeakSanitizer's tracer then crashes at exit ("Tracer caught signal 11") in
# the odd GPU test process, whichever offset the heap happened to give. Without
# the interception the blocks are still reached through the thread's DTV, so
# no leak goes unseen (the GPU tests report the same with and without it).
SANITIZER_OPTIONS := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 \
    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZER_OPTIONS) $(XVFB) ctest --output-on-failure -j $(TEST_JOBS)

# The raw pixel loops live in the core and imaging libraries, so CI runs their
# own test programs under the sanitizers on every run: the build declares only
# those two test programs (SX_TEST_PROGRAMS) and builds only them, with the
# framework and the two libraries they link; nothing of the GPU, the widgets or
# the program. The presets' table is the generator's, not one rendered with the
# effect (SX_RENDERED_PRESET_TABLE). The rest stay in test-sanitize.
$(SANITIZE_CORE_IMAGING_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(SANITIZE_CORE_IMAGING_DIR) $(SANITIZE_CMAKE) -DSX_TEST_PROGRAMS="core;imaging" \
	    -DSX_BUILD_APP=OFF -DSX_RENDERED_PRESET_TABLE=OFF

test-sanitize-core-imaging: deps $(SANITIZE_CORE_IMAGING_DIR)/build.ninja
	cmake --build $(SANITIZE_CORE_IMAGING_DIR) -j $(JOBS) --target test_core test_imaging
	cd $(SANITIZE_CORE_IMAGING_DIR) && \
	    $(SANITIZER_OPTIONS) $(XVFB) ctest -L '^(core|imaging)$$' --output-on-failure -j $(TEST_JOBS)

# CI's sanitized pass: the core and imaging libraries' tests, and those of the
# folders whose code has object lifetimes of its own (wizards, call-outs,
# add-ons, deferred deletion), which found use-after-free and leak faults that
# the release tests cannot see. The build declares only these test programs;
# test-sanitize runs the rest too (kit, layers, app, gpu, online, platform,
# plugin and the program's own tests in core). SANITIZE_LIFETIMES_PROGRAMS names them
# by their labels. None of these tests depends on the look of the presets'
# rendered thumbnails, so the pass takes the generator's table, as the core
# and imaging pass does: rendering every preset with the sanitized effect took
# about a minute of every CI run on two cores, cold or warm (no cache keeps
# it).
SANITIZE_LIFETIMES_PROGRAMS ?= core imaging extras panels tools
SANITIZE_LIFETIMES_LIST := $(subst $(eval) ,;,$(strip $(SANITIZE_LIFETIMES_PROGRAMS)))
SANITIZE_LIFETIMES_LABELS := ^($(subst $(eval) ,|,$(strip $(SANITIZE_LIFETIMES_PROGRAMS))))$$

$(SANITIZE_LIFETIMES_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(SANITIZE_LIFETIMES_DIR) $(SANITIZE_CMAKE) -DSX_TEST_PROGRAMS="$(SANITIZE_LIFETIMES_LIST)" \
	    -DSX_BUILD_APP=OFF -DSX_RENDERED_PRESET_TABLE=OFF

test-sanitize-lifetimes: deps $(SANITIZE_LIFETIMES_DIR)/build.ninja
	cmake --build $(SANITIZE_LIFETIMES_DIR) -j $(JOBS) --target $(addprefix test_,$(SANITIZE_LIFETIMES_PROGRAMS))
	cd $(SANITIZE_LIFETIMES_DIR) && \
	    $(SANITIZER_OPTIONS) $(XVFB) ctest -L '$(SANITIZE_LIFETIMES_LABELS)' --output-on-failure -j $(TEST_JOBS)

# The fuzz build compiles the libraries and the fuzz targets in the same unity
# batches as CI's build, without the precompiled header: a source that misses
# an include its batch happens to supply compiles here exactly when it compiles
# in CI, so this build, which CI never makes, cannot fail where CI's passes.
FUZZ_CMAKE := -DSX_PRECOMPILED_HEADERS=OFF -DSX_UNITY_BUILD=ON

fuzz:
	@bash scripts/install-deps --fuzz
	cmake -S . -B $(FUZZ_DIR) $(CMAKE_COMMON) $(FUZZ_CMAKE) -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DSX_FUZZ=ON -DSX_BUILD_APP=OFF -DSX_BUILD_TESTS=OFF -DSX_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

bench: build
	cmake -S . -B $(BUILD_DIR) -DSX_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@failed=""; \
	for b in $(BUILD_DIR)/bench_*; do \
	    echo "== $$b"; \
	    $$b || { echo "== $$b failed (exit $$?)"; failed="$$failed $${b##*/}"; }; \
	done; \
	if [ -n "$$failed" ]; then echo "Benchmarks that failed:$$failed"; exit 1; fi

clean:
	rm -rf build
