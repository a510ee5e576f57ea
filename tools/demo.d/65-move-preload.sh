# Moves and the factory preload, which work on the phone's trees as its "kav"
# (user 2000, group 233): a sample suite installed on the phone memory is
# moved to the memory card and back through the plug-in, each move with its
# records on both devices and the main-menu entry after it, and removed; then
# the factory preload installs the one suite of a firmware JavaDB into the
# phone memory's SystemApps with its main-menu entry, once.
echo "== moves to the memory card and back, and the factory preload"
mp="$sandbox/move-preload"
mp_entry() {  # the suite ID of the Sample line of an index
  sed -n 's/^\([0-9]\{5\}\)||Sample||.*/\1/p' "$1"
}
read -r mp_jar mp_jad < <(tools/make-sample-suite.sh "$mp/src" 1.0)
"$host" install --silent "$mp_jar" "$mp_jad" > "$mp/install.txt"
grep '^install: result' "$mp/install.txt"
mp_id=$(mp_entry "$JAVA_HOME_FLASH/JAMInfo/index")
echo "installed on the phone memory as $mp_id"
"$host" move --card "$((10#$mp_id))"
"$host" apps
# The card's Java home carries the phone's IMEI.
mp_card_home=$(ls -d "$JAVA_HOME_CARD1"_*)
mp_card=$(mp_entry "$mp_card_home/JAMInfo/index")
"$host" move --phone "$((10#$mp_card))"
"$host" apps
mp_back=$(mp_entry "$JAVA_HOME_FLASH/JAMInfo/index")
"$host" remove "$((10#$mp_back))"

# The firmware's list: one line, its JAR and JAD, the default folder, no pairs.
javadb="$VEXU_PLATFORM_ROOT/usr/data_resource/preloadapps/javaapps"
read -r fw_jar fw_jad < <(tools/make-sample-suite.sh "$javadb" 1.0)
printf 'firmware||Sample||sample.svg||0||0||%s||%s||2a58c0d6-05c6-45aa-8938-63059d41a4e9||0||1\n' \
  "$fw_jar" "$fw_jad" > "$javadb/JavaDB"
"$host" preload
"$host" apps
mp_preloaded=$(mp_entry "$JAVA_HOME_FLASH/JAMInfo/index")
"$host" remove "$((10#$mp_preloaded))"
