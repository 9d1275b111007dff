#!/usr/bin/env python3
"""Checks of kelvora-cli's output in the real-stack guest against the peer tools.

Usage: kelvora_checks.py GUEST_OUTPUT CHECK...
CHECK is one of list, identify, smart, features, selftest, temp, scan, fourk, nomedium, scsi.

Prints one "PASS: ..." or "FAIL: ..." line per check; a failure is followed by
indented "expected:" and "actual:" lines. real_stack_test.sh counts them.
Expected values come from the environment (the drives the host attached:
SATA_MODEL, SATA_SERIAL, SCSI_VENDOR, SCSI_PRODUCT, SCSI_VER, IMAGE_BYTES,
BAD_EIO, BAD_ENODATA, SCAN_COUNT, SCAN_BLOCK) and from what smartctl, sg_raw
and sg_inq saw in the same guest.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

ROLES = ("sata", "scsi", "usb")
ENV = os.environ


# ----------------------------------------------------------- guest output ---

def parse_sections(text):
    """{(role, command with /dev/sdX): (body lines, rc or None)}"""
    sections = {}
    key, body = None, []
    for line in text.splitlines():
        m = re.match(r"^=== (all|sata|scsi|usb|fourk|empty) (.*) ===$", line)
        if m:
            key, body = (m.group(1), re.sub(r"/dev/sd[a-z]+", "/dev/sdX", m.group(2))), []
            continue
        m = re.match(r"^--- rc=(\d+) ---$", line)
        if m and key is not None:
            sections[key] = (body, int(m.group(1)))
            key = None
            continue
        if key is not None:
            body.append(line)
    return sections


class Guest:
    def __init__(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            self.sections = parse_sections(f.read())

    def body(self, role, command):
        entry = self.sections.get((role, command))
        return None if entry is None else "\n".join(entry[0])

    def rc(self, role, command):
        entry = self.sections.get((role, command))
        return None if entry is None else entry[1]

    def kv(self, role, args):
        """stdout, stderr and exit status of `kelvora-cli ARGS` (None when it did not run)."""
        command = "kelvora-cli " + args
        return self.body(role, command), self.body(role, command + " (stderr)"), self.rc(role, command)

    def json(self, role, args):
        out, _, _ = self.kv(role, args)
        try:
            return json.loads(out) if out is not None else None
        except ValueError:
            return None

    def od_bytes(self, role, name):
        """Bytes of `od -An -tx1` output under "ROLE raw NAME /dev/sdX"."""
        text = self.body(role, f"raw {name} /dev/sdX")
        if text is None:
            return None
        return bytes(int(h, 16) for h in text.split())


# ----------------------------------------------------------------- report ---

class Report:
    def __init__(self):
        self.failed = 0

    def check(self, ok, what, expected=None, actual=None):
        if ok:
            print(f"PASS: {what}")
            return True
        self.failed += 1
        print(f"FAIL: {what}")
        print(f"  expected: {expected!r}")
        print(f"  actual:   {actual!r}")
        return False

    def equal(self, what, expected, actual):
        return self.check(expected == actual, what, expected, actual)


# ---------------------------------------------------------------- helpers ---

def trimmed(raw):
    """INQUIRY text as the engines take it: up to the first NUL, without
    leading and trailing bytes <= 0x20."""
    raw = raw.split(b"\0", 1)[0]
    return raw.strip(bytes(range(33))).decode("ascii", "replace")


def smartctl_field(text, name):
    m = re.search(rf"^{re.escape(name)}:\s+(.*?)\s*$", text or "", re.M)
    return m.group(1) if m else None


def smartctl_capacity(text):
    value = smartctl_field(text, "User Capacity")
    m = re.match(r"([\d,]+) bytes", value or "")
    return int(m.group(1).replace(",", "")) if m else None


def roles_in_list(guest):
    """{role: list entry}, the entry chosen by the device the guest found for the role."""
    roles_line = guest.body("all", "roles") or ""
    devices = dict(re.findall(r"(\w+)=(sd[a-z]+|missing-\w+)", roles_line))
    rows = guest.json("all", "list --json") or []
    return {role: next((r for r in rows if r.get("path") == f"/dev/{devices.get(role)}"), None) for role in ROLES}


def hexdump_sectors(text):
    """{title: bytes} from `smart --raw`: "TITLE:" then rows "0000: XX ... ascii"."""
    out, title = {}, None
    for line in (text or "").splitlines():
        if re.match(r"^[A-Za-z][^:]*:$", line):
            title = line[:-1]
            out[title] = bytearray()
            continue
        m = re.match(r"^([0-9A-F]{4}):((?: [0-9A-F]{2}){16})  ", line)
        if m and title is not None:
            if int(m.group(1), 16) != len(out[title]):
                return {}
            out[title] += bytes(int(h, 16) for h in m.group(2).split())
    return {k: bytes(v) for k, v in out.items()}


def smartctl_attributes(text):
    """{id: (flags, value, worst, threshold, raw text)} from `smartctl -A`."""
    rows = {}
    for m in re.finditer(r"^\s*(\d+) \S+\s+0x([0-9a-f]{4})\s+(\d+)\s+(\d+)\s+(\d+)\s+\S+\s+\S+\s+\S+\s+(.*?)\s*$",
                         text or "", re.M):
        rows[int(m.group(1))] = (int(m.group(2), 16), int(m.group(3)), int(m.group(4)), int(m.group(5)), m.group(6))
    return rows


def report_main_rows(rows):
    """{id: row} of the SMART report's main rows (the first row of each identifier;
    temperature extremes follow it with the same Num)."""
    out = {}
    for row in rows or []:
        out.setdefault(int(row.get("Num", "-1")), row)
    return out


def report_raw48(raw):
    """The six raw bytes from the report's raw text "VVBBBBBBBB-BBBB" (vendor
    byte, bytes 10..7, bytes 6..5); None for a temperature row ("NN C")."""
    m = re.fullmatch(r"[0-9A-F]{2}([0-9A-F]{8})-([0-9A-F]{4})(?:[0-9A-F]*)", raw or "")
    return int(m.group(1) + m.group(2), 16) if m else None


def raw_matches_smartctl(raw48, shown):
    """smartctl prints a plain number, or "T (Min/Max a/b)" for temperatures:
    T the low byte, a and b the bytes 2 and 3."""
    if re.fullmatch(r"\d+", shown):
        return int(shown) == raw48
    m = re.fullmatch(r"(\d+) \(Min/Max (\d+)/(\d+)\)", shown)
    if not m:
        return False
    b = raw48.to_bytes(6, "little")
    return int(m.group(1)) == b[0] and sorted((int(m.group(2)), int(m.group(3)))) == sorted((b[2], b[3]))


# ----------------------------------------------------------------- checks ---

def check_list(guest, r):
    """`list --json`: engine, controller, DiskType and identity per drive, against
    the attached drives, smartctl and the INQUIRY bytes."""
    if not r.check(guest.rc("all", "kelvora-cli list --json") == 0 and guest.json("all", "list --json") is not None,
                   "list --json exits 0 with JSON", 0, guest.rc("all", "kelvora-cli list --json")):
        return
    entries = roles_in_list(guest)
    sectors = int(ENV["IMAGE_BYTES"]) // 512
    sata_i = guest.body("sata", "smartctl -i -A -H /dev/sdX")
    scsi_i = guest.body("scsi", "smartctl -i -A -H /dev/sdX")
    sata_x = guest.body("sata", "smartctl -x /dev/sdX")
    scsi_inq = guest.od_bytes("scsi", "inquiry") or bytes(96)
    usb_inq = guest.od_bytes("usb", "inquiry") or bytes(96)

    # The classification of the virtio-scsi disk rests on these INQUIRY bytes.
    r.equal("scsi INQUIRY: version 5 (SPC-3)", 5, scsi_inq[2])
    r.check(scsi_inq[58:60] != b"\x00\x77", "scsi INQUIRY: no version descriptor 0x0077", "not 0077",
            scsi_inq[58:60].hex())

    expected = {
        "sata": {
            "engine": "SCSI Disk", "subKind": 1, "controller": "SATA Controller", "diskType": "0x105",
            "model": ENV["SATA_MODEL"], "serial": ENV["SATA_SERIAL"],
            "firmware": smartctl_field(sata_i, "Firmware Version"),
            "sectors": (smartctl_capacity(sata_i) or 0) // 512, "sectorSize": 512, "opened": True,
        },
        "scsi": {
            "engine": "SCSI Disk", "subKind": 2, "controller": "SCSI Controller", "diskType": "0x401",
            "model": trimmed(scsi_inq[8:32]), "serial": trimmed(scsi_inq[36:45]),
            "firmware": trimmed(scsi_inq[32:36]),
            "sectors": (smartctl_capacity(scsi_i) or 0) // int(
                (smartctl_field(scsi_i, "Logical block size") or "1 bytes").split()[0]),
            "sectorSize": int((smartctl_field(scsi_i, "Logical block size") or "0 bytes").split()[0]),
            "opened": True,
        },
        "usb": {
            "engine": "USB Disk", "controller": "USB Bus", "diskType": "0x201",
            "model": trimmed(usb_inq[8:32]), "firmware": trimmed(usb_inq[32:36]),
            # A vendor area that does not begin with a printable byte holds no serial.
            "serial": trimmed(usb_inq[36:45]) if usb_inq[36] > 31 else "",
            "sectors": sectors, "sectorSize": 512, "opened": True,
        },
    }
    # Fixed texts next to the peer-derived ones: both must hold.
    r.equal("scsi model is INQUIRY bytes 8-31 trimmed", f"{ENV['SCSI_VENDOR']} {ENV['SCSI_PRODUCT']}",
            expected["scsi"]["model"])
    r.equal("scsi firmware is the INQUIRY revision", ENV["SCSI_VER"], expected["scsi"]["firmware"])
    r.equal("sata sectors from smartctl equal the image", sectors, expected["sata"]["sectors"])
    r.equal("scsi sectors from smartctl equal the image", sectors, expected["scsi"]["sectors"])

    # smartctl -x words the offline capabilities byte one line per bit.
    self_test = re.search(r"^\s*Self-test supported\.", sata_x or "", re.M) is not None
    flags = {
        "sata": {"SMART": True, "ATAFeatures": True, "SCSIFeatures": False,
                 "shortTest": self_test, "extendedTest": self_test,
                 "conveyanceTest": re.search(r"^\s*Conveyance Self-test supported\.", sata_x or "", re.M) is not None,
                 "AAM": smartctl_field(sata_x, "AAM feature is") != "Unavailable",
                 "APM": smartctl_field(sata_x, "APM feature is") != "Unavailable"},
        "scsi": {"SMART": True, "SCSIFeatures": True, "ATAFeatures": False, "shortTest": False,
                 "AAM": False, "APM": False},
        "usb": {"SMART": False, "ATAFeatures": False, "SCSIFeatures": False, "shortTest": False,
                "AAM": False, "APM": False},
    }
    for role in ROLES:
        entry = entries[role]
        if not r.check(entry is not None, f"list holds the {role} disk", f"an entry for the {role} device", None):
            continue
        for key, want in expected[role].items():
            r.equal(f"list {role} {key}", want, entry.get(key))
        for key, want in flags[role].items():
            r.equal(f"list {role} flag {key}", want, entry.get("flags", {}).get(key))


def check_identify(guest, r):
    """`identify --json` repeats what list says and names the transport; the SATA
    disk's identity equals smartctl -i; the text form shows the same."""
    entries = roles_in_list(guest)
    transports = {"sata": "ATA behind SCSI, SAT ATA PASS-THROUGH (12)", "scsi": "SCSI commands",
                  "usb": "USB, INQUIRY only"}
    for role in ROLES:
        j = guest.json(role, "identify /dev/sdX --json")
        _, err, rc = guest.kv(role, "identify /dev/sdX --json")
        if not r.check(rc == 0 and j is not None, f"identify {role} --json exits 0 with JSON", 0, rc):
            continue
        r.equal(f"identify {role}: nothing on standard error", "", err)
        r.equal(f"identify {role}: transport", transports[role], j.get("transport"))
        entry = entries[role] or {}
        differing = {k: (v, j.get(k)) for k, v in entry.items() if j.get(k) != v}
        r.equal(f"identify {role} agrees with list (key: (list, identify))", {}, differing)

    sata = guest.json("sata", "identify /dev/sdX --json") or {}
    smartctl = guest.body("sata", "smartctl -i -A -H /dev/sdX")
    for key, field in (("model", "Device Model"), ("serial", "Serial Number"), ("firmware", "Firmware Version")):
        r.equal(f"identify sata {key} equals smartctl's {field}", smartctl_field(smartctl, field), sata.get(key))
    # AAM and APM are unavailable on QEMU's disk, so they read as off.
    state = sata.get("ataState", {})
    r.equal("identify sata: AAM and APM off in the identity sector", (False, False),
            (state.get("AAMEnabled"), state.get("APMEnabled")))

    text, _, rc = guest.kv("sata", "identify /dev/sdX")
    r.equal("identify sata (text) exits 0", 0, rc)
    for want in (f"  transport      {transports['sata']} (DiskType 0x105)",
                 f"  model          {ENV['SATA_MODEL']}", f"  serial         {ENV['SATA_SERIAL']}",
                 f"  firmware       {sata.get('firmware')}"):
        r.check(want in (text or "").splitlines(), f"identify sata (text) shows {want.strip()!r}", want, text)


