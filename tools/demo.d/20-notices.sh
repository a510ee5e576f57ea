# The notices of a few install result codes, as the user would see them.
echo "== notices"
for code in 907 910 956 1602 900; do
  "$host" notice "$code"
done
