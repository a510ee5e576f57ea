# The plug-in as the application manager drives it: the location a flags word
# names, a main-menu entry for the suite of the registry demo and the lookups
# of that entry and of the suite's JAR.
echo "== plug-in"
"$host" location-flags 0x0000
"$host" location-flags 0x0114
"$host" app-add 512 Game
"$host" apps
"$host" java-uid 512
# Two MIDlets: yes to the offer, then the first MIDlet ticked (the cursor
# starts on no row: down, then select) and launched.
VEXU_HOST_ANSWERS=1,down+select:1 "$host" launch-offer 512
demo_refused "$host" java-uid 777
"$host" java-exists 512
demo_refused "$host" java-exists 777
"$host" launch-args "-launch 00512 a  b "