def check_smart(guest, r):
    """`smart --raw` sectors equal SMART READ DATA / THRESHOLDS sent by sg_raw
    (ATA PASS-THROUGH 12); `smart` attribute rows equal smartctl -A."""
    out, err, rc = guest.kv("sata", "smart /dev/sdX --raw")
    r.equal("smart --raw on sata exits 0", 0, rc)
    r.equal("smart --raw on sata: nothing on standard error", "", err)
    dumps = hexdump_sectors(out)
    for title, raw_name in (("SMART data", "smart-data"), ("SMART thresholds", "smart-thresholds")):
        mine, peer = dumps.get(title), guest.od_bytes("sata", raw_name)
        if not r.check(mine is not None and len(mine) == 512 and peer is not None and len(peer) == 512,
                       f"{title}: 512 bytes from kelvora-cli and from sg_raw", (512, 512),
                       (len(mine) if mine else None, len(peer) if peer else None)):
            continue
        diff = [f"{i:03X}: kelvora {mine[i]:02X} sg_raw {peer[i]:02X}" for i in range(512) if mine[i] != peer[i]]
        r.equal(f"{title}: kelvora-cli's bytes equal sg_raw's", [], diff)
        r.equal(f"{title}: checksum byte makes the sum 0", 0, sum(mine) % 256)

    # The SMART report (the document the report window shows) against smartctl -A.
    report = guest.json("sata", "smart /dev/sdX --json") or {}
    r.equal("smart --json on sata: the report head", ("KELVORA v4.0", ENV.get("SATA_MODEL"), "0"),
            (report.get("app"), report.get("model"), report.get("isSSD")))
    mine = report_main_rows(report.get("attributes"))
    peer = smartctl_attributes(guest.body("sata", "smartctl -A /dev/sdX"))
    r.check(len(peer) > 0, "smartctl -A lists attributes", "some rows", peer)
    r.equal("smart report: same attribute IDs as smartctl -A", sorted(peer), sorted(mine))
    for ident in sorted(set(mine) & set(peer)):
        row = mine[ident]
        _, p_value, p_worst, p_threshold, p_raw = peer[ident]
        r.equal(f"smart report: attribute {ident} value/worst/threshold as smartctl",
                (f"{p_value:03d}", f"{p_worst:03d}", f"{p_threshold:03d}"),
                (row.get("Value"), row.get("Worst"), row.get("Threshold")))
        raw48 = report_raw48(row.get("Raw"))
        if raw48 is not None:
            r.check(raw_matches_smartctl(raw48, p_raw), f"smart report: attribute {ident} raw value as smartctl",
                    p_raw, row.get("Raw"))
        else:
            # A temperature row shows the current degrees, smartctl's first number.
            degrees = re.match(r"(\d+) C", row.get("Raw") or "")
            r.check(degrees is not None and int(degrees.group(1)) == int(p_raw.split()[0]),
                    f"smart report: attribute {ident} temperature as smartctl", p_raw, row.get("Raw"))
    # The XML file holds the very rows of the JSON.
    out, err, rc = guest.kv("sata", "smart /dev/sdX --xml /tmp/SMART.xml")
    r.equal("smart --xml on sata exits 0 and prints nothing", (0, "", ""), (rc, out, err))
    xml_text = guest.body("sata", "cat /tmp/SMART.xml") or ""
    r.check(xml_text.startswith('<?xml-stylesheet type="text/xsl" href="SMART.xslt"?>'),
            "SMART.xml starts with its stylesheet instruction", "<?xml-stylesheet ...", xml_text[:80])
    try:
        root = ET.fromstring(xml_text.split("\n", 1)[1] if "\n" in xml_text else "")
        xml_rows = [dict(p.attrib) for p in root.find("SMART")]
    except (ET.ParseError, TypeError):
        root, xml_rows = None, None
    r.equal("SMART.xml rows equal the --json rows", report.get("attributes"), xml_rows)
    id_text = guest.body("sata", "cat /tmp/IDEID.xml") or ""
    try:
        id_root = ET.fromstring(id_text.split("\n", 1)[1] if "\n" in id_text else "")
        id_rows = {e.get("Name"): e.get("Value") for e in id_root.find("ID")}
    except (ET.ParseError, TypeError):
        id_rows = {}
    sectors = (smartctl_capacity(guest.body("sata", "smartctl -i -A -H /dev/sdX")) or 0) // 512
    r.equal("IDEID.xml: LBA48 is the disk's sector count", str(sectors), id_rows.get("LBA48"))
    r.equal("IDEID.xml: SMART feature set enabled", "Enabled", id_rows.get("SMART"))

    text, _, rc = guest.kv("sata", "smart /dev/sdX")
    r.equal("smart on sata exits 0", 0, rc)
    status = re.search(r"self-test execution status: 0x([0-9A-F]{2})", text or "")
    peer_status = re.search(r"Self-test execution status:\s+\(\s*(\d+)\)", guest.body("sata", "smartctl -x /dev/sdX")
                            or "")
    r.equal("smart: self-test execution status as smartctl -x",
            int(peer_status.group(1)) if peer_status else None, int(status.group(1), 16) if status else None)


