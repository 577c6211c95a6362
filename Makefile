# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
FRAMES ?= 3600
OUT ?= out

.PHONY: all deps build build-asan run test test-asan bench clean

all: build

deps:
	@bash scripts/deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

run: build
	@mkdir -p $(OUT)/shots
	./build/qal2010_psp --disc build/disc --ms build/ms0 --frames $(FRAMES) \
	  --shots $(OUT)/shots --shot-every 60 --wav $(OUT)/sound.wav --log $(OUT)/run.log

test: build
	@ctest --preset default

test-asan: build-asan
	@ASAN_OPTIONS=detect_leaks=0 ctest --preset asan

bench: build
	@for b in build/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build build-asan $(OUT)
