# A suite's registry record and the queries over it, on a suite written here
# as the install engine leaves it; then a preferred profile stored and read back.
echo "== registry"
reg_home="$JAVA_HOME_FLASH/DownloadApps/MIDlet00512"
mkdir -p "$reg_home/Files" "$JAVA_HOME_FLASH/JAMInfo"
printf '00512||Game||Acme||1.0||%s||DownloadApps/MIDlet00512/Files/Game\n' "$reg_home" > "$JAVA_HOME_FLASH/JAMInfo/index"
printf 'MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\nQel-Program-Space-Requirement: 30000\n' > "$reg_home/Files/Game.jad"
printf 'Manifest-Version: 1.0\nMIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n' > "$sandbox/manifest.txt"
(cd "$sandbox" && fastjar -cfm "$reg_home/Files/Game.jar" manifest.txt manifest.txt)
cat > "$reg_home/registry.txt" <<REG
Jar-Path: $reg_home/Files/Game.jar
Jad-Path: $reg_home/Files/Game.jad
Perm-Path: $reg_home/permfile.txt
Suite-Icon: 
Is-Trusted: 0
Jar-URL: http://example.com/game.jar
Description: A game
Domain: Untrusted
Signer-Name: 
Qel-JavaVM-Heapsize: 2
Delete-Notify: 
Language-Type: en
MIDlet-Data-Size: 4096
Num-MIDlets: 2
MIDlet-1: Game, , com.acme.Game
MIDlet-2: Editor, , com.acme.Editor
Qel-MIDlet-Web-Session: Home
Connection-Profile: Home
AutoLaunchMode: 1
REG
"$host" registry 512
"$host" registry-query 512 midlets
"$host" registry-query 512 security
"$host" registry-query 512 info
"$host" registry-query 512 properties
"$host" registry-query 512 set-prefer-profile Work
"$host" registry-query 512 prefer-profile
echo "-- registry.txt after the rewrite (last lines)"
tail -n 3 "$reg_home/registry.txt"
demo_refused "$host" registry-query 600 profile  # no such suite
"$host" jad-space "$reg_home/Files/Game.jad"
