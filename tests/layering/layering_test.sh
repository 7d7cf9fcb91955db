#!/bin/bash
# Fails when the platform reaches up: a platform library with an undefined symbol that an upper layer's object
# defines, or a platform source that includes an upper layer's header.
# Usage: layering_test.sh SOURCE_DIR PLATFORM_ARCHIVES,... UPPER_OBJECTS_AND_ARCHIVES,...
set -u
source_dir=$1
IFS=',' read -r -a platform <<< "$2"
IFS=',' read -r -a upper <<< "$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

[ ${#platform[@]} -ge 3 ] && [ ${#upper[@]} -ge 3 ] || { echo "too few libraries given"; exit 1; }
nm --defined-only -g "${upper[@]}" 2>/dev/null | awk 'NF >= 3 && $2 ~ /^[TDBRVW]$/ {print $3}' | sort -u > "$work/upper"
nm --undefined-only -g "${platform[@]}" 2>/dev/null | awk '$1 == "U" || $1 == "w" {print $2}' | sort -u > "$work/wanted"
# The upper layers must define something, or the check proves nothing.
[ -s "$work/upper" ] || { echo "no symbol defined by the upper layers"; exit 1; }
comm -12 "$work/upper" "$work/wanted" > "$work/reached"
if [ -s "$work/reached" ]; then
  echo "the platform uses symbols of the layers above it:"
  c++filt < "$work/reached"
  failed=1
fi
if grep -rnE '#include "(ui|program|text)/' "$source_dir/platform"; then
  echo "platform sources include headers of the layers above it"
  failed=1
fi
[ $failed -eq 0 ] && echo "the platform knows nothing of ui/, text/ and program/"
exit $failed
