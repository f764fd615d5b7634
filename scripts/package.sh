#!/usr/bin/env bash
# Builds the Debian package dist/tallux_VERSION_ARCH.deb:
#
#   scripts/package.sh                     a Release build in build-release, then the package
#   scripts/package.sh --build-dir DIR     the package of an already built tree (the test's way)
#          [--out DIR] [--fast] [--no-lintian]
#
# The version is the program's (src/store/version.h, through CMake) with the
# Debian revision of packaging/changelog's newest entry; the dependencies
# come from the programs themselves (dpkg-shlibdeps). --fast packs with
# quick compression; lintian checks the package when it is installed (an
# error fails the script; --no-lintian leaves it out).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=""
out="$here/dist"
fast=0
lint=1
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=$(cd "$2" && pwd); shift 2 ;;
    --out) mkdir -p "$2"; out=$(cd "$2" && pwd); shift 2 ;;
    --fast) fast=1; shift ;;
    --no-lintian) lint=0; shift ;;
    *) echo "package.sh: okänd flagga \"$1\"" >&2; exit 2 ;;
  esac
done

for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog dpkg-buildflags; do
  if ! command -v "$tool" >/dev/null; then
    echo "package.sh: $tool saknas (paketet dpkg-dev)" >&2
    exit 1
  fi
done

if [ -z "$build" ]; then
  "$here/scripts/install-deps.sh"
  build="$here/build-release"
  # Debian's flags, hardened (stack protector, fortified functions, read-only
  # relocations bound at start).
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLUX_BENCH=OFF \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$build" -j"${TALLUX_JOBS:-$(nproc)}" --target tallux tallux-cli tallux-cli-qt tallux_install_files
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "package.sh: $build är inget byggträd" >&2
  exit 1
fi

upstream=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
version=$(dpkg-parsechangelog -l "$here/packaging/changelog" -S Version)
if [ "${version%-*}" != "$upstream" ]; then
  echo "package.sh: packaging/changelog har version $version, programmet $upstream: skriv en ny post i changelog" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

# The files, as an installation under /usr puts them.
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
for f in usr/bin/tallux usr/bin/tallux-cli usr/libexec/tallux/tallux-cli-qt usr/share/man/man1/tallux.1.gz \
         usr/share/man/man1/tallux-cli.1.gz usr/share/bash-completion/completions/tallux-cli \
         usr/share/applications/tallux.desktop usr/share/icons/hicolor/48x48/apps/tallux.png; do
  if [ ! -e "$root/$f" ]; then
    echo "package.sh: /$f saknas i installationen (är allt byggt, finns ImageMagick?)" >&2
    exit 1
  fi
done
doc="$root/usr/share/doc/tallux"
mkdir -p "$doc"
cp "$here/packaging/copyright" "$doc/copyright"
mkdir -p "$root/usr/share/lintian/overrides"
cp "$here/packaging/lintian-overrides" "$root/usr/share/lintian/overrides/tallux"
gzip -9n < "$here/packaging/changelog" > "$doc/changelog.Debian.gz"

# The libraries the programs need, as package dependencies; besides them the
# Liberation fonts, which the reports' Windows faces resolve to (their
# columns are measured in them), libcups2 (loaded when a printer is first
# asked about, so the programs' own list does not show it), and as
# recommendations the CUPS client and Qt's Swedish texts for its own dialogs.
mkdir -p "$work/src/debian"
printf 'Source: tallux\n\nPackage: tallux\nArchitecture: any\n' > "$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O -e"$root/usr/bin/tallux" -e"$root/usr/bin/tallux-cli" \
  -e"$root/usr/libexec/tallux/tallux-cli-qt" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') || {
  cat "$work/shlibdeps.log" >&2
  exit 1
}
# The libraries the programs load themselves when a feature first needs them
# (backup archives, IOF XML, spreadsheets, the Swish QR code), which
# dpkg-shlibdeps cannot see: the build lists them with their packages.
if [ ! -s "$build/loaded-libraries.txt" ]; then
  echo "package.sh: $build/loaded-libraries.txt saknas (är trädet konfigurerat med CMake?)" >&2
  exit 1
fi
loaded=$(awk 'NF == 2 { print $2 }' "$build/loaded-libraries.txt" | sort -u | paste -sd, - | sed 's/,/, /g')

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/tallux" "$root/usr/bin/tallux-cli" "$root/usr/libexec/tallux/tallux-cli-qt"

mkdir -p "$root/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat > "$root/DEBIAN/control" <<CONTROL
Package: tallux
Version: $version
Architecture: $arch
Maintainer: $(dpkg-parsechangelog -l "$here/packaging/changelog" -S Maintainer)
Installed-Size: $size
Depends: $depends, $loaded, libcups2, fonts-liberation2
Recommends: cups-client, qt6-translations-l10n
Section: misc
Priority: optional
Description: medlemsregister för idrottsföreningar, byggt kring orientering
 TALLUX håller upp till åtta klubbar med medlemmar, avgiftskategorier,
 girokonton och adressblock, och för tio tävlingsår tävlingarna,
 anmälningarna och laganmälningarna, resultaten och märkena. Programmet
 skriver rapporter, etiketter och giroblanketter på CUPS-skrivare eller
 som PDF och läser och skriver utbytesfiler, HTML, märkt text och IOF XML.
 .
 Paketet har skrivbordsprogrammet tallux och kommandoradsverktyget
 tallux-cli.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$out"
deb="$out/tallux_${version}_${arch}.deb"
if [ "$fast" = 1 ]; then compress=(-Zgzip -z1); else compress=(-Zxz); fi
dpkg-deb --root-owner-group "${compress[@]}" --build "$root" "$deb" >/dev/null
echo "$deb"

if [ "$lint" = 1 ]; then
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb"
  else
    echo "package.sh: lintian saknas, paketet är inte granskat" >&2
  fi
fi
