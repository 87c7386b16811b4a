"""Random configuration files for the differential test, from a seed.

Files mix sections (DEFAULT among them), header-less files, continued values,
comments and blank lines inside values, percent references, malformed lines,
and values that are literals of every kind (nested, quoted with escapes and
\\N{...} names, big integers, floats, complex numbers) or raw texts.

Kept out, because the program deliberately reads them differently from
configparser and ast.literal_eval (each has its own unit test):
- a backslash at the end of a line, which Python joins to the next line;
  the notation has no such continuation;
- a line indented less than the key line before it right after a malformed
  line (the program compares indentation with the last key line only);
- integers of more than 4300 digits, which Python 3.11 refuses to convert;
- characters assigned after Unicode 14.0, Python 3.11's database (the
  program's tables come from the newer unicode-data package);
- sets of several distinct elements, whose order Python does not fix;
- nesting near 200 brackets, where Python's parser gives up unevenly.
"""
import random
import unicodedata

KEYS = ["a", "b", "c", "Key", "key", "dpdk_mode", "nics", "ptp_domain", "ptp_nic", "x y", "k:1", "k;2", "k#3",
        "ÿkey", "é", "[k", "k]"]
SECTIONS = ["s", "zelvo_config", "qxdpdk_config", "DEFAULT", "default", "Default", "S p", "s]x", "ü", "a=b", "#h"]
WORDS = ["eth0", "hardware", "true", "007", "0000:3b:00.0,0000:3b:00.1", "x # y", "a ; b", "k: v", "a=b", "[x]",
         "None", "...", "set", "1 2", "naïve", "€", "'", '"', "\\", "%%", "Ellipsis", "-", "+", "1_", "0x", "1e"]
BLANKS = [" ", "\t", "  ", "\f", "\xa0", "\u3000"]

_NAMED = None


def _named_characters():
    global _NAMED
    if _NAMED is None:
        _NAMED = []
        for code in range(0x20, 0x30000, 7):
            name = unicodedata.name(chr(code), None)
            if name is not None:
                _NAMED.append((code, name))
    return _NAMED


def _assigned_character(rng):
    while True:
        code = rng.choice([rng.randrange(0x20, 0x80), rng.randrange(0x80, 0x800), rng.randrange(0x800, 0x10000),
                           rng.randrange(0x10000, 0x30000), rng.randrange(0, 0x20)])
        if 0xD800 <= code <= 0xDFFF:
            continue
        if unicodedata.category(chr(code)) != "Cn":
            return chr(code)


