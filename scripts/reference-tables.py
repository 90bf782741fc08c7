#!/usr/bin/python3
"""Regenerates the reference tables of the documentation pages from what the objects report.

Usage: scripts/reference-tables.py [--check] [BUILD_DIR]      (default build/)

A page asks for a table with a pair of marker lines; what lies between them is replaced:

    <!-- reference: CLASS KIND -->
    ...
    <!-- end reference -->

KIND is one of
  attributes  the object's attributes: for the older externals from their reference page
              ("generatexml": type, default, range, units, description), with what the page
              does not say from the object itself: the default of an attribute of several values
              is its whole value in a new box (the reference page gives the first value alone),
              the range of one that clips without documenting a range is its clip filter's
              (maxhost's ":attributes") or, with no filter either, what its setter clips to
              (measured: see clip_probes); for the newer ones from their reference page
              ("/exportref") and maxhost's ":attributes" (value in a new box), otherwise from
              ":attributes" alone (type, label, choices, range, value)
  addresses   the OSC addresses of a newer external, from its reference page ("/exportref")
  messages    the messages of an older external, from its reference page ("generatexml")
  state       the state a new box reports ("/dump"), at maxhost's default 44.1 kHz
  outlets     the assistance texts of the inlet and of every outlet (":assist")

Every object is created in a bare box ("CLASS" alone, or the box text given in BOXES below) by
BUILD_DIR/bin/maxhost, with HOME set to a scratch folder (the reference pages are written there).
The editor vorta5.zorvoverb needs an X display: without DISPLAY the script runs maxhost under
"xvfb-run -a".

With --check nothing is written: the script prints the difference and exits with 1 when a page's
table is not what the object reports (the test "docs_reference_tables" runs it so).
"""
import difflib
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARKER = re.compile(r"^<!-- reference: (\S+) (\S+) -->$")
END = "<!-- end reference -->"
# Box text of the object each table describes, when it is not the class name alone.
BOXES = {}
# The older externals document themselves through "generatexml", the newer through "/exportref".
OLDER = {"zorvoverb~", "zorvoverb~.control", "vorta.viewer", "vorta.viewer.embedded"}
NEWER = {"vorta5.zorvoverb~", "vorta5.zorvoverb"}
NEEDS_DISPLAY = {"vorta5.zorvoverb"}


class Objects:
    """Runs maxhost and keeps what each object reported."""

    def __init__(self, build):
        self.maxhost = os.path.join(build, "bin", "maxhost")
        self.home = tempfile.mkdtemp(prefix="reference-tables-")
        self.cache = {}

    def close(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def run(self, cls, script, allow_failure=False):
        key = (cls, tuple(script))
        if key not in self.cache:
            command = [self.maxhost]
            for line in script:
                command += ["-e", line]
            command += BOXES.get(cls, [cls])
            if cls in NEEDS_DISPLAY and not os.environ.get("DISPLAY"):
                command = ["xvfb-run", "-a"] + command
            env = dict(os.environ, HOME=self.home, LC_ALL="C")
            done = subprocess.run(command, cwd=self.home, env=env, capture_output=True, text=True)
            if done.returncode != 0 and not (allow_failure and done.returncode == 2):
                sys.exit("reference-tables: %s failed (%d):\n%s" % (" ".join(command), done.returncode, done.stderr))
            self.cache[key] = done.stdout.splitlines()
        return self.cache[key]

    def reference_page(self, cls):
        """The XML reference page the object writes into the home folder."""
        path = os.path.join(self.home, cls + ".maxref.xml")
        if not os.path.exists(path):
            self.run(cls, ["generatexml" if cls in OLDER else "/exportref"])
        if not os.path.exists(path):
            sys.exit("reference-tables: %s wrote no reference page" % cls)
        return ET.parse(path).getroot()

    def attributes(self, cls):
        """maxhost's ":attributes": name -> {"type", "value", and each key it lists}."""
        return self.listings(cls, [":attributes"])[0][0]

    def listings(self, cls, script):
        """Every ":attributes" listing of the script's run, in order, each with whether an error
        was posted since the one before (the message sent in between was refused)."""
        result, current, refused = [], None, False
        for line in self.run(cls, script):
            m = re.match(r"^attribute (\S+?)( \S+)?:( (.*))?$", line)
            if not m:
                refused = refused or line.startswith("error ")
                continue
            name, key, value = m.group(1), (m.group(2) or "").strip(), m.group(4) or ""
            if not key:
                if current is None or name in current:  # the first attribute again: a new listing
                    current = {}
                    result.append((current, refused))
                    refused = False
                kind, _, value = value.partition(" ")
                current[name] = {"type": kind, "value": value}
            elif current is not None and name in current:
                current[name][key] = value
        return result


def text(element):
    """The text of an XML element with its inline mark-up turned into Markdown, on one line."""
    if element is None:
        return ""
    parts = [element.text or ""]
    for child in element:
        inner = text(child)
        if child.tag in ("m", "o", "i"):
            parts.append("`%s`" % inner.strip() if child.tag != "i" else "*%s*" % inner.strip())
        elif child.tag == "br":
            parts.append(" ")
        else:
            parts.append(inner)
        parts.append(child.tail or "")
    return " ".join("".join(parts).split())


def cell(value):
    value = value.replace("|", "\\|")
    return value if value else " "


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(cell(v) for v in row) + " |" for row in rows]
    return lines


