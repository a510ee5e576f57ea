# The settings that other programs read and change on the suite of the
# registry demo, the post results of its queued reports, and the move and
# send answers.
echo "== suite settings"
printf '[General]\nprofiles=Home, Office, Java Session\n' > "$VEXU_PLATFORM_ROOT/etc/napi.ini"
"$host" suite-ids
"$host" settings 512 auto-launch
"$host" settings 512 profile
"$host" settings 512 set-profile Office
"$host" settings 512 set-protect 1
"$host" settings 512 protect
"$host" settings 512 properties
demo_refused "$host" settings 512 jad-url
"$host" settings 512 transfer
echo "-- registry.txt after the rewrites (last lines)"
tail -n 3 "$reg_home/registry.txt"
echo "== over-the-air post results"
"$host" ota-attempt Racer Acme
"$host" ota-posted install failed Racer Acme
"$host" ota-posted install posted Racer Acme
demo_refused "$host" ota-posted install posted Racer Acme  # no longer queued
"$host" ota-queue
"$host" check-update ask
