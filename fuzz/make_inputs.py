#!/usr/bin/env python3
"""Writes the binary seed inputs of the fuzz targets into fuzz/inputs/.

The text seeds are committed as they are; the binary ones are made here
(run it again after changing it, and commit what it writes). Inputs that
once found a fault are committed beside the seeds, named found-*.
"""
import io
import os
import struct
import subprocess
import tempfile
import zipfile
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "inputs")


def put(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data)


def raw_deflate(data, level=9, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    return c.compress(data) + c.flush()


TEXT = b"".join(b"line %d of a sample text that repeats itself\n" % (i % 17) for i in range(120))

# ---- inflate: stored, fixed and dynamic blocks, and several blocks ----
put("inflate", "seed-stored.bin", raw_deflate(TEXT[:300], 0))
put("inflate", "seed-fixed.bin", raw_deflate(TEXT, 6, zlib.Z_FIXED))
put("inflate", "seed-dynamic.bin", raw_deflate(TEXT, 9))
put("inflate", "seed-literals.bin", raw_deflate(bytes(range(256)) * 3, 9, zlib.Z_HUFFMAN_ONLY))
c = zlib.compressobj(9, zlib.DEFLATED, -15)
put("inflate", "seed-blocks.bin", c.compress(TEXT[:2000]) + c.flush(zlib.Z_FULL_FLUSH) + c.compress(TEXT) + c.flush())


# ---- classfile ----
def u2(v):
    return struct.pack(">H", v)


def u4(v):
    return struct.pack(">I", v)


def utf8(s):
    return b"\x01" + u2(len(s)) + s


def minimal_class(name=b"a/Game"):
    return (b"\xca\xfe\xba\xbe" + u2(0) + u2(48) + u2(5) + utf8(name) + b"\x07" + u2(1) +
            utf8(b"java/lang/Object") + b"\x07" + u2(3) + u2(0x0021) + u2(2) + u2(4) +
            u2(0) + u2(0) + u2(0) + u2(0))


def rich_class(name=b"a/Game"):
    pool = [
        utf8(name),                        # 1
        b"\x07" + u2(1),                   # 2 Class a/Game
        utf8(b"java/lang/Object"),         # 3
        b"\x07" + u2(3),                   # 4
        utf8(b"count"),                    # 5
        utf8(b"I"),                        # 6
        utf8(b"<init>"),                   # 7
        utf8(b"()V"),                      # 8
        utf8(b"Code"),                     # 9
        b"\x0c" + u2(7) + u2(8),           # 10 NameAndType <init>()V
        b"\x0a" + u2(4) + u2(10),          # 11 Methodref Object.<init>
        utf8(b"SourceFile"),               # 12
        utf8(b"Game.java"),                # 13
        b"\x03" + u4(7),                   # 14 Integer
        b"\x05" + u4(0) + u4(1),           # 15-16 Long
        b"\x08" + u2(13),                  # 17 String
        utf8(b"ConstantValue"),            # 18
        utf8(b"java/lang/Runnable"),       # 19
        b"\x07" + u2(19),                  # 20
    ]
    code = b"\x2a\xb7" + u2(11) + b"\xb1"  # aload_0 invokespecial return
    code_attr = u2(9) + u4(12 + len(code)) + u2(1) + u2(1) + u4(len(code)) + code + u2(0) + u2(0)
    field = u2(0x0018) + u2(5) + u2(6) + u2(1) + u2(18) + u4(2) + u2(14)
    method = u2(0x0001) + u2(7) + u2(8) + u2(1) + code_attr
    return (b"\xca\xfe\xba\xbe" + u2(3) + u2(45) + u2(len(pool) + 2) + b"".join(pool) +
            u2(0x0021) + u2(2) + u2(4) + u2(1) + u2(20) + u2(1) + field + u2(1) + method +
            u2(1) + u2(12) + u4(2) + u2(13))


put("classfile", "seed-minimal.class", minimal_class())
put("classfile", "seed-rich.class", rich_class())
put("classfile", "seed-other-name.class", minimal_class(b"b/Other"))


# ---- zip: a small suite, stored and deflated entries ----
MANIFEST = (b"Manifest-Version: 1.0\nMIDlet-Name: Game\nMIDlet-Vendor: Maker\nMIDlet-Version: 1.0\n"
            b"MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n"
            b"MIDlet-1: Game, /icon.png, a.Game\n")


def jar(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
    return out.getvalue()


put("zip", "seed-suite.jar", jar([("META-INF/", b"", zipfile.ZIP_STORED),
                                  ("META-INF/MANIFEST.MF", MANIFEST, zipfile.ZIP_DEFLATED),
                                  ("a/Game.class", minimal_class(), zipfile.ZIP_DEFLATED),
                                  ("icon.png", b"i" * 40, zipfile.ZIP_STORED)]))
put("zip", "seed-stored.jar", jar([("META-INF/MANIFEST.MF", MANIFEST, zipfile.ZIP_STORED),
                                   ("a/Game.class", rich_class(), zipfile.ZIP_STORED)]))


# ---- certificate: a self-signed CA with extensions, DER and Base64 ----
with tempfile.TemporaryDirectory() as tmp:
    key, cert = os.path.join(tmp, "k.pem"), os.path.join(tmp, "c.der")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:1024", "-nodes", "-keyout", key, "-outform", "DER",
                    "-out", cert, "-days", "3650", "-subj", "/C=FI/L=Oulu/O=Org/OU=Unit/CN=Signer",
                    "-addext", "keyUsage=critical,keyCertSign", "-addext", "basicConstraints=critical,CA:TRUE",
                    "-set_serial", "0xa1b2c3d4"], check=True, capture_output=True)
    with open(cert, "rb") as f:
        der = f.read()
