# The plug-in as the application manager drives it: the location a flags word
# names, a main-menu entry for the suite of the registry demo and the lookups
# of that entry and of the suite's JAR.
echo "== plug-in"
"$host" location-flags 0x0000
"$host" location-flags 0x0114
"$host" app-add 512 Game
"$host" apps
"$host" java-uid 512
"$host" launch-offer 512 || true  # two MIDlets: the choice is left without a tick
"$host" java-uid 777 || true
"$host" java-exists 512
"$host" java-exists 777 || true
"$host" launch-args "-launch 00512 a  b "
