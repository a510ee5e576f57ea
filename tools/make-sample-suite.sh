#!/usr/bin/env bash
# Builds the demo's sample suite: OUTDIR/sample.jar with a manifest and an
# icon, and OUTDIR/sample.jad naming the JAR's size and one push entry.
# Usage: tools/make-sample-suite.sh OUTDIR [VERSION]
set -euo pipefail
out=$1
version=${2:-1.0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/META-INF" "$work/icons"
printf '\x89PNG\r\n\x1a\n' > "$work/icons/sample.png"
cat > "$work/META-INF/MANIFEST.MF" <<MF
MIDlet-Name: Sample
MIDlet-Version: $version
MIDlet-Vendor: Acme
MIDlet-1: Sample, /icons/sample.png, com.acme.Sample
MIDlet-Icon: /icons/sample.png
MicroEdition-Profile: MIDP-2.0
MicroEdition-Configuration: CLDC-1.1
MF
rm -f "$out/sample.jar"
(cd "$work" && fastjar -cfm "$out/sample.jar" META-INF/MANIFEST.MF icons)
size=$(stat -c %s "$out/sample.jar")
cat > "$out/sample.jad" <<JAD
MIDlet-Name: Sample
MIDlet-Version: $version
MIDlet-Vendor: Acme
MIDlet-Jar-URL: http://example.com/sample.jar
MIDlet-Jar-Size: $size
MIDlet-1: Sample, /icons/sample.png, com.acme.Sample
MIDlet-Install-Notify: http://example.com/installed
MIDlet-Push-1: datagram://:5000, com.acme.Sample, *
JAD
echo "$out/sample.jar $out/sample.jad"