import base64  # noqa: E402
put("certificate", "seed-ca.der", der)
put("certificate", "seed-ca.b64", base64.b64encode(der))


# ---- queue: AuxFile.dat items (17 fields, big-endian UTF-16 texts) ----
def text(s):
    units = s.encode("utf-16-be")
    return u4(len(units)) + units


def item(index, kind, name, vendor, notify_install, notify_delete, result, times):
    fields = [text(index), kind, b"1", b"0", b"0", text(name), text(vendor), text("/j.jad"),
              text("http://o/j.jad"), text("http://o/j.jar"), text("4096"), text(notify_install),
              text(notify_delete), text(result), text(times), text(""), text("")]
    return b"".join(fields)


put("queue", "seed-items.bin", item("0", b"1", "Game", "Acme", "http://o/notify", "", "900", "20") +
    item("1", b"1", "Racer", "Acme", "http://o/notify", "", "900", "3") +
    item("2", b"2", "Game", "Acme", "", "http://o/deleted", "912", "20"))
put("queue", "seed-empty-text.bin", item("0", b"1", "Clock", "Maker", "http://o/n", "", "900", "1")
    .replace(u4(0), b"\xff\xff\xff\xff", 1))

# ---- securefile: plain .ss, .rh and .ii records (the target enciphers) ----
put("securefile", "seed-ss.bin", b"\x04" + struct.pack("<I", 53) + bytes([1, 2, 3, 4] * 13 + [1]) + b"\0\0\0\0")
put("securefile", "seed-rh.bin", bytes(range(20)))


def utf16le(s):
    units = s.encode("utf-16-le")
    return struct.pack("<i", len(units) // 2 if units else -1) + units


put("securefile", "seed-ii.bin", utf16le("http://o/game.jar") + utf16le("http://o/game.jad") +
    utf16le("Phone Root") + utf16le("Trusted Third Party") + b"\x01")

# ---- push: the daemon's answers ----
put("push", "seed-accepted.bin", b"\x05\x00\x00\x00\x00\x00\x00\x00")
put("push", "seed-refused.bin", b"\x05\x00\xff\xff\x00\x00\x00\x00")
put("push", "seed-short.bin", b"\x05\x00\x01")

# ---- policy: a device file with a phone root and the untrusted domain ----
os.makedirs(os.path.join(HERE, "policy"), exist_ok=True)
with open(os.path.join(HERE, "policy", "seed-devdomain.txt"), "wb") as f:
    f.write(b"domain: phone root\ntype: 2\nrootcert: " + base64.b64encode(der) + b"\n\n"
            b"domain: Untrusted\ntype: 4\n\n"
            b"domaintype: 2\n"
            b"Phone Call: oneshot, session, (oneshot)\n"
            b"Net Access: no, oneshot, session, blanket, (session)\n"
            b"domaintype: 4\n"
            b"Messaging: oneshot, (oneshot)\n")
