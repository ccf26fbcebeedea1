# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
RUN_DIR := run

.PHONY: run test bench deps build clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBO_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS) --target quibo

# The program runs from run/, which no build step ever cleans, because the
# phone book (quibo.vmb) lives beside the program.
run: build
	@mkdir -p $(RUN_DIR)
	@cp build/release/app/quibo $(RUN_DIR)/quibo
	@echo "phone book: $(CURDIR)/$(RUN_DIR)/quibo.vmb"
	$(RUN_DIR)/quibo

test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQUIBO_SANITIZE=ON -DQUIBO_WERROR=ON >/dev/null
	cmake --build build/test -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBO_FUZZ=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target database_fuzzer
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUIBO_TESTS=OFF -DQUIBO_BENCH=ON >/dev/null
	cmake --build build/bench -j $(JOBS)
	build/bench/bench/quibo_bench

clean:
	rm -rf build
