"""Writes the encoding names and single-byte tables of the XML reader as C++.

The source is the codec registry of the Python that runs this script: the
modules of its `encodings` package and the alias table
`encodings.aliases`. Their code-page tables were made by Python's gencodec.py
from the Unicode Consortium's mapping files, and Python's own XML parser
reads documents through the same codecs.

- A single-byte table comes from decoding each byte on its own
  (codecs.decode(bytes([b]), codec)); a byte that does not decode is left
  undefined. The tables are those of the codecs that decode through a code
  table (the gencodec modules), and of ascii and latin_1: a declaration of
  "latin1" or "ascii" is read through a table from the declaration on, just
  as expat's own decoder reads one of "ISO-8859-1" or "US-ASCII".
- UTF-8 and UTF-16 in all their spellings are left to expat's own decoders.
- Any other text codec that writes a character in more than one byte is
  named as a multi-byte encoding, so that it is refused by name.
- Codecs for other purposes (base64, zlib, rot13, ...) are left out: their
  names read as unknown encodings.

usage: generate_xml_encoding_tables.py OUTPUT
"""
import codecs
import encodings
import encodings.aliases
import importlib
import pkgutil
import sys

# Codecs that expat decodes itself, by the name expat knows them by.
EXPAT_DECODERS = {"utf_8": "kUtf8", "utf_8_sig": "kUtf8", "utf_16": "kUtf16", "utf_16_le": "kUtf16Le",
                  "utf_16_be": "kUtf16Be"}

# Single-byte codecs that Python implements in C rather than through a table.
BUILT_IN_SINGLE_BYTE = {"ascii", "latin_1"}

# Characters that a multi-byte encoding writes in more than one byte: at
# least one of them, whatever its script (UTF-32 writes even 'a' so).
MULTI_BYTE_PROBES = "a\u00e9\u20ac\u0416\u4e2d\u3042\ud55c"

# Room for a name in the C++ table, its NUL included (EncodingName::name).
NAME_SIZE = 24

UNDEFINED = 0xFFFF


def codec_modules():
    """(name, module) for every codec module of the encodings package that imports here."""
    for info in pkgutil.iter_modules(encodings.__path__):
        try:
            module = importlib.import_module("encodings." + info.name)
        except ImportError:
            continue  # mbcs and oem exist on Windows only
        if hasattr(module, "getregentry"):
            yield info.name, module


def single_byte_table(name):
    """The code point of each byte, UNDEFINED where the byte decodes to nothing."""
    table = []
    for byte in range(256):
        try:
            text = codecs.decode(bytes([byte]), name)
        except UnicodeDecodeError:
            table.append(UNDEFINED)
            continue
        if len(text) != 1 or ord(text) >= UNDEFINED:
            raise SystemExit(f"{name}: byte {byte:#04x} decodes to {text!r}")
        table.append(ord(text))
    # Read as a whole, the bytes must give the same characters: no byte may
    # change how the next one reads.
    whole = bytes(range(256)).decode(name, "replace")
    if [UNDEFINED if c == "\ufffd" else ord(c) for c in whole] != table:
        raise SystemExit(f"{name}: bytes read in a row differ from bytes read one by one")
    return table


def writes_multiple_bytes(name):
    for character in MULTI_BYTE_PROBES:
        try:
            if len(codecs.encode(character, name)) > 1:
                return True
        except UnicodeError:
            pass
    return False


def classify(modules):
    """codec name -> (kind, table or None) for the codecs an XML document may name."""
    kinds = {}
    for name, module in modules:
        info = module.getregentry()
        if not getattr(info, "_is_text_encoding", True):
            continue
        if name in EXPAT_DECODERS:
            kinds[name] = (EXPAT_DECODERS[name], None)
        elif name in BUILT_IN_SINGLE_BYTE or hasattr(module, "decoding_table") or hasattr(module, "decoding_map"):
            kinds[name] = ("kSingleByte", single_byte_table(name))
        elif writes_multiple_bytes(name):
            kinds[name] = ("kMultiByte", None)
    return kinds


def resolve_names(kinds, available):
    """name -> (kind, codec, alias) as the codec registry finds them.

    The registry looks a normalized name up among the aliases first and
    then as a codec's own name; an alias whose codec does not import here
    falls back to its own name as a codec. Names are looked up in lower
    case, so an alias spelt with capitals is never found."""
    names = {}
    for alias, codec in encodings.aliases.aliases.items():
        if alias != alias.lower():
            continue
        found = codec if codec in available else alias
        if found in kinds:
            names[alias] = (kinds[found][0], found, True)
    for name, (kind, _table) in kinds.items():
        names.setdefault(name, (kind, name, False))
    return names


def main(output):
    modules = dict(codec_modules())
    kinds = classify(modules.items())
    names = resolve_names(kinds, modules)
    # Only the tables that a name reaches (latin_1 and iso8859_1 are one).
    tables = sorted({codec for kind, codec, _alias in names.values() if kind == "kSingleByte"})
    if len(tables) > 255:
        raise SystemExit("more tables than a byte can number")
    index = {name: i for i, name in enumerate(tables)}

    version = ".".join(str(part) for part in sys.version_info[:3])
    out = [f"// Generated by generate_xml_encoding_tables.py from the codecs of Python {version}",
           "// (its encodings package and encodings.aliases). Do not edit.",
           '#include "apply/xml_encoding_tables.h"', "",
           "namespace zelvo::apply::tables {", "",
           "const char16_t kSingleByteTables[][256] = {"]
    for name in tables:
        table = kinds[name][1]
        out.append(f"    // {name}")
        out.append("    {")
        for row in range(0, 256, 8):
            out.append("        " + " ".join(f"0x{code:04X}," for code in table[row:row + 8]))
        out.append("    },")
    out.append("};")
    out.append(f"const std::size_t kSingleByteTableCount = {len(tables)};")
    out.append("")
    out.append("const EncodingName kEncodingNames[] = {")
    for name in sorted(names, key=lambda n: n.encode("ascii")):
        kind, codec, alias = names[name]
        if len(name) >= NAME_SIZE:
            raise SystemExit(f"{name}: longer than the table allows")
        table = index.get(codec, 0)
        out.append(f'    {{"{name}", EncodingKind::{kind}, {"true" if alias else "false"}, {table}}},')
    out.append("};")
    out.append(f"const std::size_t kEncodingNameCount = {len(names)};")
    out.append("")
    out.append("}  // namespace zelvo::apply::tables")
    with open(output, "w", encoding="ascii", newline="\n") as target:
        target.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