def span(low, high):
    """A range from its ends, either of which may be missing."""
    if low and high:
        return "%s .. %s" % (low, high)
    if low:
        return "at least %s" % low
    if high:
        return "at most %s" % high
    return ""


def attribute_attributes(attribute):
    return {a.get("name"): a.get("value", "") for a in attribute.findall("attributelist/attribute")}


def page_number(value, kind):
    """A number as the reference page writes its defaults and documented ranges: an int plainly,
    a float with two decimals."""
    number = float(value)
    return "%d" % number if kind == "int" else "%.2f" % number


# The values a probe of an attribute's setter sends to every element, beyond any range one could
# mean: a setter that clips gives the same end back for both values of a side; one that keeps the
# value, scales or wraps it gives two different values back.
PROBES = (("high", "1e30"), ("high", "1e9"), ("low", "-1e30"), ("low", "-1e9"))


def clip_probes(objects, cls, candidates):
    """What the setters of the attributes in `candidates` (name -> its values in a new box) clip
    each element to: name -> [(low, high)], None for an end not clipped. Measured in one maxhost
    run: each probe set, read back by ":attributes", and the new box's value set again before the
    next. A probe the object refuses (an error posted) says nothing, nor does an element no probe
    changes (the setter ignores it)."""
    script = []
    for name, values in candidates.items():
        for _, probe in PROBES:
            # ":pump": a setter may hand its work to the main thread's queue (zorvoverb~.control's
            # filters and time structure do).
            script += ["%s %s" % (name, " ".join([probe] * len(values))), ":pump", ":attributes",
                       "%s %s" % (name, " ".join(values)), ":pump"]
    listings = objects.listings(cls, script)
    if len(listings) != len(candidates) * len(PROBES):
        sys.exit("reference-tables: %s: %d listings of its attributes for %d probes"
                 % (cls, len(listings), len(candidates) * len(PROBES)))
    listings = iter(listings)
    result = {}
    for name, values in candidates.items():
        back = {"high": [], "low": []}  # per side, what each probe read back (None: refused)
        for side, _ in PROBES:
            listing, refused = next(listings)
            got = listing.get(name, {}).get("value", "").split()
            try:
                back[side].append(None if refused or len(got) != len(values) else [float(v) for v in got])
            except ValueError:
                back[side].append(None)
        ends = []
        for i, value in enumerate(values):
            seen = [b[i] for side in back.values() for b in side if b is not None]
            if all(v == float(value) for v in seen):
                ends.append((None, None))
            else:
                ends.append((clip_end(back["low"], i, lambda v: v > -1e9),
                             clip_end(back["high"], i, lambda v: v < 1e9)))
        result[name] = ends
    return result


