"""Random service templates and records for the differential test of the
XML rewrite. Templates are written as text so that every odd corner of the
syntax can appear: comments, processing instructions, character data
sections, references, declarations and encodings.

Left out on purpose, because the pipeline of xml_oracle.py cannot stand for
the program there:
- tab, line feed and carriage return written as references inside attribute
  values: the program keeps them as references so that they survive a new
  read; the reference pipeline writes the raw characters;
- a carriage return written as a reference inside a text: the reference
  pipeline reads its own output again and turns it into a line feed;
- names beyond ASCII: ElementTree writes them as references, which names
  cannot hold, and its output no longer parses;
- entity declarations: the program refuses them;
- namespaces: ElementTree renames their prefixes.
"""

import random

TAG_CHILDREN = {
    None: ["Core", "Core", "CPU", "Network", "Ptp", "Logger", "Service", "Other"],
    "Core": ["KernelNetworkMode", "DPDK", "NetworkBufferQueueDepthRX", "NetworkBufferQueueDepthTX", "Other",
             "ConductorCore"],
    "DPDK": ["ConductorCore", "ConductorCore", "VirtualInterfacePollingCore", "MainCore", "MaxRxQueues",
             "MaxTxQueues", "Other"],
    "CPU": ["ForbiddenCore", "ForbiddenCore", "Other"],
    "Network": ["DPDK", "DPDK", "Other"],
    "Ptp": ["LockPtpConfiguration", "DomainNumber", "InterfaceName", "TimeStamping", "Extra"],
    "Logger": ["Debug", "Debug", "Level", "Other"],
    "Service": ["Name", "Other", "a-b.c_d"],
}

WORDS = ["1", "42", "Socket", "DPDK", "eth0", "a & b", "x<y", "p>q", 'say "hi"', "it's", "caf\u00e9",
         "\u4e2d\u6587", "\U0001F600", "\u20ac5", "tab\there", "nbsp\u00a0in", "line\u2028sep", "nel\u0085x"]
COMMENT_WORDS = ["note", "caf\u00e9", "\u00e9t\u00e9", "a & b", "<tag>", "x > y", '"q"', "\u4e2d",
                 "\U0001F600", "-x", "\t", "\u00a0"]
LATIN1_WORDS = ["caf\u00e9", "\u00e9t\u00e9", "\u00a0", "\u00fc"]
# Words for the other single-byte code pages: Cyrillic, Central European,
# Greek, and signs that only some of them hold.
CODE_PAGE_WORDS = ["\u043f\u0440\u0438\u0432\u0435\u0442", "\u0141\u00f3d\u017a", "\u03b1\u03b2",
                   "\u0152uvre", "\u00c7a \u00df", "\u2122\u2030"]

# Single-byte code pages by family, each with spellings of its name that the
# codec registry resolves to it.
CODE_PAGES = {
    "windows": [("cp1252", ["windows-1252", "Windows-1252", "cp1252", "WINDOWS_1252"]),
                ("cp1251", ["windows-1251", "CP1251"]), ("cp1250", ["windows-1250"])],
    "iso-8859": [("iso8859_15", ["ISO-8859-15", "iso8859_15", "latin9", "L9"]),
                 ("iso8859_2", ["ISO-8859-2", "latin2"]), ("iso8859_5", ["ISO_8859-5", "cyrillic"])],
    "koi8": [("koi8_r", ["KOI8-R", "koi8_r"]), ("koi8_u", ["KOI8-U"])],
    "mac": [("mac_roman", ["macintosh", "MacRoman"]), ("mac_cyrillic", ["mac-cyrillic", "maccyrillic"])],
    "dos": [("cp437", ["IBM437", "cp437", "ibm437"]), ("cp850", ["IBM850"]), ("cp866", ["cp866", "IBM866"])],
}

# Other spellings of the encodings that expat knows by one name only.
ALIASES = {
    "utf-8": [("utf-8", ["utf8", "UTF8", "u8", "utf_8"]), ("utf-8-sig", ["UTF-8-SIG"])],
    "utf-16": [("utf-16", ["utf16", "UTF16", "u16", "utf_16"]), ("utf-16-le", ["utf_16le", "UnicodeLittleUnmarked"])],
    "latin-1": [("latin-1", ["latin1", "latin-1", "L1", "iso8859-1", "ISO_8859_1"])],
    "ascii": [("ascii", ["ascii", "ASCII", "us_ascii", "ANSI_X3.4-1968"])],
}


