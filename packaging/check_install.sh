#!/bin/sh
# check_install.sh CMAKE BUILD_DIR APP_ID: installs the build into a scratch prefix and checks the
# layout that users and desktops rely on.
set -eu
cmake=$1 build=$2 id=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A space in the prefix, as in a home folder's name, must survive into the desktop entry.
prefix="$scratch/my apps"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check_install: $*"; exit 1; }

"$prefix/bin/pellory" --version | grep -q '^pellory ' || fail "bin/pellory --version"
"$prefix/bin/pellory-dump" --version | grep -q '^pellory-dump ' || fail "bin/pellory-dump --version"
# The app starts its engine from the folder it really lives in.
app=$(readlink -f "$prefix/bin/pellory")
[ -x "$(dirname "$app")/pellory-engine" ] || fail "no pellory-engine beside $app"
[ ! -e "$prefix/bin/pellory-engine" ] || fail "pellory-engine is on the PATH"

share=$prefix/share
for f in "applications/$id.desktop" "metainfo/$id.metainfo.xml" "icons/hicolor/scalable/apps/$id.svg"; do
    [ -s "$share/$f" ] || fail "missing share/$f"
done
for size in 16 22 24 32 48 64 128 256 512; do
    png="$share/icons/hicolor/${size}x$size/apps/$id.png"
    [ -s "$png" ] || fail "missing $png"
    # PNG header: width and height, big-endian, at bytes 16 to 23.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4, $7 * 256 + $8}')
    [ "$dims" = "$size $size" ] || fail "$png is $dims, not $size x $size"
done
# A prefix's bin folder may not be on the session's PATH yet: the entry names the program in full.
entry="$share/applications/$id.desktop"
grep -qxF "Exec=\"$prefix/bin/pellory\" %f" "$entry" || fail "Exec line: $(grep '^Exec=' "$entry")"
grep -qxF "TryExec=$prefix/bin/pellory" "$entry" || fail "TryExec line: $(grep '^TryExec=' "$entry")"
# Under /usr (the Debian package, staged through DESTDIR) the plain name is found on every PATH.
DESTDIR="$scratch/stage" "$cmake" --install "$build" --prefix /usr >/dev/null
entry="$scratch/stage/usr/share/applications/$id.desktop"
grep -qx 'Exec=pellory %f' "$entry" || fail "Exec line under /usr: $(grep '^Exec=' "$entry")"
grep -qx 'TryExec=pellory' "$entry" || fail "TryExec line under /usr: $(grep '^TryExec=' "$entry")"
grep -q "^Icon=$id\$" "$share/applications/$id.desktop" || fail "Icon line"
echo "installed layout is complete"