def clip_end(side, i, within):
    """The end element i is clipped to on one side: both probes of the side read back the same
    value, within any range one could mean."""
    if any(b is None for b in side) or len({b[i] for b in side}) != 1 or not within(side[0][i]):
        return None
    return side[0][i]


def element_ranges(ends, kind):
    """The range of an attribute from those of its elements, in order, a run of equal ones once
    ("3 x -30.00 .. 30.00"); one range alone when every element has it."""
    texts = [span(page_number(low, kind) if low is not None else "",
                  page_number(high, kind) if high is not None else "") for low, high in ends]
    if not any(texts):
        return ""
    runs = []
    for t in texts:
        if runs and runs[-1][0] == t:
            runs[-1][1] += 1
        else:
            runs.append([t, 1])
    if len(runs) == 1:
        return runs[0][0]
    return ", ".join("%s%s" % ("%d x " % n if n > 1 else "", t or "any value") for t, n in runs)


def older_attributes(objects, cls):
    """The range is the documented one ("minvalue", "maxvalue") or, for an attribute that clips
    without documenting it, the clip filter's range or what its setter clips to: every attribute
    that clips gives one. The reference page's default is the first value alone: an attribute of
    several values gives its whole value in a new box."""
    box = objects.attributes(cls)
    page = objects.reference_page(cls).findall("attributelist/attribute")
    # Numbers (floats alone: a long attribute would take a probe through an out-of-range
    # conversion) with neither a documented range nor a filter: their setters are probed.
    candidates = {}
    for a in page:
        name, extra, got = a.get("name"), attribute_attributes(a), box.get(a.get("name"), {})
        if (a.get("type") == "float" and got.get("type", "").startswith("float") and got.get("value")
                and not span(extra.get("minvalue", ""), extra.get("maxvalue", "")) and not extra.get("enumvals")
                and "min" not in got and "max" not in got):
            candidates[name] = got["value"].split()
    measured = clip_probes(objects, cls, candidates) if candidates else {}
    rows = []
    for a in page:
        name, kind = a.get("name"), a.get("type", "")
        extra = attribute_attributes(a)
        got = box.get(name, {})
        documented = span(extra.get("minvalue", ""), extra.get("maxvalue", ""))
        filtered = span(page_number(got["min"], kind) if "min" in got else "",
                        page_number(got["max"], kind) if "max" in got else "")
        clipped = element_ranges(measured[name], kind) if name in measured else ""
        default = extra.get("default")
        whole = got.get("value", "").split()
        if default is not None and len(whole) > 1 and kind in ("float", "int"):
            default = " ".join(page_number(v, kind) for v in whole)
        rows.append(["`%s`" % name, kind, "`%s`" % default if default is not None else "",
                     documented or filtered or clipped or extra.get("enumvals", ""), extra.get("units", ""),
                     text(a.find("description")) or text(a.find("digest"))])
    return table(["attribute", "type", "default", "range or values", "unit", "description"], rows)


def newer_attributes(objects, cls):
    values = objects.attributes(cls)
    rows = []
    for a in objects.reference_page(cls).findall("attributelist/attribute"):
        name = a.get("name")
        value = values.get(name, {}).get("value", "")
        rows.append(["`%s`" % name, a.get("type", ""), "`%s`" % value if value else "", text(a.find("digest"))])
    return table(["attribute", "type", "in a new box", "description"], rows)


def plain_attributes(objects, cls):
    rows = []
    for name, a in objects.attributes(cls).items():
        # An attribute the inspector hides (such as tramel.trans~'s "channels") is still set by
        # "@name" in the box: listed, and said so in place of a label.
        label = "(not in the inspector)" if a.get("invisible") == "1" else a.get("label", "").strip('"')
        rows.append(["`%s`" % name, a["type"], label, span(a.get("min", ""), a.get("max", "")) or a.get("enumvals", ""),
                     "`%s`" % a["value"] if a["value"] else ""])
    return table(["attribute", "type", "label", "range or values", "in a new box"], rows)