class Case:
    def __init__(self, template, record, windows, features):
        self.template = template  # bytes
        self.record = record      # dict of Python values
        self.windows = windows
        self.features = features  # set of names, for the counts


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.features = set()
        self.encoding = "utf-8"
        self.newline = "\n"

    # -- character-level pieces -------------------------------------------

    def representable(self, text):
        try:
            text.encode(self.encoding)
            return True
        except UnicodeEncodeError:
            return False

    def word(self):
        word = self.rng.choice(WORDS + LATIN1_WORDS + CODE_PAGE_WORDS)
        if not self.representable(word):
            # Characters the encoding cannot hold are written as references.
            self.features.add("charref")
            return "".join(c if self.representable(c) else f"&#{ord(c)};" for c in escape_text(word))
        return escape_text(word)

    def text(self, indent):
        """A piece of content text, as it is written in the template."""
        r = self.rng.random()
        if r < 0.35:
            return self.newline + indent
        if r < 0.45:
            return ""
        if r < 0.55:
            self.features.add("white-space text")
            return self.rng.choice(["   ", "\t", "\n\t\n", " \n  \n", "\u00a0\n\u00a0"]) if self.representable(
                "\u00a0") else "\t \n"
        if r < 0.65:
            self.features.add("multi-line text")
            lines = [self.word() for _ in range(self.rng.randint(2, 4))]
            joiner = self.rng.choice(["\n", "\n\n", "\n   \n", "\n\t"])
            return joiner.join(lines)
        if r < 0.72:
            self.features.add("cdata")
            inner = self.rng.choice(["<raw & text>", "]]", "a]b", "\n  x\n", ""])
            return self.word() + "<![CDATA[" + inner + "]]>"
        if r < 0.77:
            self.features.add("charref")
            return self.rng.choice(["&#233;", "&#x20AC;", "&#9;x", "a&#10;b", "&#xA0;", "&lt;&gt;&amp;&quot;&apos;"])
        return self.word()

    def comment(self):
        self.features.add("comment")
        words = [w for w in COMMENT_WORDS if self.representable(w)]
        parts = [self.rng.choice(words) for _ in range(self.rng.randint(1, 4))]
        if self.rng.random() < 0.4:
            self.features.add("multi-line comment")
            parts.insert(1, self.rng.choice(["\n", "\n\n", "\n   \n", "\n\t  "]))
        return "<!--" + " " + " ".join(parts) + " -->"

    def pi(self):
        self.features.add("pi")
        return self.rng.choice(["<?target data?>", "<?php echo 1; ?>", "<?x?>"])

    def attributes(self):
        result = ""
        names = self.rng.sample(["a", "name", "id", "b-c", "d.e", "f_g"], self.rng.randint(0, 3))
        for name in names:
            self.features.add("attribute")
            value = self.rng.choice(["1", "x &amp; y", "&lt;v&gt;", "it's", "caf\u00e9", "", "sp  ace",
                                     "raw\ttab", "a\nb", "&#233;", "q&quot;q"])
            if not self.representable(value):
                value = "&#233;"
            if self.rng.random() < 0.3:
                result += f" {name}='{value.replace(chr(39), '&apos;')}\"'"
            else:
                result += f' {name}="{value}"'
        return result

    # -- structure --------------------------------------------------------

    def misc(self, indent):
        """What may stand between elements: text, a comment or a PI."""
        out = self.text(indent)
        r = self.rng.random()
        if r < 0.15:
            out += self.comment() + self.text(indent)
        elif r < 0.22:
            out += self.pi() + self.text(indent)
        return out

    def element(self, tag, depth, indent):
        children_tags = TAG_CHILDREN.get(tag, [])
        count = self.rng.randint(0, 4) if children_tags and depth < 4 else 0
        opening = f"<{tag}{self.attributes()}"
        if count == 0:
            r = self.rng.random()
            if r < 0.15:
                return opening + "/>"
            return opening + ">" + self.text(indent) + f"</{tag}>"
        inner = indent + self.rng.choice(["\t", "  ", "    "])
        out = opening + ">"
        for _ in range(count):
            child = self.rng.choice(children_tags)
            if child == "Core":
                self.features.add("two Core") if "one Core" in self.features else self.features.add("one Core")
            out += self.misc(inner) + self.element(child, depth + 1, inner)
        return out + self.misc(indent) + f"</{tag}>"

    def declared_encoding(self):
        """The codec of the document, and its declaration: None, or the encoding name it gives (None: none)."""
        kind = self.rng.choice(["utf-8"] * 6 + ["iso-8859-1", "us-ascii", "utf-16"] + ["code page"] * 3 + ["alias"] * 2)
        if kind in ("code page", "alias"):
            table = CODE_PAGES if kind == "code page" else ALIASES
            family = self.rng.choice(sorted(table))
            codec, names = self.rng.choice(table[family])
            self.features.add(f"encoding {family} {kind}")
            return codec, (self.rng.choice(names),)
        if kind == "utf-8" and self.rng.random() >= 0.7:
            return kind, None
        name = {"utf-8": self.rng.choice(["UTF-8", "utf-8", None]), "iso-8859-1": "ISO-8859-1",
                "us-ascii": "US-ASCII", "utf-16": "UTF-16"}[kind]
        self.features.add(f"encoding {kind}")
        return kind, (name,)

    def document(self):
        self.encoding, declaration = self.declared_encoding()
        self.newline = "\r\n" if self.rng.random() < 0.1 else "\n"
        prolog = ""
        if declaration is not None:
            name = declaration[0]
            prolog = '<?xml version="1.0"' + (f' encoding="{name}"' if name else "") + "?>\n"
        if self.rng.random() < 0.2:
            prolog += self.comment() + "\n"
        if self.rng.random() < 0.15:
            self.features.add("doctype")
            prolog += self.rng.choice(["<!DOCTYPE NorqConfig>\n",
                                       "<!DOCTYPE NorqConfig [ <!ELEMENT NorqConfig ANY> ]>\n",
                                       '<!DOCTYPE NorqConfig SYSTEM "norq.dtd">\n'])
        if self.rng.random() < 0.2:
            prolog += self.pi() + "\n"
        body = self.element_root()
        epilog = ""
        if self.rng.random() < 0.2:
            epilog += "\n" + self.comment()
        if self.rng.random() < 0.2:
            epilog += "\n" + self.pi()
        text = (prolog + body + epilog + "\n").replace("\n", self.newline)
        return text.encode(self.encoding)

    def element_root(self):
        return self.element_named_root("NorqConfig" if self.rng.random() < 0.9 else "Root")

    def element_named_root(self, name):
        count = self.rng.randint(0, 6)
        out = f"<{name}{self.attributes()}>"
        for _ in range(count):
            child = self.rng.choice(TAG_CHILDREN[None])
            if child == "Core":
                self.features.add("two Core") if "one Core" in self.features else self.features.add("one Core")
            out += self.misc("\t") + self.element(child, 1, "\t")
        return out + self.misc("") + f"</{name}>"

    # -- records ----------------------------------------------------------

    def core_list(self):
        r = self.rng.random()
        if r < 0.3:
            return None
        cores = [self.rng.randint(0, 63) for _ in range(self.rng.randint(0, 3))]
        if r < 0.4:
            self.features.add("tuple")
            return tuple(cores)
        if r < 0.45:
            return [self.rng.choice(["7", "caf\u00e9", "a&b"])]
        return cores

    def scalar(self):
        return self.rng.choice([None, 0, 512, -3, 2 ** 40, 0.5, 1e16, 2.5e-05, 1000.0, True, False, "", "auto",
                                "a & <b>", "caf\u00e9", "two\nlines", [1, 2], ["x", "it's"], (5,)])

    def record(self):
        record = {"dpdk_mode": self.rng.choice([True, False, False, 1, 0, "", "yes"])}
        for key in ["conductor_cores", "virtual_interface_polling_core", "main_core", "forbidden_cores"]:
            record[key] = self.core_list()
        for key in ["network_buffer_queue_depth_rx", "network_buffer_queue_depth_tx", "max_rx_queues",
                    "max_tx_queues"]:
            record[key] = self.scalar() if self.rng.random() < 0.5 else None
        record["use_ptp"] = self.rng.choice([True, True, False, None, 0, "", [1]])
        record["ptp_domain"] = self.rng.choice([None, 0, 127, 24])
        record["ptp_nic"] = self.rng.choice([None, "", "eth1", "caf\u00e9 & <x>", "a\"b"])
        record["timestamp_mode"] = self.rng.choice([None, "hardware", "software"])
        return {k: v for k, v in record.items() if v is not None or self.rng.random() < 0.5}


def escape_text(word):
    return word.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;" if "]]" in word else ">")


def generate(seed):
    generator = Generator(seed)
    template = generator.document()
    record = generator.record()
    windows = generator.rng.random() < 0.2
    if windows:
        generator.features.add("windows")
    return Case(template, record, windows, generator.features)


def record_json(record):
    """The record in the form the xml_apply tool reads: tuples as {"tuple": [...]}."""
    def convert(value):
        if isinstance(value, tuple):
            return {"tuple": [convert(v) for v in value]}
        if isinstance(value, list):
            return [convert(v) for v in value]
        return value
    return {key: convert(value) for key, value in record.items()}
