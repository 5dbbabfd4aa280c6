# The two commands a new machine needs: `make demo` and `make test`.
.PHONY: setup build test demo asan bench fuzz format package

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset release
	cmake --build --preset release

test: build
	ctest --preset release

asan: setup
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

package: build
	cmake --build --preset release --target package

bench: build
	bash bench/run.sh

# Each fuzz target for FUZZ_SECONDS (default 60), in build-fuzz/ with clang.
fuzz:
	bash scripts/fuzz.sh

demo: build
	@bash scripts/demo.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
