# Install-time check of a suite: a JAR alone, with its JAD, and with JADs that
# disagree with it or name a connection profile the phone lacks.
echo "== suite check"
demo_suite="$sandbox/demo-suite"
mkdir -p "$demo_suite/src/a"
# The smallest class file the checker takes: a/Game extends java/lang/Object.
printf '\xca\xfe\xba\xbe\x00\x00\x00\x30\x00\x05\x01\x00\x06a/Game\x07\x00\x01\x01\x00\x10java/lang/Object\x07\x00\x03\x00\x21\x00\x02\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00' \
  > "$demo_suite/src/a/Game.class"
cat > "$demo_suite/manifest.txt" <<'MF'
MIDlet-Name: Game
MIDlet-Vendor: Maker
MIDlet-Version: 1.0
MicroEdition-Profile: MIDP-2.0
MicroEdition-Configuration: CLDC-1.1
MIDlet-1: Game, /icon.png, a.Game
MF
(cd "$demo_suite/src" && "$VEXU_PLATFORM_ROOT/usr/SYSjava/fastjar" -cfm ../game.jar ../manifest.txt a/Game.class)
demo_size=$(stat -c %s "$demo_suite/game.jar")
demo_jad() {
  printf 'MIDlet-Name: %s\nMIDlet-Vendor: Maker\nMIDlet-Version: 1.0\nMIDlet-Jar-URL: http://example.invalid/game.jar\nMIDlet-Jar-Size: %s\n%s' \
    "$1" "$2" "$3" > "$demo_suite/game.jad"
}
echo "-- JAR alone"
"$host" check-suite "$demo_suite/game.jar"
echo "-- JAR with its JAD"
demo_jad Game "$demo_size" ""
"$host" check-suite "$demo_suite/game.jar" "$demo_suite/game.jad"
echo "-- JAD announcing one byte more (904)"
demo_jad Game "$((demo_size + 1))" ""
demo_refused "$host" check-suite "$demo_suite/game.jar" "$demo_suite/game.jad"
echo "-- JAD with another name (905)"
demo_jad Other "$demo_size" ""
demo_refused demo_lines "^check:" "$host" check-suite "$demo_suite/game.jar" "$demo_suite/game.jad"
echo "-- JAD naming a connection profile the phone lacks (906)"
printf '[General]\nprofiles=Internet, Java Session\n' > "$VEXU_PLATFORM_ROOT/etc/napi.ini"
demo_jad Game "$demo_size" "Qel-MIDlet-Web-Session: Office
"
demo_refused demo_lines "^check:|profile" "$host" check-suite "$demo_suite/game.jar" "$demo_suite/game.jad"
