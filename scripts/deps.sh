# Sourced by run.sh, test.sh and bench.sh: installs the Debian packages that are missing, and nothing else.

BUILD_PACKAGES="cmake ninja-build g++ pkg-config libboost-dev libxerces-c-dev libogg-dev libvorbis-dev libtheora-dev
  libagg-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig-dev fonts-liberation2 libsdl2-dev libcairo2-dev
  libcups2-dev cups cups-client libx11-dev"
TEST_PACKAGES="xvfb xdotool googletest libgtest-dev libxfixes-dev"
TEST_PACKAGES="$TEST_PACKAGES cups-filters poppler-utils libreoffice-calc-nogui desktop-file-utils acl e2fsprogs"
# Calc driven step by step through its Python bridge, under Debian's /usr/bin/python3.
TEST_PACKAGES="$TEST_PACKAGES python3-uno"
# A stick's file system through FUSE, mounted by a test as root.
TEST_PACKAGES="$TEST_PACKAGES exfat-fuse exfatprogs"
BENCH_PACKAGES="libbenchmark-dev"
FUZZ_PACKAGES="clang libclang-rt-14-dev"

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}
