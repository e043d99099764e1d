#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly) into build-web/ and serves it on 127.0.0.1.
# Usage: scripts/web.sh [--no-serve] [--port N]
#
# Installs what is missing (Debian's emscripten, a deb-src line for the library sources), builds
# the libraries the game links from Debian's own source packages once, into a cache folder outside
# the repository (rebuilt only when a library's Debian version changes), then the game with emcc.
# Debian's emscripten cannot download its ports and keeps a frozen system library cache inside its
# package: EM_CACHE is left alone. docs/web.md says what works in the page and what does not yet.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

serve=1
port=8033
while [[ $# -gt 0 ]]; do
  case "$1" in
    --no-serve) serve=0 ;;
    --port) port="$2"; shift ;;
    *) echo "usage: scripts/web.sh [--no-serve] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

jobs=$(nproc 2>/dev/null || echo 2)
(( jobs > 6 )) && jobs=6
cache="${STILLCUT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/stillcut-web}"
prefix="$cache/prefix"
mkdir -p "$cache/src" "$prefix/stamps"

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "error: need root or sudo to install packages" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# --- what is missing -------------------------------------------------------------------------
scripts/setup.sh  # the headers the game's sources include (glm, nlohmann-json) and the font
need=()
# tcl: SQLite's configure makes its one-file form; python3-fonttools cuts the font down
# (tools/fontsubset.py); brotli precompresses what is served.
for p in emscripten dpkg-dev node-acorn tcl python3-fonttools brotli; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
updated=0
if [[ ${#need[@]} -gt 0 ]]; then
  echo "Installing: ${need[*]}"
  "${sudo[@]}" apt-get update -qq
  updated=1
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# The library sources come from Debian's source packages.
if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  echo "Adding a deb-src line for bookworm main (/etc/apt/sources.list.d/stillcut-web-src.sources)"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
    "${sudo[@]}" tee /etc/apt/sources.list.d/stillcut-web-src.sources >/dev/null
  updated=0
fi
if ! apt-cache showsrc --only-source libsdl2 >/dev/null 2>&1 || [[ -z $(apt-cache showsrc --only-source libsdl2 2>/dev/null) ]]; then
  [[ $updated -eq 1 ]] || "${sudo[@]}" apt-get update -qq
fi

# emcc runs Debian's node modules (its optimiser needs acorn).
NODE_PATH=$(dirname "$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$')")")
export NODE_PATH
unset EM_CACHE

# --- the libraries, from Debian's sources -----------------------------------------------------
# The newest source version apt knows for a package.
src_version() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -1
}
# Unpacks a source package into the cache once per version; prints its folder.
fetch_source() {
  local pkg=$1 version=$2 dir="$cache/src/$1-$2"
  if [[ ! -d $dir/.unpacked ]]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq --only-source "$pkg=$version" >/dev/null 2>&1 ||
       apt-get source -q --only-source "$pkg=$version") >&2
    mkdir "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d ! -name .unpacked | head -1
}
cmake_dep() {  # source folder, then cmake options
  local src=$1; shift
  rm -rf "$src/build-web"
  emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$src/build-web" -j"$jobs" >/dev/null
  cmake --install "$src/build-web" >/dev/null
}
build_zlib() {
  (cd "$1" && emconfigure ./configure --static --prefix="$prefix" >/dev/null && emmake make -j"$jobs" install >/dev/null)
}
build_libpng1_6() {
  cmake_dep "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DM_LIBRARY=
}
build_freetype() {
  # With the prefix's zlib: FreeType's own copy of it would clash with libz.a at the link.
  cmake_dep "$1" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}
build_bullet() {
  cmake_dep "$1" -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON \
    -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
}
build_sqlite3() {
  # Debian's sqlite3 source is the full tree: its configure makes the one-file form with tclsh.
  local src=$1
  rm -rf "$src/build-web" && mkdir -p "$src/build-web"
  (cd "$src/build-web" && ../configure --disable-tcl --enable-shared=no >/dev/null && make sqlite3.c >/dev/null)
  mkdir -p "$prefix/include" "$prefix/lib"
  (cd "$src/build-web" &&
     emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 &&
     emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h sqlite3ext.h "$prefix/include/")
}
build_libsdl2() {
  cmake_dep "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_libsdl2_mixer() {
  # Ogg Vorbis through the decoder inside SDL2_mixer's own source; the game ships no other format.
  cmake_dep "$1" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON
  # Its static build installs no pkg-config file; the game finds it through one.
  local version
  version=$(sed -n 's/^Version: //p' "$1/build-web/SDL2_mixer.pc" 2>/dev/null || true)
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: SDL2_mixer\nDescription: SDL2 audio mixer\nVersion: %s\nRequires: sdl2\nLibs: -L${libdir} -lSDL2_mixer\nCflags: -I${includedir}/SDL2\n' \
    "$prefix" "${version:-2}" >"$prefix/lib/pkgconfig/SDL2_mixer.pc"
}


# A stamp holds the Debian version and this script's recipe number: raise the number when a build
# function above changes, and every library is built again.
recipe=2
for pkg in zlib libpng1.6 freetype bullet sqlite3 libsdl2 libsdl2-mixer; do
  version=$(src_version "$pkg")
  [[ -n $version ]] || { echo "error: apt knows no source package $pkg (is the deb-src line there?)" >&2; exit 1; }
  stamp="$prefix/stamps/$pkg"
  [[ -f $stamp && $(cat "$stamp") == "$version recipe $recipe" ]] && continue
  echo "Building $pkg $version for the browser (once; cached in $cache)"
  start=$SECONDS
  src=$(fetch_source "$pkg" "$version")
  "build_${pkg//[.-]/_}" "$src"
  echo "$version recipe $recipe" >"$stamp"
  echo "  $pkg built in $((SECONDS - start)) s"
done

# The header-only libraries come from the desktop's packages, seen through the prefix (the
# cross build looks for packages only there).
mkdir -p "$prefix/include" "$prefix/share/cmake"
for link in include/glm include/nlohmann share/cmake/glm share/cmake/nlohmann_json; do
  [[ -e $prefix/$link ]] || ln -s "/usr/$link" "$prefix/$link"
done

# --- the game ---------------------------------------------------------------------------------
echo "Building the game for the browser (build-web/)"
start=$SECONDS
out="$root/build-web"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_SYSROOT_DIR=
# Exceptions on: the JSON and template loaders rely on them. The assets are packed into one data
# file the page downloads (its loading bar) and mounts at /assets.
# clang 14 warns that its experimental coroutine types go (engine/core/Coroutine.h bridges them).
webflags="-fexceptions -Wno-deprecated-experimental-coroutine"
linkflags="-fexceptions -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1"
linkflags+=" -sINITIAL_MEMORY=134217728 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1"
linkflags+=" --preload-file $root/assets@/assets"
# The save folder /data is kept in the browser's IndexedDB (the page mounts and syncs it).
linkflags+=" -lidbfs.js -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency"
# Function names stay in the .wasm: a fault's stack in the console names where it happened.
linkflags+=" --profiling-funcs"
# SDL2's browser audio calls these JavaScript helpers of emcc's; its own port would ask for them.
linkflags+=" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@$root/scripts/web/library-functions.json"
# The game's font: the installed one cut down to the characters of the game's texts, made here
# and checked to hold every one of them (tools/fontsubset.py), packed where the desktop's font is,
# so the game opens it by the same path. A changed subset links the game again (the link packs).
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
mkdir -p "$out/font"
/usr/bin/python3 "$root/tools/fontsubset.py" "$out/font/new.ttf" --font "$font"
if ! cmp -s "$out/font/new.ttf" "$out/font/game.ttf"; then
  mv "$out/font/new.ttf" "$out/font/game.ttf"
  rm -f "$out/cmake/stillcut.js"
else
  rm -f "$out/font/new.ttf"
fi
linkflags+=" --preload-file $out/font/game.ttf@$font"
# The link packs the assets too, and the build knows nothing of them: an asset (or folder) newer
# than the packed data links again.
if [[ -f $out/cmake/stillcut.data && -n $(find "$root/assets" -newer "$out/cmake/stillcut.data" -print -quit) ]]; then
  rm -f "$out/cmake/stillcut.js"
fi
# The page runs on one thread (the game starts none): the C library's thread functions suffice.
emcmake cmake -S "$root" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DSTILLCUT_TESTS=OFF -DSTILLCUT_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_CXX_FLAGS="$webflags" \
  -DCMAKE_C_FLAGS="$webflags" -DCMAKE_EXE_LINKER_FLAGS="$linkflags" -DCMAKE_EXECUTABLE_SUFFIX=.js \
  -DCMAKE_HAVE_LIBC_PTHREAD=ON -DCMAKE_PROJECT_INCLUDE="$root/scripts/web/web.cmake" \
  -DSTILLCUT_ASSETS_PATH=/assets >/dev/null
cmake --build "$out/cmake" -j"$jobs" --target stillcut
cp -p "$out/cmake/stillcut.js" "$out/cmake/stillcut.wasm" "$out/cmake/stillcut.data" "$out/"
cp -p "$root/scripts/web/index.html" "$out/index.html"
# Served compressed (scripts/web/serve.py picks by the browser's Accept-Encoding): gzip, and
# brotli, smaller still, where the browser takes it. Both keep the file's time (brotli its whole
# seconds), so a twin as new as its file is up to date.
fresh() { [[ -f $2 && $(stat -c %Y "$2") -ge $(stat -c %Y "$1") ]]; }
for f in index.html stillcut.js stillcut.wasm stillcut.data; do
  fresh "$out/$f" "$out/$f.gz" || gzip -9 -n -k -f "$out/$f"
  fresh "$out/$f" "$out/$f.br" || brotli -q 11 -f -o "$out/$f.br" "$out/$f"
done
echo "  the game built in $((SECONDS - start)) s"

[[ $serve -eq 1 ]] || exit 0
echo "Serving build-web/ at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 "$root/scripts/web/serve.py" "$out" "$port"
