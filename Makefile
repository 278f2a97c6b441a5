# The two commands a developer needs: `make test` and `make play`. Both set up a fresh machine.
.PHONY: setup setup-arm64 build build-asan build-tsan build-arm64 test test-release test-asan test-tsan test-arm64 play bench clean

setup:
	@bash scripts/setup

build: setup
	cmake --preset release >/dev/null
	cmake --build --preset release

build-asan: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan

test-release: build
	ctest --preset release

test-asan: build-asan
	ctest --preset asan

# ThreadSanitizer over the tests of the two places with a worker thread: the remote configuration
# and the preference store (which syncs its log on one).
build-tsan: setup
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan

test-tsan: build-tsan
	ctest --preset tsan

test: test-release test-asan test-tsan

# The phones' processor: cross-compiled for 64-bit ARM, the whole suite run under qemu-aarch64.
setup-arm64:
	@bash scripts/setup --arm64

build-arm64: setup-arm64
	cmake --preset arm64 >/dev/null
	cmake --build --preset arm64

test-arm64: build-arm64
	ctest --preset arm64

play: build
	./build/release/apps/tapfield play

bench: build
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