class LiteralWriter:
    def __init__(self, rng):
        self.rng = rng

    def blank(self):
        return self.rng.choice(["", "", "", " ", "  ", "\t"])

    def integer(self):
        r = self.rng
        kind = r.randrange(10)
        if kind == 0:
            return str(r.randrange(10 ** r.randrange(19, 120)))
        if kind == 1:
            return r.choice(["0x", "0X"]) + format(r.randrange(1 << r.randrange(1, 200)), "x" if r.random() < .5 else "X")
        if kind == 2:
            return r.choice(["0o", "0O"]) + format(r.randrange(1 << 40), "o")
        if kind == 3:
            return r.choice(["0b", "0B"]) + format(r.randrange(1 << 70), "b")
        if kind == 4:
            return r.choice(["0", "00", "0_0", "000", "1_000", "0x_1f", "0b_1_0", "1__0", "007", "0_7", "0b12", "0o8"])
        if kind == 5:
            digits = str(r.randrange(1, 10 ** 12))
            return "_".join([digits[:2], digits[2:]]) if len(digits) > 2 else digits
        return str(r.randrange(-3, 100000))

    def floating(self):
        r = self.rng
        choice = r.randrange(8)
        if choice == 0:
            return repr(r.uniform(-1e6, 1e6))
        if choice == 1:
            return repr(r.random() * 10.0 ** r.randrange(-330, 308))
        if choice == 2:
            return r.choice(["1.", ".5", "1e3", "1E-3", "2.5e-05", "1e16", "1e400", "1e-400", "0.0001", "0.00001",
                             "1_0.5", "1.5_5", "1e1_0", "00.5", "007.5", "09e1", "1.e5", "1e+16", "123456789012345678.0",
                             "1._5", "1_.5", "1e", "1.5e+", "9007199254740993.0", "0.1", "-0.0", "1e22", "1e-7"])
        if choice == 3:
            return f"{r.randrange(100)}.{r.randrange(1000):03d}e{r.choice(['', '+', '-'])}{r.randrange(40)}"
        return repr(r.choice([0.5, 1.0, 1e16, 1.5e16, 123.456, 1e-5, 0.1 + 0.2, 2 ** 53 + 0.0, 1 / 3]))

    def imaginary(self):
        r = self.rng
        number = r.choice([self.integer, self.floating])().lstrip("-")
        real = r.choice(["", "", f"{r.choice(['', '-', '+'])}{r.randrange(10)}{r.choice(['', '.5', 'e2'])}"])
        sign = r.choice(["+", "-", " + ", " - "])
        image = number + r.choice(["j", "J"])
        return f"{real}{sign}{image}" if real else r.choice(["", "-", "+"]) + image

    def text_body(self, quote, bytes_text):
        r = self.rng
        parts = []
        for _ in range(r.randrange(6)):
            kind = r.randrange(14)
            if kind < 4:
                parts.append(r.choice(["a", "eth0", " ", "é", "€", "😀", "x y", "#", "%", "%%", "\t"] if not bytes_text
                                      else ["a", "b c", "#", "%", "~"]))
            elif kind == 4:
                parts.append(r.choice(["\\n", "\\t", "\\r", "\\\\", "\\'", '\\"', "\\a", "\\b", "\\f", "\\v", "\\0",
                                       "\\7", "\\77", "\\777", "\\400", "\\08", "\\q", "\\8", "\\ "]))
            elif kind == 5:
                parts.append("\\x" + format(r.randrange(256), "02x" if r.random() < .5 else "02X"))
            elif kind == 6:
                parts.append(r.choice(["\\x4", "\\xg0", "\\u12", "\\U00110000", "\\U0010FFFF", "\\N", "\\N{}",
                                       "\\N{SPACE", "\\N{NO SUCH NAME}", "\\u0000"]))
            elif kind == 7 and not bytes_text:
                code = ord(_assigned_character(r))
                parts.append(r.choice([f"\\u{code:04x}" if code < 0x10000 else f"\\U{code:08x}", f"\\U{code:08X}"]))
            elif kind == 8 and not bytes_text:
                parts.append(r.choice(["\\ud800", "\\udfff", "\\ud83d\\ude00"]))
            elif kind == 9 and not bytes_text:
                code, name = r.choice(_named_characters())
                name = r.choice([name, name.lower(), name.title()])
                parts.append("\\N{" + name + "}")
            elif kind == 10 and not bytes_text:
                parts.append(r.choice(["\\N{HANGUL SYLLABLE GA}", "\\N{hangul syllable GAG}", "\\N{HANGUL SYLLABLE ga}",
                                       "\\N{CJK UNIFIED IDEOGRAPH-4E00}", "\\N{cjk unified ideograph-9FFF}",
                                       "\\N{CJK UNIFIED IDEOGRAPH-4e00}", "\\N{CJK UNIFIED IDEOGRAPH-20000}",
                                       "\\N{LF}", "\\N{nbsp}", "\\N{BYTE ORDER MARK}", "\\N{END OF LINE}",
                                       "\\N{LATIN CAPITAL LETTER GHA}", "\\N{ SPACE}"]))
            elif kind == 11 and not bytes_text:
                parts.append(_assigned_character(r).replace("\\", "x"))
            elif kind == 12:
                parts.append("'" if quote == '"' else '"')
            else:
                parts.append(r.choice(["\\\\n", "a\\\\"]))
        return "".join(parts)

    def text(self):
        r = self.rng
        bytes_text = r.random() < 0.2
        prefix = r.choice(["", "", "", "r", "R", "u", "U"]) if not bytes_text else r.choice(["b", "B", "br", "Rb", "bR"])
        if r.random() < 0.03:
            prefix = r.choice(["f", "ur", "bu", "x"])
        quote = r.choice(["'", '"'])
        triple = r.random() < 0.15
        body = self.text_body(quote, bytes_text)
        if "r" in prefix.lower():
            body = body.replace("\\" + quote, quote + quote)
            if body.endswith("\\") and not body.endswith("\\\\"):
                body += "x"
        if triple:
            if r.random() < 0.4:
                body += "\n" + self.text_body(quote, bytes_text)
            body = body.replace(quote * 3, quote)
            if body.endswith(quote):
                body += "z"
            return prefix + quote * 3 + body + quote * 3
        body = body.replace(quote, "\\" + quote) if "r" not in prefix.lower() else body.replace(quote, "")
        body = body.replace("\\\\" + quote, "\\\\x" + quote)
        return prefix + quote + body + quote

    def scalar(self):
        r = self.rng
        kind = r.randrange(12)
        if kind < 2:
            return self.integer()
        if kind < 4:
            return self.floating()
        if kind == 4:
            return self.imaginary()
        if kind < 8:
            text = self.text()
            if r.random() < 0.15:
                text += self.blank() + self.text()
            return text
        if kind == 8:
            return r.choice(["True", "False", "None", "...", "set()", "set( )", "(set)()", "true", "Ellipsis", "-True",
                             "+1", "- 1", "--1", "-(1)", "(-1)+2j", "-(1+2j)", "1+2", "2j+1", "1+-2j"])
        if kind == 9:
            return r.choice(["-", "+", ""]) + self.integer()
        return r.choice(["-", ""]) + self.floating()

    def hashable(self, depth):
        if depth > 0 and self.rng.random() < 0.2:
            return "(" + ", ".join(self.hashable(depth - 1) for _ in range(self.rng.randrange(3))) + ",)"
        if self.rng.random() < 0.03:
            return self.value(depth)  # sometimes unhashable
        return self.scalar()

    def items(self, elements, separator=", "):
        sep = self.rng.choice([separator, separator.strip(), separator + " ", f"{separator.strip()}\n{self.rng.choice(['', '  ', '# r'])}\n"])
        out = sep.join(elements)
        if elements and self.rng.random() < 0.3:
            out += ","
        return out

    def value(self, depth=3):
        r = self.rng
        if depth <= 0 or r.random() < 0.45:
            return self.scalar()
        kind = r.randrange(7)
        count = r.randrange(5)
        b = self.blank
        if kind == 0:
            return "[" + b() + self.items([self.value(depth - 1) for _ in range(count)]) + b() + "]"
        if kind == 1:
            elements = [self.value(depth - 1) for _ in range(count)]
            if count == 1:
                return "(" + elements[0] + ",)"
            return "(" + self.items(elements) + ")"
        if kind == 2:
            pairs = [f"{self.hashable(depth - 1)}{b()}:{b()}{self.value(depth - 1)}" for _ in range(count)]
            if count > 1 and r.random() < 0.3:
                pairs.append(r.choice(["1: 'one'", "True: 'true'", "1.0: 'float'", "(1+0j): 'c'", "0: 0", "-0.0: 'z'"]))
            return "{" + self.items(pairs) + "}"
        if kind == 3:
            # One distinct element, possibly spelled several ways.
            element = r.choice(["1", "True", "1.0", "(1+0j)", "0x1", "'a'", "(1, 'a')", "b'a'", "None", "..."])
            same = {"1": ["True", "1.0", "0b1"], "True": ["1"], "1.0": ["1"], "(1+0j)": ["1"], "0x1": ["1"]}
            elements = [element] + [r.choice(same.get(element, [element])) for _ in range(r.randrange(3))]
            if r.random() < 0.05:
                elements.append("[1]")
            return "{" + self.items(elements) + "}"
        if kind == 4:
            return "(" + b() + self.value(depth - 1) + b() + ")"
        if kind == 5:
            return ", ".join(self.value(depth - 1) for _ in range(max(count, 1))) + r.choice(["", ","])
        return r.choice(["[" * 30 + "]" * 30, "(" * 20 + "1" + ")" * 20, "[1, [2, [3, [4]]]]", "{(1, (2, (3,))): [{}]}",
                         "[1 2]", "[1,,2]", "(,)", "{1: 2, 3}", "{,}", "[1] [0]", "'a' b'b'", "'a' 'b' \"c\"",
                         "1 # remark", "[1, # remark\n2]", "(1,\n\n2)"])

    def mutate(self, text):
        r = self.rng
        if not text:
            return text
        at = r.randrange(len(text))
        choice = r.randrange(3)
        if choice == 0:
            return text[:at] + text[at + 1:]
        if choice == 1:
            return text[:at] + r.choice("[](){}:,'\"#\\%=+-. \tjxe0_") + text[at:]
        return text[:at] + text[at:][::-1]