def methods(objects, cls, first):
    rows = []
    for m in objects.reference_page(cls).findall("methodlist/method"):
        arguments = []
        for arg in m.findall("arglist/arg"):
            kind = arg.get("type", "")
            if arg.get("name"):
                arguments.append("%s (%s)" % (arg.get("name"), kind))
            else:  # the newer pages write "[number][number]..." as the type "number][number]..."
                arguments.append("[" + kind + ("" if kind.endswith("...") else "]"))
        rows.append(["`%s`" % m.get("name"), " ".join(arguments), text(m.find("description")) or text(m.find("digest"))])
    return table([first, "arguments", "description"], rows)


def state(objects, cls):
    created = objects.run(cls, [])
    dumped = objects.run(cls, ["/dump"])
    rows = []
    for line in dumped[len(created):]:
        m = re.match(r"^outlet \d+: (\S+) ?(.*)$", line)
        if m:
            rows.append(["`%s`" % m.group(1), "`%s`" % m.group(2) if m.group(2) else ""])
    return table(["address", "value in a new box (44.1 kHz)"], rows)


def outlets(objects, cls):
    # maxhost refuses the index past the last outlet, which ends the script there.
    script = [":assist in 0"] + [":assist out %d" % n for n in range(256)]
    rows = []
    for line in objects.run(cls, script, allow_failure=True):
        m = re.match(r"^assist (in|out) (\d+): ?(.*)$", line)
        if m:
            rows.append(["%slet %s" % m.group(1, 2), m.group(3)])
    return table(["inlet or outlet", "assistance"], rows)


def generate(objects, cls, kind):
    if kind == "attributes":
        if cls in OLDER:
            return older_attributes(objects, cls)
        if cls in NEWER:
            return newer_attributes(objects, cls)
        return plain_attributes(objects, cls)
    if kind == "addresses" and cls in NEWER:
        return methods(objects, cls, "address")
    if kind == "messages" and cls in OLDER:
        return methods(objects, cls, "message")
    if kind == "state":
        return state(objects, cls)
    if kind == "outlets":
        return outlets(objects, cls)
    sys.exit("reference-tables: no table %s for %s" % (kind, cls))


def regenerate(objects, lines, page):
    out, i = [], 0
    while i < len(lines):
        line = lines[i]
        out.append(line)
        m = MARKER.match(line)
        i += 1
        if not m:
            continue
        end = i
        while end < len(lines) and lines[end] != END:
            end += 1
        if end == len(lines):
            sys.exit("reference-tables: %s: no \"%s\" after \"%s\"" % (page, END, line))
        out += generate(objects, m.group(1), m.group(2))
        out.append(END)
        i = end + 1
    return out


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    build = os.path.abspath(args[0] if args else os.path.join(REPO, "build"))
    objects = Objects(build)
    status = 0
    try:
        for page in sorted(glob.glob(os.path.join(REPO, "docs", "*.md"))):
            with open(page, encoding="utf-8") as f:
                lines = f.read().split("\n")
            fresh = regenerate(objects, lines, page)
            if fresh == lines:
                continue
            name = os.path.relpath(page, REPO)
            if check:
                sys.stdout.writelines(difflib.unified_diff([l + "\n" for l in lines], [l + "\n" for l in fresh],
                                                           name, name + " (as the objects report)"))
                status = 1
            else:
                with open(page, "w", encoding="utf-8") as f:
                    f.write("\n".join(fresh))
                print("reference-tables: updated %s" % name)
    finally:
        objects.close()
    if status:
        print("reference-tables: the tables above differ from what the objects report; "
              "scripts/reference-tables.py BUILD_DIR rewrites them", file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
