# The two commands a fresh machine needs:
#   make demo   builds quv (and copies its data beside it) and opens the demo log in it
#   make test   builds everything and runs every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure demo test clean

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program: the test suite is not needed to look at the demo.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target quv
	tools/demo.sh $(BUILD)/quv

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
