#!/bin/sh
# in-tmpdir-only.sh FOLDER COMMAND...
# Runs COMMAND in a mount namespace of its own where /tmp is read-only and TMPDIR is FOLDER (an
# empty file system mounted there for the run): a command that writes into the shared /tmp
# instead of the temporary folder it was given fails. Ends with 77 (skipped) where the system
# allows no mount namespace.
own=$1
shift
command -v unshare >/dev/null 2>&1 || { echo "no unshare here"; exit 77; }
mkdir -p "$own" || exit 1
inside='mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && mount -t tmpfs tmpdir "$1" || exit 77
own=$1
shift
TMPDIR=$own exec "$@"'
for flags in -m -Urm; do
    if unshare $flags true 2>/dev/null; then
        unshare $flags sh -c "$inside" sh "$own" "$@"
        status=$?
        [ $status -eq 77 ] && echo "no read-only /tmp in a mount namespace here"
        exit $status
    fi
done
echo "no mount namespace here"
exit 77
