#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends cmake ninja-build pkg-config g++ ccache mold clang clang-format clang-tidy cppcheck libclang-rt-14-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libsdl2-mixer-dev libsndfile1-dev xvfb xauth time libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-dejavu-extra fonts-noto-cjk fonts-dotgothic16 fonts-leckerli-one fonts-league-spartan fonts-comfortaa fonts-urw-base35 fonts-comic-neue libbox2d-dev libplist-dev libplist++-dev libxml2-dev libspdlog-dev libfmt-dev nlohmann-json3-dev libcurl4-openssl-dev libasio-dev libssl-dev libsqlite3-dev libsoundtouch-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libyuv-dev libavutil-dev ffmpeg libpng-dev zlib1g-dev libjpeg62-turbo-dev libturbojpeg0-dev libexif-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libicu-dev imagemagick espeak-ng fonts-noto-color-emoji
