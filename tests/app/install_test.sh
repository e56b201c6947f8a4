#!/usr/bin/env bash
# Installs the built program into a scratch DESTDIR and packs it with cpack -G DEB: every file
# the desktop entry and the metainfo name is in place in both, both files validate, and the
# installed program starts and seeds a new program folder with the manuals it finds beside it.
# Usage: install_test.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every file of an installed tree rooted at $1, as the desktop entry and metainfo lead to them.
check_tree() {
    local root=$1
    local desktop=$root/usr/share/applications/org.orlenta.Tavrin.desktop
    local metainfo=$root/usr/share/metainfo/org.orlenta.Tavrin.metainfo.xml
    [ -f "$desktop" ] || fail "no desktop entry in $root"
    [ -f "$metainfo" ] || fail "no metainfo in $root"
    desktop-file-validate "$desktop" || fail "desktop entry does not validate"
    appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo does not validate"
    grep -q '^Categories=Office;' "$desktop" || fail "desktop entry not in Office"
    local exec icon
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -x "$root/usr/bin/$exec" ] || fail "Exec=$exec is not installed in usr/bin"
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon missing"
    grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
        fail "metainfo does not launch the desktop entry"
    grep -q "<binary>$exec</binary>" "$metainfo" || fail "metainfo does not name $exec"
    for manual in Tavrin4-2UM.PDF Tavrin4-2QS.PDF; do
        [ -s "$root/usr/share/orlenta-tavrin/$manual" ] || fail "$manual not installed"
    done
}

[ -x "$build/src/app/tavrin" ] || fail "build the tavrin and manuals targets first"
DESTDIR="$scratch/dest" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$scratch/dest"
# Nothing but the program's own files.
unexpected=$(cd "$scratch/dest/usr" && find . -type f | grep -v -E \
    '^\./(bin/tavrin|share/(applications|metainfo|orlenta-tavrin|icons/hicolor/scalable/apps)/)' ||
    true)
[ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"

# The installed program finds its manuals beside it and copies them into a new program folder.
home="$scratch/home"
set +e
QT_QPA_PLATFORM=offscreen timeout 10 "$scratch/dest/usr/bin/tavrin" --home "$home" \
    >/dev/null 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || fail "the installed program ended with $status instead of running"
cmp -s "$home/Tavrin4-2UM.PDF" "$scratch/dest/usr/share/orlenta-tavrin/Tavrin4-2UM.PDF" ||
    fail "the installed program did not seed its program folder with the manual"

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null)
deb=$(ls "$scratch"/pkg/orlenta-tavrin_*.deb)
dpkg-deb --field "$deb" Depends | grep -q libqt6svg6 || fail "package does not depend on Qt SVG"
dpkg -x "$deb" "$scratch/root"
check_tree "$scratch/root"
listed=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort)
installed=$(cd "$scratch/dest" && find . -type f | sed 's|^\.||' | sort)
[ "$listed" = "$installed" ] || fail "package lists other files than the installation"
echo "PASS"