def expect_command(guest, r, role, args, rc, out, err_pattern=None):
    """kelvora-cli ARGS on ROLE: exit status, exact stdout, stderr empty or matching."""
    got_out, got_err, got_rc = guest.kv(role, args)
    r.equal(f"{role} {args}: exit status", rc, got_rc)
    r.equal(f"{role} {args}: output", out, got_out)
    if err_pattern is None:
        r.equal(f"{role} {args}: nothing on standard error", "", got_err)
    else:
        r.check(got_err is not None and re.fullmatch(err_pattern, got_err) is not None,
                f"{role} {args}: error message", err_pattern, got_err)


NOT_CARRIED = re.escape("this disk has no transport that carries the command (code 0x1)")
DRIVE_REFUSED = re.escape("the drive reported failure (code 0x1)")


def check_features(guest, r):
    """`features` on the SATA disk (SET FEATURES, STANDBY, RECALIBRATE through
    SAT) and the SCSI disk (START STOP UNIT); refused on the USB disk."""
    expect_command(guest, r, "sata", "features /dev/sdX --aam 128 --apm 254", 0,
                   "AAM level 128: done\nAPM level 254: done")
    expect_command(guest, r, "sata", "features /dev/sdX --aam 0 --apm 0", 0, "AAM off: done\nAPM off: done")
    expect_command(guest, r, "sata", "features /dev/sdX --spindown", 0, "spin down: done")
    expect_command(guest, r, "sata", "features /dev/sdX --spinup", 0, "spin up: done")
    expect_command(guest, r, "scsi", "features /dev/sdX --spindown", 0, "spin down: done")
    expect_command(guest, r, "scsi", "features /dev/sdX --spinup", 0, "spin up: done")
    # QEMU's USB disk answers no ATA pass-through of any kind.
    expect_command(guest, r, "usb", "features /dev/sdX --aam 128", 1, "",
                   r"features: AAM level 128 failed on /dev/sd[a-z]+: " + NOT_CARRIED)


