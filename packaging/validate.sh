#!/bin/sh
# validate.sh DESKTOP_ENTRY METAINFO VERSION
# Runs the freedesktop validators on the desktop entry and the AppStream file, each when
# it is installed (exit 77, skipped, when neither is), and checks that the newest release
# in the AppStream file is the version being built.
set -u
desktop=$1 metainfo=$2 version=$3
status=0 ran=0

if command -v desktop-file-validate >/dev/null 2>&1; then
    ran=1
    # Warnings fail too; hints are advice.
    out=$(desktop-file-validate "$desktop" 2>&1) || status=1
    if printf '%s\n' "$out" | grep -v ': hint: ' | grep -q .; then status=1; fi
    [ -n "$out" ] && printf '%s\n' "$out"
else
    echo "desktop-file-validate is not installed: desktop entry not validated"
fi

if command -v appstreamcli >/dev/null 2>&1; then
    ran=1
    appstreamcli validate --no-net "$metainfo" || status=1
else
    echo "appstreamcli is not installed: metainfo not validated"
fi
# The other common validator is stricter on captions and icons.
if command -v appstream-util >/dev/null 2>&1; then
    ran=1
    appstream-util validate --nonet "$metainfo" || status=1
fi

newest=$(sed -n 's/.*<release[^>]*version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
if [ "$newest" != "$version" ]; then
    echo "the newest release in $metainfo is '$newest'; the build is $version: add a <release> for it"
    status=1
fi

[ "$status" -eq 0 ] && [ "$ran" -eq 0 ] && exit 77
exit "$status"
