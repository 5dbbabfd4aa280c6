# The two commands a new machine needs: `make demo` and `make test`.
.PHONY: setup build test demo asan bench fuzz format package windows windows-installer windows-test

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

# 64-bit Windows from this machine: the libraries are built once into a cache (scripts/setup-windows.sh),
# the programs into build-windows/, the setup program into build-windows/orvalis-setup-VERSION.exe,
# and the tests run under Wine.
windows:
	@bash scripts/setup-windows.sh
	cmake --preset windows
	cmake --build --preset windows

windows-installer: windows
	bash scripts/windows-installer.sh

windows-test: windows-installer
	bash scripts/windows-test.sh
