#!/usr/bin/env bash
# Installs the Debian packages the build needs; installs only what is missing, so a second run is quick.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libsqlite3-dev sqlite3 rapidjson-dev libtinyxml2-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libfreetype-dev
  fonts-dejavu-core fonts-liberation2
  libsndfile1-dev libcurl4-openssl-dev openjdk-17-jdk-headless
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  xvfb xauth python3
)
missing=()
for p in "${PKGS[@]}"; do
  case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" in
    *"install ok installed"*) ;;
    *) missing+=("$p") ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
