# The two commands a fresh machine needs:
#   make demo   builds quv (and copies its data beside it) and opens the demo log in it
#   make test   builds everything and runs every test
# And for installing:
#   make install [PREFIX=/usr/local] [DESTDIR=]   builds quv and installs it under PREFIX
#   make uninstall [DESTDIR=]                     removes what the last install put in place
#   make dist                                     writes quv-VERSION.tar.gz of the committed tree
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
VERSION := $(shell sed -n '/^project/s/.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

.PHONY: all configure demo test install uninstall dist clean

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program: the test suite is not needed to look at the demo.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target quv
	tools/demo.sh $(BUILD)/quv

# A build without a test that could run here fails rather than passing empty.
test: all
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The prefix is built in: quv looks for its shipped files in PREFIX/share/quv
# when they are not found from the binary's own directory.
install:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target quv
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

uninstall:
	DESTDIR=$(DESTDIR) cmake --build $(BUILD) --target uninstall

dist:
	git archive --format=tar.gz --prefix=quv-$(VERSION)/ -o quv-$(VERSION).tar.gz HEAD
	@echo "quv-$(VERSION).tar.gz (of the last commit)"

clean:
	rm -rf $(BUILD)
