#!/usr/bin/env bash
# The app's time to its first report and its peak memory on the generated million-entry tree,
# next to hollowmere-scan in the same run and to the desktop disk-usage analysers Debian ships
# (Filelight, QDirStat, Baobab), all under one Xvfb server. Writes its section of
# bench/RESULTS.md (the rest of the file stays).
#
#   bench/app.sh [--no-peers] [--reps N]
#
# hollowmere: from launch with the tree as argument to the trace line "report shown" (written
# after the report's first paint), and the peak resident memory (VmHWM) then. Peers have no
# such line: from launch until their CPU time has not grown for 2 seconds (less than 20 ms of
# CPU in any 2-second window: an idle window still ticks), and their resident memory then.
# Every run must prove it scanned the tree, or the script stops with the reason: hollowmere's
# trace line "scan finished" must count the items hollowmere-scan counts, and a peer's resident
# memory must have grown, over that of its window on an empty folder, by at least half the
# tree's storage (an idle window settles too, and would pass for a fast scan). The tree's path
# is resolved first: a program handed a symbolic link may show the link, not the tree.
# Missing peers are installed from Debian's packages (apt-get) unless --no-peers. The tree is the one bench/peers.sh
# generates (HOLLOWMERE_BENCH_DIR, default /var/tmp/hollowmere-bench); HOLLOWMERE_BENCH_BUILD is
# the build folder with hollowmere and hollowmere-scan (default build-peers).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
bench_dir=${HOLLOWMERE_BENCH_DIR:-/var/tmp/hollowmere-bench}
build_dir=${HOLLOWMERE_BENCH_BUILD:-$repo/build-peers}
tree=$bench_dir/tree-1m
peers=1
reps=3
while [ $# -gt 0 ]; do
  case $1 in
    --no-peers) peers=0 ;;
    --reps) reps=${2:?}; shift ;;
    -h|--help) sed -n '2,22p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "app.sh: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done

[ -d "$tree" ] || { echo "app.sh: no tree at $tree: run bench/peers.sh first" >&2; exit 1; }
tree=$(realpath -e "$tree")
# A build folder that exists keeps its configuration; a new one is a Release without tests.
[ -f "$build_dir/CMakeCache.txt" ] ||
  cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLLOWMERE_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target hollowmere hollowmere-scan >/dev/null
