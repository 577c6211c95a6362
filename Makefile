# The two commands of the README are `make run` and `make test`; `make help`
# lists every target. Each target installs what is missing first (scripts/deps,
# Debian packages through apt-get) and builds what it runs.
JOBS ?= $(shell nproc)
FRAMES ?= 3600
OUT ?= out

.PHONY: all help deps build build-asan run roads test test-asan bench coverage clean

# A road that does not exist stops make before anything is built.
ifdef ROAD
ifeq ($(wildcard scripts/roads/$(ROAD).pad),)
$(error no road "$(ROAD)" in scripts/roads/; the roads are: $(sort $(basename $(notdir $(wildcard scripts/roads/*.pad)))))
endif
endif

all: build

help:
	@echo 'make run            build, write the sample disc and run it headless for FRAMES frames (default 3600):'
	@echo '                    screenshots, sound and log in out/'
	@echo 'make run ROAD=NAME  run the road scripts/roads/NAME.pad for the frames of its first line:'
	@echo '                    screenshots, sound and log in out/NAME/ (a network road runs under its broker)'
	@echo 'make net ROAD=NAME  a network host road with its member roads, all on one broker'
	@echo 'make roads          every road to its end, one line each: frames, exit, last log line'
	@echo 'make test           build and run every test (ctest)'
	@echo 'make test-asan      the tests again under AddressSanitizer and UBSan, in build-asan/'
	@echo 'make bench          build and run every build/bench_*, then the table of figures and goals; fails on a missed goal'
	@echo 'make coverage       clang source coverage of every road: build-cov/report/index.html and summary.txt'
	@echo 'make build          build only (JOBS=N parallel jobs, default all cores)'
	@echo 'make build-asan     the sanitizer build only'
	@echo 'make deps           install the Debian packages the build, tests and sample data need'
	@echo 'make clean          remove build/, build-asan/ and out/'

# Needs apt-get (and sudo when not root) for what is missing; else does nothing.
deps:
	@bash scripts/deps

# build/: the program, the tools, the tests, the benchmarks and the sample disc
# and memory card (build/disc/, build/ms0/).
build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# build-asan/: the same with AddressSanitizer and UBSan, for test-asan.
build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

# Without ROAD: the unattended sample run on build/ms0 (the boot, the title,
# the logo movie, the entrance and the demonstration match).
# With ROAD: scripts/road runs the road on a fresh card in out/ROAD/.
run: build
ifdef ROAD
	@OUT=$(OUT) scripts/road run $(ROAD)
else
	@mkdir -p $(OUT)/shots
	./build/qal2010_psp --disc build/disc --ms build/ms0 --frames $(FRAMES) \
	  --shots $(OUT)/shots --shot-every 60 --wav $(OUT)/sound.wav --log $(OUT)/run.log
endif

# A network host road (ROAD=wireless-host, records-host, party) with its member
# roads, all on one qal-netbroker started here.
net: build
	@OUT=$(OUT) scripts/road net $(ROAD)

# Every road one after another, each bounded by its frames; the network roads
# under qal-netbroker, which ends once its consoles have. Fails if any road does.
roads: build
	@OUT=$(OUT) scripts/road all

# Every test of build/ through CTest (CI runs it first, then test-asan).
test: build
	@ctest --preset default

# The tests again under the sanitizers; leak checks off.
test-asan: build-asan
	@ASAN_OPTIONS=detect_leaks=0 ctest --preset asan

# Every build/bench_* in turn, then a table of each figure beside its goal;
# fails when a benchmark fails or misses its goal.
bench: build
	@scripts/bench-table

# Needs clang, llvm-cov and llvm-profdata (scripts/deps installs them); builds
# build-cov/ on its own, not run in CI.
coverage: deps
	@JOBS=$(JOBS) scripts/coverage

# Removes the build folders and the runs' output (not build-cov/).
clean:
	rm -rf build build-asan $(OUT)
