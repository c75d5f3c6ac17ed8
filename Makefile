# make run   - install what is missing, build, start the program
# make test  - install what is missing, build, run every test headless
# make deps  - install what building, running and testing need (apt)
# make build - configure and build; installs nothing
# make bench - build and run the benchmark
# make test-sanitize - the test suite built with AddressSanitizer and UBSan
# make package - a Debian package (build-package/velkan2018_*.deb), checked with lintian
# make install - build, then cmake --install; installs no package
# make check-format - the C++ files against .clang-format
#
# CMAKE_FLAGS=-DBUILD_TESTING=OFF builds the program alone, without Qt Test.

BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

PACKAGE_BUILD ?= build-package
# The package is built with Debian's own compiler and linker flags: fortified functions,
# stack protector, format checks, read-only relocations; hardening=+all adds immediate
# binding (bindnow), which Debian leaves out by default.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

.PHONY: all deps build run test bench test-sanitize install package check-format clean

all: build

deps:
	@scripts/install-deps.sh

define configure_and_build
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build $(BUILD)
endef

# Only run and test install what is missing first (deps); build and install
# leave the system's packages to whoever builds.
build:
	$(configure_and_build)

run: deps
	$(configure_and_build)
	$(BUILD)/bin/Velkan2018

test: deps
	$(configure_and_build)
	scripts/run-tests.sh $(BUILD)

bench: build
	scripts/bench.sh $(BUILD)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKAN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD)
	scripts/run-tests.sh $(SANITIZE_BUILD)

install: build
	cmake --install $(BUILD)

package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) --target Velkan2018 velkan_docs
	rm -f $(PACKAGE_BUILD)/velkan2018_*.deb
	cd $(PACKAGE_BUILD) && cpack
	scripts/check-package.sh --hardened $(PACKAGE_BUILD)/velkan2018_*.deb

check-format:
	scripts/check-format.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(PACKAGE_BUILD)
