# make run:  installs what is missing, builds the release configuration and starts the game.
# make test: installs what is missing, builds the test configuration (ASan + UBSan) and runs every test.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
RELEASE_DIR := build/release
TEST_DIR := build/test

.PHONY: deps run test bench release clean

deps:
	@bash scripts/install-deps.sh

release: deps
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@# The demo data pack goes beside the program once; a copied-in data folder is never overwritten.
	@if [ -x $(RELEASE_DIR)/qor_data ] && [ ! -e $(RELEASE_DIR)/data/defines/houses.dat ]; then \
	  $(RELEASE_DIR)/qor_data demo $(RELEASE_DIR) >/dev/null; \
	fi
	@if [ -x $(RELEASE_DIR)/qor_vantor ]; then \
	  $(RELEASE_DIR)/qor_vantor; \
	else \
	  echo "The game program is not built yet. Built so far:"; \
	  ls $(RELEASE_DIR)/*.a $(RELEASE_DIR)/qor_data 2>/dev/null | xargs -n1 basename; \
	  ls $(RELEASE_DIR)/bench 2>/dev/null | grep -v -e CMake -e Makefile -e cmake_install | sed 's/^/bench: /'; \
	  echo "Demo data pack: $(RELEASE_DIR)/data and $(RELEASE_DIR)/Maps ($(RELEASE_DIR)/qor_data dump FILE shows what the game reads)"; \
	  if [ -x $(RELEASE_DIR)/qor_shot ]; then \
	    mkdir -p $(RELEASE_DIR)/shots; \
	    LP_NUM_THREADS=0 $(RELEASE_DIR)/qor_shot $(RELEASE_DIR) Highlands $(RELEASE_DIR)/shots/highlands.png 1280 720 0.5 || true; \
	    LP_NUM_THREADS=0 $(RELEASE_DIR)/qor_shot $(RELEASE_DIR) --gallery $(RELEASE_DIR)/shots/controls.png 1024 768 || true; \
	  fi; \
	fi

test: deps
	@# The benchmarks are built too (not run), so every program links in CI.
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON -DQOR_BUILD_BENCH=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: release
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
