# Decks for the comparisons of whole runs between builds (.ci/windows.sh, tests/web): each
# function writes its input into the current directory. Sourced; needs $root, the source tree.
quick='[P 20\n[A 0.01\n[N 2\n10 1 0.5 1 0.5\n'
batch() { cp "$root/examples/batch.in" .; }
quick_in() { printf "$quick" >in; }
crlf_input() { printf "; CR LF lines\n[T 1\n$quick" | sed 's/$/\r/' >crlf.in; }
odd_input() {
  # A rejected set, a set that fails with solver messages, a Ctrl-Z, a long CR LF comment.
  { printf '10 0 0.5 1 0.5\n'"$quick"'1 1 0.5 0.5 0\n\032 10 1 0.5 1 0.5\n;'
    printf 'x%.0s' $(seq 300)
    printf ' 10 1 0.5 1 0.5\r\n[P zz\n10 1 0.5 1 0.5\n'; } >odd.in
}
extreme() {
  printf '%s\n' '[P 40' '[N 5' '[I 20' '1e20 1e8 0.5 1e19 100' \
    '10 1 0.9999999999999999 1e-300 0.5' '1e-300 1e-300 0.5 1e-301 0.5' \
    '1e20 1e-300 0.9999999999999999 1e-300 -100' >extreme.in
}
default_in() { printf "$quick" >Vantrel.in; }
