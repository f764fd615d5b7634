#!/usr/bin/env bash
# The Debian package, built from a build tree through scripts/package.sh and
# unpacked into an empty root: its programs start there and do their work
# (tallux-cli finds the print tool in libexec), and its manual page and
# completion name every command the help text lists.
#   test_package.sh SOURCE-DIR BUILD-DIR
# Exit 77 (skipped) when dpkg-deb is missing.
set -uo pipefail
src=$1
build=$2
if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
  echo "dpkg-deb/dpkg-shlibdeps saknas: paketet prövas inte"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FEL: $*"; failures=$((failures + 1)); }

deb=$("$src/scripts/package.sh" --build-dir "$build" --out "$tmp/dist" --fast --no-lintian) || { echo "package.sh misslyckades"; exit 1; }
case $deb in */tallux_*_*.deb) ;; *) fail "paketets namn: $deb" ;; esac
[ -f "$deb" ] || { echo "inget paket: $deb"; exit 1; }
root=$tmp/root
dpkg-deb -x "$deb" "$root" || exit 1
for f in usr/bin/tallux usr/bin/tallux-cli usr/libexec/tallux/tallux-cli-qt usr/share/applications/tallux.desktop \
         usr/share/man/man1/tallux.1.gz usr/share/man/man1/tallux-cli.1.gz \
         usr/share/bash-completion/completions/tallux-cli usr/share/doc/tallux/copyright \
         usr/share/doc/tallux/changelog.Debian.gz; do
  [ -f "$root/$f" ] || fail "/$f saknas i paketet"
done
for size in 16 22 24 32 48 64 128 256; do
  f=$root/usr/share/icons/hicolor/${size}x${size}/apps/tallux.png
  [ -f "$f" ] || { fail "ikonen ${size}x${size} saknas"; continue; }
  # A PNG's width and height stand at bytes 16..23.
  dims=$(od -An -tx1 -j16 -N8 "$f" | tr -d ' \n')
  [ "$dims" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "ikonen ${size}x${size} har storleken $dims"
done
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in *libqt6widgets6*) ;; *) fail "Depends saknar Qt: $depends" ;; esac
case $depends in *libcups2*) ;; *) fail "Depends saknar libcups2: $depends" ;; esac
# The libraries loaded when a feature first needs them are named too.
for pkg in $(awk 'NF == 2 { print $2 }' "$build/loaded-libraries.txt"); do
  case $depends in *"$pkg"*) ;; *) fail "Depends saknar $pkg: $depends" ;; esac
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/tallux.desktop" || fail "skrivbordsposten godkänns inte"
fi

# The programs as installed, with a home of their own.
export HOME=$tmp/home
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
cli=$root/usr/bin/tallux-cli
version=$("$cli" --version) || fail "tallux-cli --version misslyckades"
[ "$version" = "$("$build/cli/tallux-cli" --version)" ] || fail "tallux-cli --version: $version"
"$cli" init --data "$tmp/data" --yes --quiet >"$tmp/init.txt" 2>&1 || fail "tallux-cli init misslyckades"
[ -f "$tmp/data/MedlReda.Dat" ] || fail "init skrev ingen klubbdatabas"
"$cli" add-club --data "$tmp/data" --name "Kvarnby OK" --quiet >"$tmp/add.txt" 2>&1 || fail "tallux-cli add-club misslyckades"
"$cli" check --data "$tmp/data" >"$tmp/check.txt" 2>&1 || { cat "$tmp/check.txt"; fail "tallux-cli check misslyckades"; }
# help goes to the print tool in libexec: nothing lies beside tallux-cli.
help=$("$cli" help) || fail "tallux-cli help misslyckades"
case $help in *"  print "*) ;; *) fail "tallux-cli help når inte tallux-cli-qt: $help" ;; esac
"$root/usr/bin/tallux" --version | grep -q "^TALLUX " || fail "tallux --version"

# Every command of the help text in the manual page and in the completion.
commands=$(printf '%s\n' "$help" | sed -n 's/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p' | sort -u)
[ -n "$commands" ] || fail "hjälptexten listar inga kommandon"
page=$(gzip -dc "$root/usr/share/man/man1/tallux-cli.1.gz" | sed 's/\\-/-/g')
completed=$(bash -c 'source "$1"; COMP_WORDS=(tallux-cli ""); COMP_CWORD=1; _tallux_cli; printf "%s\n" "${COMPREPLY[@]}"' _ \
  "$root/usr/share/bash-completion/completions/tallux-cli")
for c in $commands; do
  printf '%s\n' "$page" | grep -q "^\.B $c\( \|$\)" || fail "manualsidan saknar kommandot $c"
  printf '%s\n' "$completed" | grep -qx "$c" || fail "kompletteringen saknar kommandot $c"
done
flags=$(bash -c 'source "$1"; COMP_WORDS=(tallux-cli export csv --); COMP_CWORD=3; _tallux_cli; echo "${COMPREPLY[*]}"' _ \
  "$root/usr/share/bash-completion/completions/tallux-cli")
case " $flags " in *" --data "*" --out "*) ;; *) fail "kompletteringen av export: $flags" ;; esac
gzip -dc "$root/usr/share/man/man1/tallux.1.gz" | grep -q '^\.B /NET' || fail "tallux(1) saknar /NET"

if [ "$failures" -ne 0 ]; then
  echo "$failures fel"
  exit 1
fi
echo "paketet $(basename "$deb"): $(echo $commands | wc -w) kommandon, allt gick"
