#!/usr/bin/python3
"""Runs the command blocks of the documentation pages as written and checks what they do.

Usage: doc-examples.py WORK_DIR MAIN_EXTERNALS PAGE...

A command block is a fenced code block whose first line starts with "$ ". Each must follow a
marker line (blank lines between them allowed):

    <!-- example -->                   run it
    <!-- example: stderr (why) -->     run it; standard error may hold text
    <!-- example: fails (why) -->      run it; every command must end with a nonzero status
    <!-- example: pending (why) -->    skip it until a known fault is mended (listed; run with
                                       DOC_EXAMPLES_PENDING=1 in the environment)
    <!-- example: not run (why) -->    a command CI cannot run (listed)

In a block, a line starting with "$ " is a command, continued while its lines end with a
backslash; the lines after it, up to the next command, are its expected standard output,
compared line by line (trailing blanks ignored). A command with no lines after it may print
anything. Commands run in WORK_DIR with bash (pipefail), HOME set to WORK_DIR/home; the blocks of
a page run in order, two pages at a time (DOC_EXAMPLES_TIMES=1 prints each block's time). Each must
succeed (unless marked "fails"), write nothing to standard error (unless marked "stderr"), and
leave every file it names (a relative path or one under "~/" with a file extension, which did not
exist before it) non-empty
(a command that fails on purpose need not).
Every WAV file an example writes peaks below full scale, and where the page states its peak
("`NAME.wav` peaks at -6.1 dBFS"), the file peaks there (to the decimals stated); a stated peak
of a file no example of the page writes is stale and fails the check too. No file name may be
written by the examples of two pages (pages run side by side in one folder).
Every external a maxhost command loads must be listed in MAIN_EXTERNALS, the externals the main
command builds.
"""
import os
import re
import math
import shlex
import struct
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

MARKER = re.compile(r"^\s*<!-- example(?::\s*(stderr|fails|pending|not run)\b.*)? -->\s*$")
FILE_WORD = re.compile(r"^[~\w./-]*\w\.(wav|png|txt|sdif|sofa|coll|osc|md|tex|xml|json|bpf|near|hrtf)$")
CLASS_NAME = re.compile(r"^[A-Za-z][\w.~-]*$")
# "`NAME.wav` peaks at -6.1 dBFS" (in any paragraph of a page; the words may wrap).
STATED_PEAK = re.compile(r"`([\w./~-]+\.wav)`\s+peaks\s+at\s+([-+]?\d+(?:\.(\d+))?)\s+dBFS")
# Folders every page reads and none writes: the main job's output, the build and the checkout.
SHARED_FOLDERS = ("demo-output/", "build/", "docs/", "scripts/")
# maxhost's options that take a value (the rest take none).
MAXHOST_VALUE_OPTIONS = {"--sr", "--vs", "--in", "--out", "--cords", "-e", "-f", "--search", "--externals",
                         "--maxversion"}


def wav_peak(path):
    """(peak magnitude, full scale) of a WAV file: integer PCM of 8 to 32 bits or float of 32 or 64
    (also in the extensible format). An integer file's full scale is its largest code."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF WAVE file")
    fmt, samples, at = None, None, 12
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if name == b"fmt ":
            tag, _, _, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE and len(body) >= 26:
                tag = struct.unpack_from("<H", body, 24)[0]  # the sub-format's first two bytes
            fmt = (tag, bits)
        elif name == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError("no fmt or data chunk")
    tag, bits = fmt
    if tag == 3 and bits in (32, 64):
        code = "f" if bits == 32 else "d"
        count = len(samples) // (bits // 8)
        values = struct.unpack("<%d%s" % (count, code), samples[:count * bits // 8])
        return max((abs(v) for v in values), default=0.0), 1.0
    if tag == 1 and bits in (8, 16, 24, 32):
        width, scale = bits // 8, float(1 << (bits - 1))
        if bits == 24:
            values = (int.from_bytes(samples[i:i + 3], "little", signed=True)
                      for i in range(0, len(samples) - 2, 3))
        elif bits == 8:
            values = (b - 128 for b in samples)
        else:
            count = len(samples) // width
            values = struct.unpack("<%d%s" % (count, "h" if bits == 16 else "i"), samples[:count * width])
        return max((abs(v) for v in values), default=0) / scale, (scale - 1) / scale
    raise ValueError("format %d with %d bits is not read here" % (tag, bits))


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def stated_peaks(path):
    """{file name: (stated dBFS, decimals, line)} of a page."""
    text = open(path, encoding="utf-8").read()
    return {m.group(1): (float(m.group(2)), len(m.group(3) or ""), text.count("\n", 0, m.start()) + 1)
            for m in STATED_PEAK.finditer(text)}


def blocks(path):
    """(line number, marker kind or None, [lines]) of each fenced block that holds a command."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found, marker, i = [], None, 0
    while i < len(lines):
        line = lines[i]
        m = MARKER.match(line)
        if m:
            marker = m.group(1) or "run"
        elif line.strip().startswith("```"):
            indent = len(line) - len(line.lstrip())
            body, start = [], i + 1
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                body.append(lines[i][indent:] if lines[i][:indent].strip() == "" else lines[i])
                i += 1
            if body and body[0].startswith("$ "):
                found.append((start, marker, body))
            marker = None
        elif line.strip():
            marker = None
        i += 1
    return found


