# The main job: a sample suite built by tools/make-sample-suite.sh (a JAD with
# a push entry) installed through the plug-in with the push daemon running,
# offered for launch, listed, updated with its data kept and removed.
echo "== install, update and removal of a sample suite"
sample="$sandbox/samples"
read -r v1_jar v1_jad < <(tools/make-sample-suite.sh "$sample/v1" 1.0)
read -r v2_jar v2_jad < <(tools/make-sample-suite.sh "$sample/v2" 2.0)
# Through the plug-in, as the application manager installs, without a
# location: the user is asked in turn. Yes to the unsigned suite; the
# location (the rows are MegaSIM, Phone, Removable memory card, the cursor
# on none: down twice to the phone memory, tick it, Continue); the
# folder and the push charges with the left soft key; then yes to the launch
# offer that follows.
echo "-- install through the plug-in, then the launch offer"
"$host" install --answers "1,down+down+select:1,1,1,1" "$v1_jar" "$v1_jad"
sample_id=$(demo_suite_id Sample)
sample_dir=$(demo_suite_dir Sample)
"$host" suites
"$host" apps
# The update (the location given: nothing asked) keeps the suite's ID, its
# data and its main-menu entry.
echo "-- update to 2.0, with the suite's data kept"
printf 'high score: 4200\n' > "$sample_dir/rms/scores.db"
echo "before: $(ls "$sample_dir/rms") in $sample_dir/rms"
"$host" install --silent "$v2_jar" "$v2_jad"
[ "$(demo_suite_id Sample)" = "$sample_id" ]
echo "after: suite $sample_id, version $(awk -F'[|][|]' '$2 == "Sample" { print $4 }' "$JAVA_HOME_FLASH/JAMInfo/index"), rms holds: $(cat "$sample_dir/rms/scores.db")"
"$host" apps
echo "-- removal"
"$host" remove "$sample_id"
"$host" suites
"$host" apps
