# The queue of pending over-the-air status reports: a suite's install report
# queued twice stays one report (the later status wins); a JAD without a notify URL queues nothing.
echo "== over-the-air status reports"
ota_dir="$sandbox_root/kavlocal/download/mystuff"
mkdir -p "$ota_dir"
printf 'MIDlet-Name: Racer\r\nMIDlet-Vendor: Acme\r\nMIDlet-Version: 2.0\r\nMIDlet-Jar-URL: http://example.com/racer.jar\r\nMIDlet-Jar-Size: 2048\r\nMIDlet-Install-Notify: http://example.com/notify?id=7\r\n' > "$ota_dir/racer.jad"
printf 'MIDlet-Name: Quiet\r\nMIDlet-Vendor: Acme\r\nMIDlet-Version: 1.0\r\nMIDlet-Jar-URL: http://example.com/quiet.jar\r\nMIDlet-Jar-Size: 1024\r\n' > "$ota_dir/quiet.jad"
"$host" ota-add "$ota_dir/racer.jad" '' 900
"$host" ota-add "$ota_dir/racer.jad" '' 904
demo_refused "$host" ota-add "$ota_dir/quiet.jad" ''
"$host" ota-queue
