#!/usr/bin/env bash
# Builds the Debian package tolmar-pacs_VERSION_amd64.deb from a built tree.
#
#   package.sh [--build-dir DIR] [--output DIR] [--no-build]
#
# The package holds the program folder /opt/tolmar/ (every program, plug-in library,
# catalogue table, language file and CONFIG.INI, stripped), `tolmar` on the PATH
# (/usr/bin/tolmar -> ../../opt/tolmar/tolmar), the D-Bus activation files of the
# automation services, the desktop entries and icons of Stowmark, Pictorium and
# Reporter (Pictorium opens application/dicom), the manual page and the database
# set-up scripts (/opt/tolmar/scripts/). Its Depends come from dpkg-shlibdeps plus the
# packages the programs load at run time (the Qt ODBC driver, the ODBC drivers, the
# session bus, the fonts).
#
# --build-dir  the CMake build folder (default: build/ beside scripts/); its bin/ is the
#              program folder taken
# --output     where the .deb is written (default: the build folder)
# --no-build   take the build folder as it is (default: build it first)
# Prints the path of the package on its last line.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
output=
do_build=yes

usage() {
  sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --output) [ $# -ge 2 ] || usage; output=$2; shift 2 ;;
    --no-build) do_build=no; shift ;;
    -h|--help) usage ;;
    *) echo "package.sh: unknown argument $1" >&2; usage ;;
  esac
done

fail() { echo "package.sh: $*" >&2; exit 1; }

build=$(cd "$build" 2>/dev/null && pwd) || fail "no build folder $build"
output=${output:-$build}
mkdir -p "$output"
output=$(cd "$output" && pwd)

if [ "$do_build" = yes ]; then
  cmake --build "$build"
fi
bin=$build/bin
[ -x "$bin/tolmar" ] || fail "$bin/tolmar not found: build the suite first"

# What the program folder must hold at least; anything else the build puts there (new
# programs, plug-in libraries, language files) comes along by kind below.
required_programs=(Stowmark Pictorium Reporter tolmar tolmar-full Relayhouse Capturon Pellicor)
required_libraries=(libPixcodec.so libPixcodecDcmtk.so libPixdecode.so libTmRegTab.so libTmGate.so libTmBCode.so libTmTrigger.so)
required_tables=(CONFIG.INI IMGINFO.db)
for f in "${required_programs[@]}" "${required_libraries[@]}" "${required_tables[@]}"; do
  [ -e "$bin/$f" ] || fail "$bin/$f is missing"
done

version=$("$bin/tolmar" --version | sed -n '1s/^tolmar (Tolmar PACS) //p')
[ -n "$version" ] || fail "cannot read the version from tolmar --version"
arch=$(dpkg --print-architecture)
name=tolmar-pacs
deb=$output/${name}_${version}_${arch}.deb

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmar-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage
prefix=opt/tolmar
folder=$stage/$prefix
mkdir -p "$folder" "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/share/applications" \
  "$stage/usr/share/dbus-1/services" "$stage/usr/share/icons/hicolor/scalable/apps" \
  "$stage/usr/share/man/man1" "$stage/usr/share/doc/$name" "$folder/scripts"

is_elf() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }

