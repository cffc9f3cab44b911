#!/usr/bin/env bash
# Installs the Debian packages Vantor needs to build and test. Installs nothing
# (and stays quiet) when everything is already present.
# With --fixture-tools it installs, by hand, the tools that remake the test
# fixtures and run the benchmarks' references instead; CI needs none of them.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git binutils lld
  # Qt 6 (the image-formats plug-ins read TIFF, which carries PDF fax images)
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-qpa-plugins
  qt6-image-formats-plugins
  # lrelease, which compiles the form's test translation
  qt6-l10n-tools
  qt6-serialport-dev qt6-multimedia-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the importers' fuzz entries: clang with its libFuzzer and ASan runtimes
  clang libclang-rt-14-dev
  # program libraries
  libopencv-dev libopencv-contrib-dev libpolyclipping-dev libpotrace-dev libzint-dev
  zlib1g-dev libzstd-dev libzip-dev libexif-dev libmuparser-dev libusb-1.0-0-dev libftdi1-dev
  # cameras: udev's device monitor for hot-plug; GStreamer's base and good
  # plug-ins (v4l2 device provider) for Qt Multimedia's camera listing
  libudev-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # SDK libraries
  libboost1.81-all-dev libboost-json1.81-dev libsqlite3-dev libexpat1-dev libfreexl-dev
  unixodbc-dev odbcinst libsqliteodbc liblzma-dev libmodbus-dev libssl-dev
  # fonts for text tests; network namespaces for discovery tests
  fonts-dejavu-core iproute2 util-linux iputils-ping
  # xdg-open, through which Qt hands web pages to the desktop's browser
  xdg-utils
  # tools the tests call: xz (LZMA container check), python3 (JSON read-back),
  # potrace (the reference for bitmap tracing), rsvg-convert (renders the
  # SVG export), ezdxf (the DXF reference), poppler (pdfinfo and pdftoppm
  # measure the canvas's printed pages), numpy (the node bend reference),
  # shapely (the shape maker's region areas)
  xz-utils python3 potrace librsvg2-bin python3-ezdxf poppler-utils python3-numpy
  python3-shapely
)

if [[ "${1:-}" == "--fixture-tools" ]]; then
  packages=(
    # PDF and EPS fixtures of the Illustrator/PDF import (tests/data/ai), the
    # SVG fixtures (tests/data/svg), and pdftocairo, the reference of its
    # benchmark
    python3-cairo ghostscript inkscape qpdf zstd
    # an X display and another program's clipboard (SVG, "ADOBE AI3", PNG)
    # for the paste check under xcb (MainWindowClipboardX11)
    xvfb xauth xclip
  )
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
