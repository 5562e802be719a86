#!/bin/bash
# Installs what building and testing need on a fresh Debian 12 machine, when
# missing: the Debian packages (apt-get, non-interactive) and the page's npm
# packages (npm ci, once per lock file). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev
  xvfb xauth webkit2gtk-driver xdotool openbox wmctrl x11-utils x11-xkb-utils
  imagemagick poppler-utils webp woff2 fonttools python3-brotli fonts-dejavu-core chromium zip unzip xclip
  e2fsprogs mount exfatprogs exfat-fuse
  cups cups-client cups-ipp-utils printer-driver-cups-pdf
  libqpdf-dev libjpeg-dev img2pdf
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "setup: Node.js 20 and npm are needed (node, npm not found)" >&2
  exit 1
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
if ((node_major < 20)); then
  echo "setup: Node.js 20 or later is needed (found $(node --version))" >&2
  exit 1
fi

scripts/npm-ci-once.sh
