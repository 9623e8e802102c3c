# make run:  installs what is missing, builds the game and the data generator (release configuration) and starts the game.
# make test: installs what is missing, builds the test configuration (ASan + UBSan) and runs every test.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
RELEASE_DIR := build/release
TEST_DIR := build/test

.PHONY: deps run test bench release release-config clean

deps:
	@bash scripts/install-deps.sh

release-config: deps
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=ON >/dev/null

release: release-config
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release-config
	@# Only what runs: the game and the data generator, not the benchmarks.
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target qor_vantor qor_data
	@# The demo data pack goes beside the program once; a copied-in data folder is never overwritten.
	@if [ ! -e $(RELEASE_DIR)/data/defines/houses.dat ]; then \
	  $(RELEASE_DIR)/qor_data demo $(RELEASE_DIR) >/dev/null; \
	fi
	@$(RELEASE_DIR)/qor_vantor

test: deps
	@# The benchmarks are built too (not run), so every program links in CI.
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON -DQOR_BUILD_BENCH=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: release
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