def commands(body):
    """[(command text, expected output lines)] of a block."""
    result, i = [], 0
    while i < len(body):
        command = body[i][2:]
        while command.endswith("\\") and i + 1 < len(body):
            i += 1
            command = command + "\n" + body[i]
        i += 1
        expected = []
        while i < len(body) and not body[i].startswith("$ "):
            expected.append(body[i])
            i += 1
        result.append((command, expected))
    return result


def words(command):
    """The shell words of a command, and the words inside its quoted arguments."""
    try:
        tokens = shlex.split(command.replace("\\\n", " "), comments=False)
    except ValueError:
        tokens = command.split()
    inner = [w for t in tokens if " " in t for w in t.split()]
    return tokens, inner


def externals_loaded(tokens):
    """The EXTERNAL argument of every maxhost invocation."""
    loaded = []
    for i, t in enumerate(tokens):
        if not t.endswith("bin/maxhost"):
            continue
        j = i + 1
        while j < len(tokens) and tokens[j].startswith("-"):
            option = tokens[j].split("=", 1)[0]
            j += 2 if option in MAXHOST_VALUE_OPTIONS and "=" not in tokens[j] else 1
        if j < len(tokens) and CLASS_NAME.match(tokens[j]):
            loaded.append(tokens[j])
    return loaded


def named_files(tokens, inner, work, home):
    files = []
    for w in tokens + inner:
        w = w.strip("\"'")
        if FILE_WORD.match(w) and not w.startswith("/"):
            path = os.path.join(home, w[2:]) if w.startswith("~/") else os.path.join(work, w)
            files.append(path)
    return files


def check_peak(path, stated, work):
    """The problems of a WAV file an example wrote: a peak at or beyond full scale, or not the one
    the page states."""
    try:
        peak, full = wav_peak(path)
    except (OSError, ValueError, struct.error) as e:
        return ["%s cannot be read as a WAV file: %s" % (os.path.relpath(path, work), e)]
    name = os.path.relpath(path, work)
    problems = []
    if peak >= full:
        problems.append("%s peaks at %+.1f dBFS, not below full scale" % (name, db(peak)))
    if name in stated:
        value, decimals, line = stated[name]
        measured = round(db(peak), decimals)
        if measured != value:
            problems.append("%s peaks at %.*f dBFS; the page states %.*f dBFS (line %d)"
                            % (name, decimals, measured, decimals, value, line))
    return problems


