#!/usr/bin/env bash
# The app's time to its first report and its peak memory on the generated million-entry tree,
# next to hollowmere-scan in the same run and to the desktop disk-usage analysers Debian ships
# (Filelight, QDirStat, Baobab), all under one Xvfb server. Appends a table to bench/RESULTS.md.
#
#   bench/app.sh [--no-peers] [--reps N]
#
# hollowmere: from launch with the tree as argument to the trace line "report shown", and the
# peak resident memory (VmHWM) then. Peers have no such line: from launch until their CPU time
# has not grown for 2 seconds, and their resident memory then. The tree is the one bench/peers.sh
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
    -h|--help) sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "app.sh: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done

[ -d "$tree" ] || { echo "app.sh: no tree at $tree: run bench/peers.sh first" >&2; exit 1; }
if [ ! -x "$build_dir/src/app/hollowmere" ] || [ ! -x "$build_dir/src/cli/hollowmere-scan" ]; then
  cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLLOWMERE_TESTS=OFF >/dev/null
  cmake --build "$build_dir" --target hollowmere hollowmere-scan
fi
if [ "$peers" = 1 ]; then
  missing=()
  for p in filelight qdirstat baobab; do command -v "$p" >/dev/null || missing+=("$p"); done
  if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=(); [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

storage=$("$build_dir/src/cli/hollowmere-scan" --json "$tree" | python3 -c 'import json,sys; print(json.load(sys.stdin)["storage_bytes"])')

python3 - "$build_dir" "$tree" "$reps" "$peers" "$storage" "$here/RESULTS.md" <<'PY'
import os, subprocess, sys, time, json, statistics, tempfile

build, tree, reps, peers, storage, results = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "1", int(sys.argv[5]), sys.argv[6]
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
        for line in p.stderr:
            if "report shown:" in line:
                seconds = time.monotonic() - start
                return seconds, status(p.pid, "VmHWM")
        raise SystemExit("hollowmere ended without a report")
    finally:
        p.kill(); p.wait()

def peer(command, env):
    start = time.monotonic()
    p = subprocess.Popen(command + [tree], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        last, grew = -1.0, start
        while time.monotonic() - grew < 2.0:
            time.sleep(0.1)
            if p.poll() is not None: break
            now = cpu(p.pid)
            if now > last:
                last, grew = now, time.monotonic()
        return grew - start, status(p.pid, "VmRSS")
    finally:
        p.kill(); p.wait()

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
            if exe: runs[name] = [peer(command, env) for _ in range(reps)]
finally:
    xvfb.terminate(); xvfb.wait()

scan_time = statistics.median(t for t, _ in runs["hollowmere-scan"])
mib = 1024 * 1024
lines = [f"\n## The app on the million-entry tree (bench/app.sh, {time.strftime('%Y-%m-%d')}, median of {reps}, warm)\n",
         f"Tree storage {storage / mib:.0f} MiB; memory target 1.3 x storage + 120 MiB = {(1.3 * storage / mib + 120):.0f} MiB.\n",
         "| program | seconds | x hollowmere-scan | peak resident MiB |", "|---|---:|---:|---:|"]
for name, values in runs.items():
    t = statistics.median(v[0] for v in values)
    m = max(v[1] for v in values)
    lines.append(f"| {name} | {t:.2f} | {t / scan_time:.2f} | {m / mib:.0f} |")
text = "\n".join(lines) + "\n"
print(text)
with open(results, "a") as f:
    f.write(text)
PY