# Programs: every ELF executable of the program folder except the test programs and their
# peers (named in snake case, dicom_tests, suite_dbus_peer; no program of the suite has an
# underscore) and the build's own table writer. Libraries: every plug-in library. Both
# stripped.
for path in "$bin"/*; do
  file=$(basename "$path")
  [ -f "$path" ] || continue
  case $file in
    *_*|tolmar-imginfo) continue ;;
  esac
  if [[ $file == lib*.so ]] && is_elf "$path"; then
    strip --strip-unneeded -o "$folder/$file" "$path"
    chmod 0644 "$folder/$file"
  elif [ -x "$path" ] && is_elf "$path"; then
    strip -o "$folder/$file" "$path"
    chmod 0755 "$folder/$file"
  fi
done
# Catalogue tables, CONFIG.INI, language files and the palette. "SOPCLASS.db" is written
# below by the packaged tool itself; "REPTEMPL.DB" is each workstation's cache of the
# database's formats, not shipped.
for path in "$bin"/CONFIG.INI "$bin"/IMGINFO.db "$bin"/*.qm "$bin"/Tolmar.pal; do
  [ -f "$path" ] || continue
  install -m 0644 "$path" "$folder/"
done
# The "SOPCLASS" table the demo study's categories come from, written by the packaged
# tool into its own program folder, as make-demo does in a build folder.
"$folder/tolmar" make-demo "$work/demo" --slices 2 >/dev/null
[ -f "$folder/SOPCLASS.db" ] || fail "make-demo wrote no SOPCLASS.db"
chmod 0644 "$folder/SOPCLASS.db"
rm -rf "$work/demo"

# Database set-up scripts for the workstations.
install -m 0755 "$root/scripts/setup-odbc.sh" "$root/scripts/setup-database.sh" "$folder/scripts/"

ln -s ../../$prefix/tolmar "$stage/usr/bin/tolmar"

# D-Bus activation: the build's .service files, started from the program folder.
for service in "$build"/dbus/services/*.service; do
  [ -f "$service" ] || continue
  sed -e "s|^Exec=$bin/|Exec=/$prefix/|" "$service" >"$stage/usr/share/dbus-1/services/$(basename "$service")"
  grep -q "^Exec=/$prefix/" "$stage/usr/share/dbus-1/services/$(basename "$service")" ||
    fail "$service does not start a program of $bin"
done

install -m 0644 "$root"/packaging/*.desktop "$stage/usr/share/applications/"
install -m 0644 "$root"/packaging/icons/*.svg "$stage/usr/share/icons/hicolor/scalable/apps/"
gzip -9n -c "$root/tools/tolmar.1" >"$stage/usr/share/man/man1/tolmar.1.gz"
install -m 0644 "$root/packaging/copyright" "$stage/usr/share/doc/$name/copyright"
gzip -9n -c "$root/README.md" >"$stage/usr/share/doc/$name/README.md.gz"

# Shared libraries the programs link: from dpkg-shlibdeps (which wants a debian/control).
mkdir -p "$work/shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" >"$work/shlibs/debian/control"
elves=()
for path in "$folder"/*; do
  if [ -f "$path" ] && is_elf "$path"; then elves+=("$path"); fi
done
shlibs=$(cd "$work/shlibs" && dpkg-shlibdeps -O -l"$folder" "${elves[@]}" 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; fail "dpkg-shlibdeps failed"; }
[ -n "$shlibs" ] || fail "dpkg-shlibdeps found no dependencies"
# Loaded at run time, so no linker records them: the Qt ODBC driver and the ODBC drivers
# of the two engines (SQLite embedded, PostgreSQL shared), the ODBC set-up tools, the
# session bus for the automation objects, the fonts of the Chinese interface, the MIME
# type of DICOM files.
runtime="libqt6sql6-odbc, unixodbc, libsqliteodbc, odbc-postgresql, zlib1g, dbus,"
runtime="$runtime default-dbus-session-bus | dbus-session-bus, fonts-noto-cjk, fonts-liberation,"
runtime="$runtime shared-mime-info"
# Dictation records and plays through QtMultimedia's GStreamer back end.

size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<EOF
Package: $name
Version: $version
Architecture: $arch
Maintainer: Tolmar PACS developers <tolmar@localhost>
Installed-Size: $size
Depends: $shlibs, $runtime
Recommends: gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio
Section: science
Priority: optional
Description: picture archiving and communication suite
 Tolmar PACS is a small picture archiving and communication suite for an imaging
 department: the archive manager Stowmark, the DICOM image viewer Pictorium and the
 report writer Reporter share one program folder (/opt/tolmar), one configuration
 and one database reached through the ODBC data sources "TolmarPacs" and "Pacs"
 (SQLite on each workstation, or a PostgreSQL server shared by several).
 The command-line tool tolmar scripts the archive.
EOF

dpkg-deb --root-owner-group -Zgzip --build "$stage" "$deb" >/dev/null
echo "$deb"
