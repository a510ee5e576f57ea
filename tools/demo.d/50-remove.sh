# Removing suites through the plug-in: a suite of its own that names a delete
# URL, refused while it runs and removed (asked and told) once it does not;
# then the registry demo's suite.
echo "== suite removal"
rm_home="$JAVA_HOME_FLASH/DownloadApps/MIDlet00513"
mkdir -p "$rm_home/Files" "$rm_home/rms"
printf '00513||Racer||Acme||2.0||%s||DownloadApps/MIDlet00513/Files/Racer\n' "$rm_home" >> "$JAVA_HOME_FLASH/JAMInfo/index"
printf 'MIDlet-Name: Racer\nMIDlet-Vendor: Acme\nMIDlet-Version: 2.0\nMIDlet-Jar-URL: http://example.com/racer.jar\nMIDlet-Jar-Size: 100\nMIDlet-1: Racer, , com.acme.Racer\nMIDlet-Delete-Notify: http://example.com/deleted\n' > "$rm_home/Files/Racer.jad"
cat > "$rm_home/registry.txt" <<REG
Jar-Path: $rm_home/Files/Racer.jar
Jad-Path: $rm_home/Files/Racer.jad
Perm-Path: $rm_home/permfile.txt
Delete-Notify: http://example.com/deleted
Num-MIDlets: 1
MIDlet-1: Racer, , com.acme.Racer
REG
"$host" app-add 513 Racer
echo 513 > "$VEXU_PLATFORM_ROOT/tmp/.javarunningid"
demo_refused "$host" remove 513  # while it runs
rm -f "$VEXU_PLATFORM_ROOT/tmp/.javarunningid"
"$host" remove 513 ask
"$host" remove 512
