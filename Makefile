# The README's two commands: `make demo` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= 2
PREFIX ?= /usr/local
DEMO_RUN = $(BUILD)/demo-run

.PHONY: all deps build demo test test-sanitize fuzz fuzz-ci bench install clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)

# What a fresh Debian machine lacks, installed (the README's two commands run it first).
deps:
	tools/install-deps.sh

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

# Starts the program on a fresh copy of the bundled demo setup, so the repository's files are
# never changed by reading them. Only the program and the nodelist compiler are built for it.
demo: deps
	$(MAKE) $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target korvane korvane-nodelist
	rm -rf $(DEMO_RUN)
	cp -r demo $(DEMO_RUN)
	cp data/KORVAERR.MSG data/KORVAED.TLT $(DEMO_RUN)/ 2>/dev/null || true
	if [ -x $(BUILD)/korvane-nodelist ] && [ -f $(DEMO_RUN)/NODELIST.TXT ]; then \
	  cd $(DEMO_RUN) && ../korvane-nodelist NODELIST.TXT $$( [ -f POINTS.TXT ] && echo --points POINTS.TXT ) >/dev/null; fi
	cd $(DEMO_RUN) && ../korvane

test: deps
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The unit and scenario tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target korvane_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(ASAN_BUILD)/korvane_tests

# Every fuzz target under AddressSanitizer and UndefinedBehaviorSanitizer (clang, libFuzzer):
# a longer local run, and the short one CI makes.
fuzz:
	tests/fuzz/run.sh 60

fuzz-ci:
	tests/fuzz/run.sh 6

# crashlist (Debian package crashmail, installed by deps) is the nodelist compiler's baseline.
bench: deps
	$(MAKE) build
	@command -v crashlist >/dev/null || { echo "make bench: crashlist is missing (Debian package crashmail)" >&2; exit 1; }
	$(BUILD)/korvane_bench --benchmark_out=$(BUILD)/bench.json --benchmark_out_format=json
	python3 bench/report.py $(BUILD)/bench.json

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
