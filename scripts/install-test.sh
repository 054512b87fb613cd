#!/usr/bin/env bash
# The installed programs from a read-only prefix: installs the build into a temporary
# prefix, makes it read-only (chmod -R a-w) and runs the installed programs from there
# with no KCAM_HOME, as a user of the machine would. Every file they write must land in
# the user's folders, and the prefix must be byte-identical before and after.
# Usage: scripts/install-test.sh BUILD_DIR [WINDOW_TEST]
# WINDOW_TEST is the build tree's kcamHostInstalledFoldersTests, run over the installed
# CAM folder: it opens the plate, saves a tool set and a G program and edits a code system.
set -euo pipefail
build="$(cd "$1" && pwd)"
window_test="${2:+$(realpath "$2")}"
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/kcam-install-XXXXXX")"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() { echo "install-test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/kcam bin/kcam-host bin/Feedlink_lite share/kelvor-cam/CAM/TOOLS/tools.db \
         share/kelvor-cam/CAM/CodeSystems/LINUXCNC.gcs share/applications/kelvor-cam.desktop \
         share/icons/hicolor/scalable/apps/kelvor-cam.svg share/mime/packages/kelvor-cam.xml \
         share/doc/kelvor-cam/DejaVuSans-LICENSE.txt; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/kelvor-cam.desktop"
fi
chmod -R a-w "$prefix"

# Every entry of the prefix with its type and mode, and every file's checksum.
snapshot() {
  (cd "$prefix" && find . -printf '%y %m %p\n' | LC_ALL=C sort &&
     find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
before="$(snapshot)"

# A fresh user: no CAM variables, a home of its own, an offscreen display.
unset KCAM_HOME KCAM_DATA_DIR KCAM_CONFIG_DIR XDG_DATA_HOME XDG_CONFIG_HOME
export HOME="$work/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
cd "$work"
cp "$src/examples/plate.kcd" plate.kcd

"$prefix/bin/kcam" gcode plate.kcd -o plate.nc
[ -s plate.nc ] || fail "kcam gcode wrote no program"
"$prefix/bin/kcam-host" --screenshot plate.png plate.kcd
[ -s plate.png ] || fail "kcam-host --screenshot wrote no picture"

# A user's edited LINUXCNC code system is used in front of the shipped one; deleting the
# user's copy brings the shipped one back.
user_systems="$HOME/.local/share/kelvor-cam/CAM/CodeSystems"
"$prefix/bin/kcam" gcode plate.kcd --control LINUXCNC -o shipped.ngc
grep -qE '(^| )M30$' shipped.ngc || fail "the shipped LINUXCNC program does not end with M30"
mkdir -p "$user_systems"
sed 's/^M30\t/M02\t/' "$prefix/share/kelvor-cam/CAM/CodeSystems/LINUXCNC.gcs" \
  > "$user_systems/LINUXCNC.gcs"
"$prefix/bin/kcam" gcode plate.kcd --control LINUXCNC -o user.ngc
grep -qE '(^| )M02$' user.ngc || fail "the user's LINUXCNC code system was not used"
grep -qE '(^| )M30$' user.ngc && fail "the shipped LINUXCNC code system was used"
rm "$user_systems/LINUXCNC.gcs"
"$prefix/bin/kcam" gcode plate.kcd --control LINUXCNC -o again.ngc
cmp -s shipped.ngc again.ngc || fail "deleting the user's copy did not bring the shipped one back"

if [ -n "$window_test" ]; then
  KCAM_HOME="$prefix/share/kelvor-cam/CAM" "$window_test" --gtest_brief=1 ||
    fail "the window test over the installed CAM folder failed"
fi

after="$(snapshot)"
[ "$before" = "$after" ] || {
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the installed prefix changed"
}
echo "install-test: ok"