class FileWriter:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.literals = LiteralWriter(self.rng)
        self.lines = []
        self.key_indent = 0

    def end(self):
        return self.rng.choice(["\n"] * 12 + ["\r\n", "\r"])

    def add(self, text):
        self.lines.append(text)

    def comment(self, indent=""):
        self.add(indent + self.rng.choice(["#", ";", "# comment", "; x = 1", "#[s]", "   # deep"]))

    def value_text(self):
        r = self.rng
        kind = r.randrange(20)
        if kind < 9:
            text = self.literals.value()
        elif kind < 12:
            text = r.choice(WORDS) + r.choice(["", "", " " + r.choice(WORDS)])
        elif kind < 15:
            text = self.reference()
        elif kind == 15:
            text = ""
        elif kind == 16:
            text = self.literals.value() + r.choice([" # remark", " #", "  # [x]", " ; not a remark"])
        else:
            text = self.literals.mutate(self.literals.value())
        if "\\\n" in text:
            text = text.replace("\\\n", "\\x\n")
        return text.rstrip("\\") if text.endswith("\\") and not text.endswith("\\\\") else text

    def reference(self):
        r = self.rng
        parts = [r.choice(["", "x", "50", "a b"])]
        for _ in range(r.randrange(1, 3)):
            parts.append(r.choice([f"%({r.choice(KEYS)})s", "%%", "%(a)s", "%(b)s", "%(nosuch)s", "%", "%x",
                                   "%(a", "%()s", "%(a)d", "%(Key)s"]))
            parts.append(r.choice(["", " ", "-", "'q'"]))
        return "".join(parts)

    def key_line(self, key):
        r = self.rng
        indent = r.choice(["", "", "", "", " ", "\t"])
        self.key_indent = len(indent)
        equals = r.choice(["=", " = ", " =", "= ", "\t=\t", "  =  "])
        value = self.value_text()
        first, *rest = value.split("\n")
        self.add(indent + key + r.choice(["", "", " ", "\xa0"]) + equals + first + r.choice(["", "", " ", "\t"]))
        for line in rest:
            self.continuation(line, indent)
        if r.random() < 0.15:
            self.continuation(self.value_text().split("\n")[0], indent)

    def continuation(self, text, indent):
        r = self.rng
        if r.random() < 0.15:
            self.add(r.choice(["", "  ", "\t"]))
        if r.random() < 0.1:
            self.comment(r.choice(["", "  "]))
        deeper = indent + r.choice(["  ", "\t", "    ", " \u3000"])
        self.add(deeper + text if text.strip() else r.choice(["", deeper]))

    def malformed(self):
        r = self.rng
        indent = " " * self.key_indent if r.random() < 0.5 else ("\t" if self.key_indent else "")
        if self.key_indent == 1 and indent == "\t":
            indent = " "
        self.add(indent + r.choice(["garbage", "[]", "= value", " = x", "[unclosed", "no equals here", "[]]", "\xa0x"]))

    def section(self):
        r = self.rng
        self.add(r.choice(["", "", " "]) + "[" + r.choice(SECTIONS) + "]" + r.choice(["", "", " # c", "x", " ]"]))
        self.key_indent = 0
        for _ in range(r.randrange(6)):
            self.body_line()

    def body_line(self):
        r = self.rng
        kind = r.randrange(30)
        if kind == 0:
            self.comment(r.choice(["", "  "]))
        elif kind == 1:
            self.add(r.choice(["", " ", "\t"]))
        elif kind == 2 and r.random() < 0.4:
            self.malformed()
        else:
            self.key_line(r.choice(KEYS))

    def build(self):
        r = self.rng
        for _ in range(r.randrange(3)):
            r.choice([self.comment, lambda: self.add("")])()
        if r.random() < 0.12:
            for _ in range(r.randrange(1, 5)):
                self.body_line()
        for _ in range(r.randrange(4)):
            self.section()
        text = "".join(line + self.end() for line in self.lines)
        if text and r.random() < 0.2:
            text = text.rstrip("\r\n")
        return text


def generate(seed):
    return FileWriter(seed).build()