def check_selftest(guest, r):
    """`selftest`: QEMU's IDE disk runs subcommands 1 and 2 at once and logs
    them and aborts 127 (abort), as smartctl -X also sees; it offers no
    conveyance test (SMART byte 367), so that one is refused unsent ("Cannot
    start this test"), as is any self-test on the disks without ATA self-tests.
    The self-test task shows the drive's status and ends "Finished"."""
    done = "Self-test execution status : completed without error or never started"
    for kind in ("short", "extended"):
        expect_command(guest, r, "sata", f"selftest /dev/sdX --{kind}", 0,
                       f"S.M.A.R.T. {kind} self-test\n{done}  [100%]\nFinished")
    log = guest.body("sata", "smartctl -l selftest /dev/sdX") or ""
    r.check(re.search(r"^# 1\s+Extended offline\s+Completed without error", log, re.M) is not None,
            "smartctl's self-test log: extended test completed, newest", "# 1  Extended offline  Completed...", log)
    r.check(re.search(r"^# 2\s+Short offline\s+Completed without error", log, re.M) is not None,
            "smartctl's self-test log: short test completed before it", "# 2  Short offline  Completed...", log)
    sata_x = guest.body("sata", "smartctl -x /dev/sdX") or ""
    r.check(re.search(r"^\s*No Conveyance Self-test supported\.", sata_x, re.M) is not None,
            "smartctl: QEMU's disk offers no conveyance self-test", "No Conveyance Self-test supported.", None)
    expect_command(guest, r, "sata", "selftest /dev/sdX --conveyance", 1, "Cannot start this test",
                   r"selftest: /dev/sd[a-z]+ reports no conveyance self-test; nothing was sent")
    expect_command(guest, r, "sata", "selftest /dev/sdX --abort", 1, "",
                   r"selftest: self-test abort failed on /dev/sd[a-z]+: " + DRIVE_REFUSED)
    r.check(guest.rc("sata", "smartctl -X /dev/sdX") not in (0, None), "smartctl -X is refused by the drive as well",
            "non-zero", guest.rc("sata", "smartctl -X /dev/sdX"))
    for role in ("scsi", "usb"):
        expect_command(guest, r, role, "selftest /dev/sdX --short", 1, "Cannot start this test",
                       r"selftest: /dev/sd[a-z]+ reports no short self-test; nothing was sent")


