# A sample JAD (with a UTF-8 name) parsed into its record; then the suites of the
# sandbox's indexes, after writing one index line as an install would.
echo "== descriptor and suite index"
demo_jad="$sandbox_root/kavlocal/download/mystuff/sample.jad"
mkdir -p "$(dirname "$demo_jad")"
printf 'MIDlet-Name: \xe6\xb8\xb8\xe6\x88\x8f Game\r\nMIDlet-Vendor: Acme\r\nMIDlet-Version: 1.0.2\r\nMIDlet-Jar-URL: http://example.com:8080/game.jar\r\nMIDlet-Jar-Size: 12345\r\nMIDlet-1: Game, /icon.png, com.example.Game\r\nMIDlet-Push-1: sms://:5000, com.example.Game, *\r\nMIDlet-Permissions: javax.microedition.io.Connector.sms , javax.wireless.messaging.sms.receive\r\nQel-JavaVM-Heapsize: 2M\r\nX-Extra: kept in the map\r\n' > "$demo_jad"
"$host" parse-descriptor "$demo_jad"
demo_home="$JAVA_HOME_FLASH"
mkdir -p "$demo_home/JAMInfo"
printf '00512||\xe6\xb8\xb8\xe6\x88\x8f Game||Acme||1.0.2||%s/DownloadApps/MIDlet00512||DownloadApps/MIDlet00512/Files/Game\n' "$demo_home" > "$demo_home/JAMInfo/index"
printf '00512' > "$demo_home/JAMInfo/maxsuiteid"
"$host" suites
