#!/usr/bin/env python3
"""Checks of kelvora-cli on the guest's emulated NVMe drive against nvme-cli.

Usage: nvme_checks.py GUEST_OUTPUT SERIAL WARNING
Reads the sections guest-nvme.sh printed ("=== nvme COMMAND ===", output,
"--- rc=N ---") and prints PASS:/FAIL: lines; exits 1 on any failure.
"""
import json
import re
import sys

failures = 0


def check(name, ok, detail=""):
    global failures
    print(("PASS: " if ok else "FAIL: ") + name + ("" if ok else " -- " + detail))
    if not ok:
        failures += 1


def sections(text):
    """List of (command, output, rc) in the order printed."""
    out = []
    for m in re.finditer(r"^=== nvme (.*?) ===\n(.*?)^--- rc=(\d+) ---$", text, re.S | re.M):
        out.append((m.group(1), m.group(2), int(m.group(3))))
    return out


def find(secs, command, nth=0):
    hits = [s for s in secs if s[0] == command]
    if len(hits) <= nth:
        check("section '%s' #%d present" % (command, nth + 1), False, "missing")
        return ("", "", -1)
    return hits[nth]


def as_json(sec):
    try:
        return json.loads(sec[1])
    except ValueError:
        check("'%s' gives JSON" % sec[0], False, sec[1][:300])
        return {}


def main():
    text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    serial, warning = sys.argv[2], int(sys.argv[3], 0)
    secs = sections(text)

    ctrl = as_json(find(secs, "nvme id-ctrl /dev/nvme0 -o json"))
    listed = as_json(find(secs, "kelvora-cli list --json"))
    entry = next((d for d in listed if d.get("path") == "/dev/nvme0n1"), None) if isinstance(listed, list) else None
    check("kelvora-cli lists /dev/nvme0n1", entry is not None, json.dumps(listed)[:400])
    entry = entry or {}
    check("NVMe engine and DiskType", (entry.get("engine"), entry.get("diskType")) == ("NVMe Disk", "0x501"),
          repr((entry.get("engine"), entry.get("diskType"))))
    for mine, theirs in (("model", "mn"), ("serial", "sn"), ("firmware", "fr")):
        want = str(ctrl.get(theirs, "")).strip()
        check("%s equals nvme id-ctrl's %s" % (mine, theirs), entry.get(mine) == want,
              "kelvora %r, nvme-cli %r" % (entry.get(mine), want))
    check("serial is the one QEMU was given", entry.get("serial") == serial, repr(entry.get("serial")))

    def health_matches(log_sec, smart_sec, label):
        log, mine = as_json(log_sec), as_json(smart_sec)
        check("%s: kelvora-cli smart --json exit 0" % label, smart_sec[2] == 0, smart_sec[1][:300])
        pairs = (("critical_warning", "critical_warning"), ("available_spare", "avail_spare"),
                 ("available_spare_threshold", "spare_thresh"), ("percentage_used", "percent_used"),
                 ("data_units_read", "data_units_read"), ("data_units_written", "data_units_written"),
                 ("power_cycles", "power_cycles"), ("power_on_hours", "power_on_hours"),
                 ("unsafe_shutdowns", "unsafe_shutdowns"), ("media_errors", "media_errors"),
                 ("error_log_entries", "num_err_log_entries"))
        for mine_key, their_key in pairs:
            # nvme-cli writes the 128-bit counters as decimal strings.
            theirs = log.get(their_key)
            theirs = int(theirs) if isinstance(theirs, str) and theirs.isdigit() else theirs
            check("%s: %s equals nvme smart-log's %s" % (label, mine_key, their_key),
                  mine.get(mine_key) == theirs, "kelvora %r, nvme-cli %r" % (mine.get(mine_key), theirs))
        kelvin = log.get("temperature")
        check("%s: temperature equals nvme smart-log's (Kelvin - 273)" % label,
              isinstance(kelvin, int) and mine.get("temperature") == kelvin - 273,
              "kelvora %r, nvme-cli %r" % (mine.get("temperature"), kelvin))
        return log, mine

    log, mine = health_matches(find(secs, "nvme smart-log /dev/nvme0 -o json"),
                               find(secs, "kelvora-cli smart /dev/nvme0n1 --json"), "before")
    check("QEMU reports 50 C", mine.get("temperature") == 50, repr(mine.get("temperature")))
    check("QEMU reports spare 0 %", mine.get("available_spare") == 0, repr(mine.get("available_spare")))
    check("verdict good without a warning", mine.get("verdict") == "good", repr(mine.get("verdict")))

    xml = find(secs, "cat /tmp/NVME.xml")[1]
    check("report file names its stylesheet", '<?xml-stylesheet type="text/xsl" href="NVME.xslt"?>' in xml, xml[:200])
    check("report file holds the serial", 'serial="%s"' % serial in xml, xml[:300])
    temp = find(secs, "kelvora-cli temp /dev/nvme0n1")
    check("temp reads the composite temperature", temp[2] == 0 and temp[1].strip() == "HDA 50 C", repr(temp[:2]))

    # Device Self-test: whatever QEMU answers nvme-cli, kelvora-cli runs no test it cannot.
    theirs = find(secs, "nvme device-self-test /dev/nvme0 -n 0xffffffff -s 1")
    ours = find(secs, "kelvora-cli selftest /dev/nvme0n1 --short")
    ours_err = find(secs, "kelvora-cli selftest /dev/nvme0n1 --short (stderr)")
    selftest_bit = bool(int(ctrl.get("oacs", 0)) & 0x10)
    if theirs[2] != 0:
        check("QEMU refuses Device Self-test, kelvora-cli says so", ours[2] != 0 and
              ("Cannot start this test" in ours[1] or "no short self-test" in ours_err[1]),
              "rc %d, %r %r" % (ours[2], ours[1][-300:], ours_err[1][-300:]))
        check("the controller's OACS agrees with the refusal", not selftest_bit, "oacs %r" % ctrl.get("oacs"))
    else:
        check("self-test runs when nvme-cli's does", ours[2] == 0, ours[1][-300:])

    scan = find(secs, "kelvora-cli scan /dev/nvme0n1 --mode read --start 0 --count 8192 --block 256 "
                      "--report /tmp/scan.xml")
    check("read test runs to its end", scan[2] == 0, scan[1][-400:])

    # After the monitor's qom-set.
    log2, mine2 = health_matches(find(secs, "nvme smart-log /dev/nvme0 -o json", 1),
                                 find(secs, "kelvora-cli smart /dev/nvme0n1 --json", 1), "after")
    check("the raised warning is seen", mine2.get("critical_warning") == warning, repr(mine2.get("critical_warning")))
    check("verdict red with a critical warning", mine2.get("verdict") == "red", repr(mine2.get("verdict")))
    table = find(secs, "kelvora-cli smart /dev/nvme0n1", 1)[1]
    row = next((l for l in table.splitlines() if l.startswith("Critical warning")), "")
    check("the warning row is marked RED", "RED" in row, row)

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