def check_temp(guest, r):
    """`temp`: the SATA disk's airflow temperature (attribute 190) as smartctl
    -A shows its raw value; QEMU's SCSI disk has no temperature log page."""
    peer = smartctl_attributes(guest.body("sata", "smartctl -A /dev/sdX"))
    raw = peer.get(190, (None,) * 5)[4]
    degrees = re.match(r"\d+", raw or "")
    r.check(degrees is not None, "smartctl -A shows attribute 190", "a raw value", raw)
    if degrees:
        expect_command(guest, r, "sata", "temp /dev/sdX", 0, f"Air {int(degrees.group(0)):02d} C")
    expect_command(guest, r, "scsi", "temp /dev/sdX", 1, "",
                   r"temp: cannot read the temperatures of /dev/sd[a-z]+")


def check_scan(guest, r):
    """`scan`: exactly the blocks holding injected bad sectors are reported, in
    the output and in the report; VERIFY on QEMU's disks reads nothing."""
    count, block = int(ENV["SCAN_COUNT"]), int(ENV["SCAN_BLOCK"])
    eio, enodata = int(ENV["BAD_EIO"]), int(ENV["BAD_ENODATA"])
    blocks = -(-count // block)
    bad_blocks = {
        ("sata", "read"): {eio // block * block},
        ("scsi", "read"): {eio // block * block, enodata // block * block},
        # QEMU's scsi-hd answers VERIFY with BYTCHK 0 without reading; libata
        # turns VERIFY into READ VERIFY SECTORS, which QEMU's IDE disk does not read either.
        ("scsi", "verify"): set(),
        ("sata", "verify"): set(),
    }
    entries = roles_in_list(guest)
    for (role, mode), want in bad_blocks.items():
        args = f"scan /dev/sdX --mode {mode} --start 0 --count {count} --block {block} " \
               f"--report /tmp/scan-{role}-{mode}.xml"
        out, err, rc = guest.kv(role, args)
        what = f"scan {role} {mode}"
        if not r.check(out is not None, f"{what} ran", "output", None):
            continue
        lines = [seg.replace("\033[K", "") for line in out.splitlines() for seg in line.split("\r")]
        found = [int(m.group(1)) for m in (re.fullmatch(r"Bad block found, start LBA : (\d+)", s) for s in lines) if m]
        r.equal(f"{what}: exit status (4 with bad blocks)", 4 if want else 0, rc)
        r.equal(f"{what}: nothing on standard error", "", err)
        r.equal(f"{what}: bad blocks in the output", sorted(want), sorted(found))
        r.check(f"Completed: {blocks} blocks of {block} sectors from LBA 0 in " in out,
                f"{what}: completed {blocks} blocks", f"Completed: {blocks} blocks of {block} sectors from LBA 0",
                [s for s in lines if s.startswith(("Completed", "Stopped", "Ended"))])
        bads = re.search(r"^  Bads (\d+)$", out, re.M)
        r.equal(f"{what}: summary count of bad blocks", len(want), int(bads.group(1)) if bads else None)
        classes = [int(n) for n in re.findall(r"^  [<>] \d+ ms (\d+)$", out, re.M)]
        r.equal(f"{what}: every block in the summary (time classes + bad)", blocks,
                sum(classes) + (int(bads.group(1)) if bads else 0))

        report_text = guest.body(role, f"scan-report {mode}")
        try:
            root = ET.fromstring(report_text or "")
        except ET.ParseError as e:
            r.check(False, f"{what}: report is XML", "XML", str(e))
            continue
        values = [p.get("Value") for p in root.iter("Property")]
        in_report = [int(m.group(1)) for m in (re.fullmatch(r"Bad block found, start LBA : (\d+)", v or "")
                                               for v in values) if m]
        r.equal(f"{what}: bad blocks in the report", sorted(want), sorted(in_report))
        entry = entries[role] or {}
        r.equal(f"{what}: report head names the disk",
                (entry.get("model"), entry.get("serial"), entry.get("firmware"), str(entry.get("sectors"))),
                (root.get("model"), root.get("serial"), root.get("firmware"), root.get("LBA")))


def extra_device(guest, role):
    """/dev/sdX the guest found for fourk or empty, or None."""
    m = re.search(rf"\b{role}=(sd[a-z]+)\b", guest.body("all", "extra-roles") or "")
    return f"/dev/{m.group(1)}" if m else None


def check_fourk(guest, r):
    """A disk with 4 KiB logical blocks: the SCSI engine tests it in its own
    4 KiB sectors; the generic engine (chosen by a settings override) in
    512-byte sectors from LBA 1, inside the first logical block. Verify, read
    and butterfly find every block good either way."""
    device = extra_device(guest, "fourk")
    if not r.check(device is not None, "fourk disk found in the guest", "/dev/sdX", None):
        return
    sectors = int(ENV["IMAGE_BYTES"])
    entry = next((e for e in guest.json("all", "list --json") or [] if e.get("path") == device), None)
    if r.check(entry is not None, "list holds the 4 KiB disk", device, None):
        r.equal("list fourk: SCSI engine, 4096-byte sectors", ("SCSI Disk", 4096),
                (entry.get("engine"), entry.get("sectorSize")))
    generic = next((e for e in guest.json("fourk", "list --json --settings /tmp/generic.ini") or []
                    if e.get("path") == device), None)
    if r.check(generic is not None, "list with the override holds the 4 KiB disk", device, None):
        r.equal("list fourk with the override: generic engine, 512-byte sectors",
                ("Generic Disk", 512, sectors // 512),
                (generic.get("engine"), generic.get("sectorSize"), generic.get("sectors")))
    for mode in ("verify", "read", "butterfly"):
        for extra, units in (("", "4 KiB"), (" --settings /tmp/generic.ini", "512-byte")):
            what = f"scan fourk {mode} from LBA 1 in {units} sectors"
            out, err, rc = guest.kv("fourk", f"scan /dev/sdX --mode {mode} --start 1 --count 64 --block 1{extra}")
            if not r.check(out is not None, f"{what} ran", "output", None):
                continue
            r.equal(f"{what}: exit status 0", 0, rc)
            r.equal(f"{what}: nothing on standard error", "", err)
            r.check("Completed: 64 blocks of 1 sectors from LBA 1 in " in out, f"{what}: completed 64 blocks",
                    "Completed: 64 blocks of 1 sectors from LBA 1", out)
            bads = re.search(r"^  Bads (\d+)$", out, re.M)
            r.equal(f"{what}: no bad block", 0, int(bads.group(1)) if bads else None)


def check_nomedium(guest, r):
    """A removable USB drive without a medium opens, answers INQUIRY and is
    named with "-No media"; it has no size."""
    device = extra_device(guest, "empty")
    if not r.check(device is not None, "empty removable drive found in the guest", "/dev/sdX", None):
        return
    entry = next((e for e in guest.json("all", "list --json") or [] if e.get("path") == device), None)
    if not r.check(entry is not None, "list holds the empty removable drive", device, None):
        return
    r.equal("list empty: opened", True, entry.get("opened"))
    r.equal("list empty: DiskType removable medium", "0x205", entry.get("diskType"))
    r.equal("list empty: engine", "USB Disk", entry.get("engine"))
    r.check(str(entry.get("model", "")).endswith("-No media"), "list empty: model ends with -No media",
            "...-No media", entry.get("model"))
    r.equal("list empty: no sectors", 0, entry.get("sectors"))
    ident = guest.json("empty", "identify /dev/sdX --json")
    r.check(ident is not None and ident.get("model") == entry.get("model"), "identify of the empty drive agrees",
            entry.get("model"), ident and ident.get("model"))


def mode_page(text, page):
    """The page bytes of `sg_modes -6 -p PAGE -R` (one hex byte a line): the page
    alone, or the whole response with its header and block descriptors."""
    if text is None:
        return None
    data = bytes(int(h, 16) for h in text.split() if re.fullmatch(r"[0-9a-fA-F]{2}", h))
    if len(data) >= 2 and data[0] & 0x3F == page and data[1] + 2 == len(data):
        return data
    if len(data) >= 4 and len(data) >= 4 + data[3] + 2:
        start = 4 + data[3]
        return data[start:start + data[start + 1] + 2]
    return None


def check_scsi_reports(guest, r):
    """The SCSI identity report (SCSIID.xml) holds what sg_inq and sg_modes read
    from the same disk; its log pages and defect lists are refused by QEMU's
    disk, as sg_raw sees too, and kelvora-cli says so."""
    out, err, rc = guest.kv("scsi", "identify /dev/sdX --xml /tmp/SCSIID.xml")
    r.equal("identify --xml on scsi exits 0, nothing on standard error", (0, ""), (rc, err))
    text = guest.body("scsi", "cat /tmp/SCSIID.xml") or ""
    r.check(text.startswith('<?xml-stylesheet type="text/xsl" href="SCSIID.xslt"?>'),
            "SCSIID.xml starts with its stylesheet instruction", "<?xml-stylesheet ...", text[:80])
    try:
        root = ET.fromstring(text.split("\n", 1)[1] if "\n" in text else "")
        rows = {e.get("Name"): e.get("Value") for e in root.find("ID")}
    except (ET.ParseError, TypeError):
        root, rows = None, {}
    inq = guest.body("scsi", "sg_inq /dev/sdX") or ""
    peer = {}
    for k in ("Vendor identification", "Product identification", "Product revision level"):
        m = re.search(rf"^\s*{k}:\s+(.*?)\s*$", inq, re.M)
        peer[k] = m.group(1) if m else None
    r.equal("SCSIID.xml model and firmware as sg_inq",
            (f"{peer['Vendor identification']} {peer['Product identification']}", peer["Product revision level"]),
            (root.get("model") if root is not None else None, root.get("firmware") if root is not None else None))

    pages = {p: mode_page(guest.body("scsi", f"sg_modes -6 -p {p} -R /dev/sdX"), p) for p in (4, 3, 8, 1)}
    g, c, e = pages[4], pages[8], pages[1]
    if r.check(g is not None and len(g) >= 22, "sg_modes reads the rigid disk geometry page", ">= 22 bytes", g):
        r.equal("SCSIID.xml geometry as sg_modes page 4",
                (str(int.from_bytes(g[2:5], "big")), str(g[5]), str(int.from_bytes(g[20:22], "big"))),
                (rows.get("Physical Tracks #"), rows.get("Physical Heads #"), rows.get("RPM")))
    # QEMU's disk does not keep the format device page: sg_modes is refused, the row is not reported.
    r.check(guest.rc("scsi", "sg_modes -6 -p 3 -R /dev/sdX") != 0, "sg_modes: page 3 refused by QEMU's disk", "rc != 0",
            guest.rc("scsi", "sg_modes -6 -p 3 -R /dev/sdX"))
    r.equal("SCSIID.xml: physical sector size not reported", "Not Reported", rows.get("Physical Sector Size"))
    r.equal("SCSIID.xml: logical sector size", "512 bytes", rows.get("Logical Sector Size"))
    on = lambda bit: "Enabled" if bit else "Disabled"
    if r.check(c is not None and len(c) >= 16, "sg_modes reads the caching page", ">= 16 bytes", c):
        r.equal("SCSIID.xml caching as sg_modes page 8",
                (str(c[13]), f"{int.from_bytes(c[14:16], 'big')} bytes", on(c[2] & 4), on(not c[2] & 1),
                 on(not c[12] & 0x20)),
                (rows.get("Cache Segments #"), rows.get("Cache Segment Size"), rows.get("Write Cache"),
                 rows.get("Read Cache"), rows.get("Read Look Ahead")))
    if r.check(e is not None and len(e) >= 12, "sg_modes reads the error recovery page", ">= 12 bytes", e):
        r.equal("SCSIID.xml error recovery as sg_modes page 1",
                (on(e[2] & 0x40), on(e[2] & 0x80), on(not e[2] & 1), str(e[3]), str(e[8]),
                 f"{int.from_bytes(e[10:12], 'big')} ms"),
                (rows.get("Automatic Read Reallocation"), rows.get("Automatic Write Reallocation"),
                 rows.get("ECC correction"), rows.get("Read Retry Count"), rows.get("Write Retry Count"),
                 rows.get("Recovery Time Limit")))

    # Refused by the drive: LOG SENSE and READ DEFECT DATA fail for sg_raw as for kelvora-cli.
    r.check(guest.rc("scsi", "sg_raw -r 4 /dev/sdX 4d 00 40 00 00 00 00 00 04 00") not in (0, None),
            "sg_raw: LOG SENSE refused by QEMU's disk", "rc != 0", None)
    r.check(guest.rc("scsi", "sg_raw -r 65535 /dev/sdX 37 00 08 00 00 00 00 ff ff 00") not in (0, None),
            "sg_raw: READ DEFECT DATA refused by QEMU's disk", "rc != 0", None)
    expect_command(guest, r, "scsi", "smart /dev/sdX", 1, "", r"smart: SMART Error : SCSI sense key 0x5.*\n?")
    for args in ("defects /dev/sdX --grown", "defects /dev/sdX --primary --physical"):
        expect_command(guest, r, "scsi", args, 1, "", r"defects: Get Defects Error : SCSI sense key 0x5.*\n?")


CHECKS = {"list": check_list, "identify": check_identify, "smart": check_smart, "features": check_features,
          "selftest": check_selftest, "temp": check_temp, "scan": check_scan, "fourk": check_fourk,
          "nomedium": check_nomedium, "scsi": check_scsi_reports}


def main(argv):
    if len(argv) < 3 or any(c not in CHECKS for c in argv[2:]):
        print(f"usage: {argv[0]} GUEST_OUTPUT {{{','.join(CHECKS)}}}...", file=sys.stderr)
        return 2
    guest = Guest(argv[1])
    r = Report()
    for name in argv[2:]:
        CHECKS[name](guest, r)
    return 1 if r.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