if [ "$peers" = 1 ]; then
  missing=()
  for p in filelight qdirstat baobab; do command -v "$p" >/dev/null || missing+=("$p"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "app.sh: installing ${missing[*]}" >&2
    sudo_cmd=(); [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
    apt_get=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
    "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
      { "${apt_get[@]}" update -qq && "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
  fi
fi

read -r storage items < <("$build_dir/src/cli/hollowmere-scan" --json "$tree" |
  python3 -c 'import json,sys; d = json.load(sys.stdin); print(d["storage_bytes"], d["items"])')

# The desktop programs want a session bus; a private one keeps them off the user's.
bus=(); command -v dbus-run-session >/dev/null && bus=(dbus-run-session --)
"${bus[@]}" python3 - "$build_dir" "$tree" "$reps" "$peers" "$storage" "$here" "$items" <<'PY'
import os, re, subprocess, sys, time, json, statistics, tempfile

build, tree, reps, peers, storage, here = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "1", int(sys.argv[5]), sys.argv[6]
items = int(sys.argv[7])
mib = 1024 * 1024
tick = os.sysconf("SC_CLK_TCK")

def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
    return 0

def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick

def scan():
    start = time.monotonic()
    out = subprocess.run(["/usr/bin/time", "-f", "%M", f"{build}/src/cli/hollowmere-scan", "--json", tree],
                         capture_output=True, text=True, check=True)
    seconds = time.monotonic() - start
    return seconds, int(out.stderr.strip().splitlines()[-1]) * 1024

def app(env):
    # A settings folder of its own with the terms accepted, so the scan starts at once.
    config = tempfile.mkdtemp(prefix="hollowmere-app-bench.")
    os.makedirs(os.path.join(config, "Hollowmere"), exist_ok=True)
    with open(os.path.join(config, "Hollowmere", "Hollowmere.conf"), "w") as f:
        f.write("[General]\ntermsAcceptedVersion=2026-12-02\n")
    env = dict(env, QT_LOGGING_RULES="hollowmere.trace=true", XDG_CONFIG_HOME=config)
    start = time.monotonic()
    p = subprocess.Popen([f"{build}/src/app/hollowmere", tree], env=env, stderr=subprocess.PIPE, text=True)
    try:
        counted = None
        for line in p.stderr:
            if (found := re.search(r"scan finished: (\d+) items", line)):
                counted = int(found.group(1))
            if "report shown:" in line:
                seconds = time.monotonic() - start
                # Its root is one more item than hollowmere-scan's count of what is below it, or the same.
                if counted is None or counted not in (items, items + 1):
                    raise SystemExit(f"app.sh: hollowmere showed a report of {counted} items; "
                                     f"hollowmere-scan counted {items} in {tree}")
                return seconds, status(p.pid, "VmHWM")
        raise SystemExit("hollowmere ended without a report")
    finally:
        p.kill(); p.wait()

def settle(command, folder, env):
    # Settled: less than `idle` seconds of CPU in the 2 seconds after a sample; the time is
    # that sample's. Gives up after two minutes.
    idle, window = 0.02, 2.0
    config = tempfile.mkdtemp(prefix="hollowmere-peer-bench.")
    env = dict(env, HOME=config, XDG_CONFIG_HOME=os.path.join(config, ".config"),
               XDG_CACHE_HOME=os.path.join(config, ".cache"), XDG_DATA_HOME=os.path.join(config, ".local/share"))
    start = time.monotonic()
    p = subprocess.Popen(command + [folder], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        samples = []
        while time.monotonic() - start < 120:
            time.sleep(0.1)
            if p.poll() is not None:
                raise SystemExit(f"{command[0]} ended with status {p.returncode}")
            now = time.monotonic()
            samples.append((now, cpu(p.pid), status(p.pid, "VmRSS")))
            while len(samples) > 1 and now - samples[1][0] >= window:
                samples.pop(0)
            if now - samples[0][0] >= window and samples[-1][1] - samples[0][1] < idle:
                return samples[0][0] - start, samples[-1][2]
        raise SystemExit(f"{command[0]} was still busy after two minutes")
    finally:
        p.kill(); p.wait()

def idle_memory(command, env):
    # The peer's window on an empty folder: what it holds without a tree.
    with tempfile.TemporaryDirectory(prefix="hollowmere-peer-empty.") as empty:
        return settle(command, empty, env)[1]

def peer(name, command, env, baseline):
    # A run counts only when the peer holds the tree: half of hollowmere's compact storage is
    # far less than any of them needs for a million entries.
    seconds, memory = settle(command, tree, env)
    grown, needed = memory - baseline, storage // 2
    if grown < needed:
        raise SystemExit(f"app.sh: {name} settled after {seconds:.2f} s at {memory / mib:.0f} MiB, "
                         f"{grown / mib:.0f} MiB over its window on an empty folder; a scan of {tree} "
                         f"needs at least {needed / mib:.0f} MiB more: it did not scan the tree")
    return seconds, memory

def version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    return out.stdout.strip() or "?"

display = ":97"
xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)
env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
env.pop("WAYLAND_DISPLAY", None)
rows = []
try:
    runs = {"hollowmere-scan": [scan() for _ in range(reps)], "hollowmere (report shown)": [app(env) for _ in range(reps)]}
    if peers:
        for name, command in [("Filelight", ["filelight"]), ("QDirStat", ["qdirstat"]), ("Baobab", ["baobab"])]:
            exe = subprocess.run(["sh", "-c", f"command -v {command[0]}"], capture_output=True, text=True).stdout.strip()
            if exe:
                baseline = idle_memory(command, env)
                runs[name] = [peer(name, command, env, baseline) for _ in range(reps)]
finally:
    xvfb.terminate(); xvfb.wait()

scan_time = statistics.median(t for t, _ in runs["hollowmere-scan"])
limit = 1.3 * storage + 120 * mib
load = open("/proc/loadavg").read().split()[:3]
lines = [f"## The app on the million-entry tree (bench/app.sh, {time.strftime('%Y-%m-%d %H:%M', time.gmtime())} UTC, median of {reps}, warm)", "",
         f"Tree storage {storage / mib:.0f} MiB; memory target 1.3 x storage + 120 MiB = {limit / mib:.0f} MiB. "
         f"Load average after the run: {' '.join(load)} ({os.cpu_count()} cores).", "",
         "| program | seconds | x hollowmere-scan | resident MiB |", "|---|---:|---:|---:|"]
medians = {}
for name, values in runs.items():
    t = statistics.median(v[0] for v in values)
    m = max(v[1] for v in values)
    medians[name] = (t, m)
    lines.append(f"| {name} | {t:.2f} | {t / scan_time:.2f} | {m / mib:.0f} |")
lines += ["", "hollowmere-scan and hollowmere: peak resident memory (VmHWM); the others: resident memory when",
          "their CPU time settled. Peers from Debian: " + ", ".join(
              f"{name} {version(package)}" for name, package in [("Filelight", "filelight"), ("QDirStat", "qdirstat"), ("Baobab", "baobab")]
              if name in runs) + ".", ""]
app_time, app_memory = medians["hollowmere (report shown)"]
met = lambda ok: "met" if ok else "**missed**"
lines.append(f"- Report shown in {app_time / scan_time:.2f}x hollowmere-scan's time; target at most 1.25x: {met(app_time <= 1.25 * scan_time)}.")
lines.append(f"- Peak memory {app_memory / mib:.0f} MiB; target at most {limit / mib:.0f} MiB: {met(app_memory <= limit)}.")
for name in ("Filelight", "QDirStat", "Baobab"):
    if name in medians:
        t, m = medians[name]
        lines.append(f"- Against {name}: {t / app_time:.1f}x faster, {100 * app_memory / m:.0f}% of its memory "
                     f"(targets 2.5x and under 60%): {met(t >= 2.5 * app_time and app_memory < 0.6 * m)}.")
text = "\n".join(lines) + "\n"
print(text)
subprocess.run([sys.executable, os.path.join(here, "results_section.py"), os.path.join(here, "RESULTS.md"), "app.sh"],
               input=text, text=True, check=True)
PY