def run_block(page, start, marker, body, work, main_externals, failures, stated, written):
    env = dict(os.environ, HOME=os.path.join(work, "home"), LC_ALL="C")
    for command, expected in commands(body):
        where = "%s:%d: %s" % (page, start, command.split("\n")[0])
        tokens, inner = words(command)
        for external in externals_loaded(tokens):
            if external not in main_externals:
                failures.append("%s\n  loads %s, which the main command does not build" % (where, external))
        if re.search(r"\|\s*head\b", command):
            # head exits after its lines and the writer may die of SIGPIPE under pipefail.
            failures.append("%s\n  pipes into head: use sed -n or awk, which read to the end" % where)
            return
        files = [f for f in named_files(tokens, inner, work, env["HOME"]) if not os.path.exists(f)]
        done = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=work, env=env,
                              capture_output=True, text=True)
        problems = []
        if marker == "fails":
            if done.returncode == 0:
                problems.append("it succeeded; it should fail")
        elif done.returncode != 0:
            problems.append("exit status %d" % done.returncode)
        if done.stderr and marker not in ("stderr", "fails"):
            problems.append("standard error:\n" + done.stderr)
        if expected:
            actual = [l.rstrip() for l in done.stdout.rstrip("\n").split("\n")]
            wanted = [l.rstrip() for l in expected]
            while wanted and not wanted[-1]:
                wanted.pop()
            if actual != wanted:
                problems.append("standard output differs:\n  expected:\n    %s\n  actual:\n    %s"
                                % ("\n    ".join(wanted), "\n    ".join(actual)))
        for f in files if marker != "fails" else []:
            if not os.path.exists(f) or os.path.getsize(f) == 0:
                problems.append("it did not write %s" % os.path.relpath(f, work))
            elif f.endswith(".wav"):
                written.add(os.path.relpath(f, work))
                problems.extend(check_peak(f, stated, work))
        if problems:
            if done.stderr and not any(p.startswith("standard error") for p in problems):
                problems.append("standard error:\n" + done.stderr)
            failures.append("%s\n  %s" % (where, "\n  ".join(problems)))
            return


def run_page(page, work, main_externals):
    """(failures, skipped, blocks run, timing lines) of one page; pages run side by side."""
    name = os.path.relpath(page, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    failures, skipped, times, ran = [], [], [], 0
    stated, written = stated_peaks(page), set()
    for start, marker, body in blocks(page):
        if marker is None:
            failures.append("%s:%d: a command block without an <!-- example --> marker" % (name, start))
        elif marker == "not run" or (marker == "pending" and not os.environ.get("DOC_EXAMPLES_PENDING")):
            skipped.append("%s:%d (%s)" % (name, start, marker))
        else:
            begun = time.monotonic()
            run_block(name, start, "run" if marker == "pending" else marker, body, work, main_externals,
                      failures, stated, written)
            ran += 1
            times.append("%5.1f s %s:%d" % (time.monotonic() - begun, name, start))
    for file, (_, _, line) in sorted(stated.items()):
        if file not in written:
            failures.append("%s:%d: states the peak of %s, which no example of the page writes" % (name, line, file))
    return failures, skipped, ran, times


def page_files(page):
    """The relative file names the command blocks of a page name, outside the shared folders."""
    names = set()
    for _, marker, body in blocks(page):
        if marker in ("not run", "pending"):
            continue
        for command, _ in commands(body):
            tokens, inner = words(command)
            for w in tokens + inner:
                w = w.strip("\"'")
                if FILE_WORD.match(w) and not w.startswith(("/", "~/")) and not w.startswith(SHARED_FOLDERS):
                    names.add(w)
    return names


def shared_files(pages):
    """Failures for the file names that the examples of more than one page use."""
    users = {}
    for page in pages:
        for name in page_files(page):
            users.setdefault(name, []).append(os.path.basename(page))
    return ["%s is named by the examples of %s: pages run side by side in one folder, give each its own"
            % (name, " and ".join(p)) for name, p in sorted(users.items()) if len(p) > 1]


def main():
    work, main_list, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(main_list) as f:
        main_externals = {line.strip() for line in f if line.strip()}
    started = time.monotonic()
    # Pages are independent (their examples name files of their own): two at a time.
    with ThreadPoolExecutor(max_workers=2) as pool:
        results = list(pool.map(lambda page: run_page(page, work, main_externals), pages))
    failures = shared_files(pages) + [f for r in results for f in r[0]]
    for r in results:
        for s in r[1]:
            print("doc-examples: skipped %s" % s)
        if os.environ.get("DOC_EXAMPLES_TIMES"):
            for t in r[3]:
                print("doc-examples: %s" % t)
    if failures:
        print("\n".join("doc-examples: FAILED " + f for f in failures), file=sys.stderr)
        return 1
    print("doc-examples: %d example blocks ran as documented in %.0f s"
          % (sum(r[2] for r in results), time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
