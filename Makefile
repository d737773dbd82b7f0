# The two commands of the README:
#   make demo   installs what is missing, builds the programs in release mode (no tests) and runs
#               each on its example
#   make test   installs what is missing, builds and runs every test
JOBS ?= $(shell nproc)

.PHONY: deps demo test build bench clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

demo: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target programs
	bash scripts/demo.sh build/release/bin

test: build
	ctest --preset release -j $(JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)

clean:
	rm -rf build
