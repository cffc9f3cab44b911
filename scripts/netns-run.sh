#!/usr/bin/env bash
# Runs a command in a network namespace of its own with one veth pair
# (va 10.231.0.1/24, vb unaddressed, default route through va), so adapter,
# ARP and broadcast tests never touch a real network. Without the rights to
# make the namespace, the command runs as it is and VT_NETNS stays unset:
# those tests then skip. VT_NETNS_LOOPBACK_ONLY=1 leaves out the veth pair,
# for tests of a host without any usable adapter.
set -uo pipefail

if [ "${VT_NETNS_INNER:-}" = 1 ]; then
  unset VT_NETNS_INNER
  if [ "${VT_NETNS_LOOPBACK_ONLY:-}" = 1 ]; then
    if ip link set lo up; then
      export VT_NETNS=1
    else
      echo "netns-run: setting up the namespace failed; running without it" >&2
      unset VT_NETNS
    fi
    exec "$@"
  fi
  if ip link set lo up &&
     ip link add va type veth peer name vb &&
     ip addr add 10.231.0.1/24 dev va &&
     ip link set va up &&
     ip link set vb up &&
     ip route add default dev va; then
    export VT_NETNS=1
  else
    echo "netns-run: setting up the namespace failed; running without it" >&2
    unset VT_NETNS
  fi
  exec "$@"
fi

unset VT_NETNS
# The tests compare it with their own, to be sure they are inside.
VT_NETNS_OUTER="$(readlink /proc/self/ns/net 2>/dev/null || true)"
export VT_NETNS_OUTER
if unshare --net true 2>/dev/null; then
  VT_NETNS_INNER=1 exec unshare --net bash "$0" "$@"
fi
echo "netns-run: cannot create a network namespace (needs root); running without it" >&2
exec "$@"
