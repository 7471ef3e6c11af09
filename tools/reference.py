#!/usr/bin/env python3
"""The exact reference model of Pirwen's arithmetic and display contract.

Every value here is an exact rational (fractions.Fraction) with a sign, and
every rounding is written out from its definition:
  - each extended step rounds to a 64-bit significand, nearest with ties to
    even, with gradual underflow down to 2^-16445, and overflows to infinity
    where the rounded result would exceed (2 - 2^-63) * 2^16383;
  - a store into a double register rounds to 53 bits, nearest with ties to
    even, with gradual underflow down to 2^-1074, and faults from
    2^1024 - 2^970 on.
It shares no code and no table with the C++ core: the power-of-ten tables are
derived here.

Usage:
  tools/reference.py hex TEXT...        the values of texts, as C++ hex literals
  tools/reference.py vectors DIR        writes the golden vectors into DIR
"""
import math
import os
import random
import sys
from fractions import Fraction

# --- Values ---------------------------------------------------------------------

INF = "inf"  # the magnitude of an infinity


class Value:
    """A signed extended or double value: neg and a magnitude, which is a
    Fraction >= 0 or INF. Negative zero is neg=True, mag=0."""

    __slots__ = ("neg", "mag")

    def __init__(self, neg, mag):
        self.neg, self.mag = bool(neg), mag

    def __eq__(self, other):
        return (self.neg, self.mag) == (other.neg, other.mag)

    def is_zero(self):
        return self.mag == 0

    def is_inf(self):
        return self.mag == INF

    def signed(self):
        return -self.mag if self.neg else self.mag

    def __repr__(self):
        return f"Value({'-' if self.neg else '+'}{self.mag})"


def floor_log2(x):
    """floor(log2 x) for a Fraction x > 0."""
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if e >= 0:
        if x.numerator < x.denominator << e:
            e -= 1
    elif x.numerator << -e < x.denominator:
        e -= 1
    return e


def round_to_quantum(x, q_exp):
    """x (Fraction >= 0) rounded to a multiple of 2^q_exp, nearest, ties to even;
    returns the integer multiple."""
    scaled = x / Fraction(2) ** q_exp
    n, r = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * r
    if twice > scaled.denominator or (twice == scaled.denominator and n % 2 == 1):
        n += 1
    return n


def round_half_even(x):
    """A Fraction >= 0 rounded to an integer, nearest with ties to even."""
    return round_to_quantum(x, 0)


EXT_MIN_NORMAL_EXP = -16382
EXT_QUANTUM_EXP = -16445  # the smallest subnormal extended value is 2^-16445
EXT_MAX = (2 - Fraction(1, 2 ** 63)) * Fraction(2) ** 16383


def round_extended(mag):
    """A magnitude rounded as one x87 operation rounds it (64-bit significand)."""
    if mag == INF or mag == 0:
        return mag
    e = floor_log2(mag)
    q_exp = max(e, EXT_MIN_NORMAL_EXP) - 63
    rounded = round_to_quantum(mag, q_exp) * Fraction(2) ** q_exp
    return INF if rounded > EXT_MAX else rounded


def ext(neg, mag):
    return Value(neg, round_extended(mag))


DOUBLE_LIMIT = Fraction(2) ** 1024 - Fraction(2) ** 970


class StoreOverflow(Exception):
    pass


def store_double(v):
    """The store of an extended value into a double register."""
    if v.is_inf() or v.mag >= DOUBLE_LIMIT:
        raise StoreOverflow()
    if v.mag == 0:
        return Value(v.neg, Fraction(0))
    e = floor_log2(v.mag)
    q_exp = max(e, -1022) - 52
    return Value(v.neg, round_to_quantum(v.mag, q_exp) * Fraction(2) ** q_exp)


# --- Arithmetic on signed values, each rounded once -----------------------------

def add(a, b):
    if a.is_inf() or b.is_inf():
        raise ValueError("no infinity reaches the arithmetic")
    s = a.signed() + b.signed()
    if s == 0:
        # An exact zero sum is -0 only when both addends are -0.
        return Value(a.neg and b.neg and a.is_zero() and b.is_zero(), Fraction(0))
    return ext(s < 0, abs(s))


def negate(a):
    return Value(not a.neg, a.mag)


def sub(a, b):
    return add(a, negate(b))


def mul(a, b):
    return ext(a.neg != b.neg, a.mag * b.mag)


def div(a, b):
    return ext(a.neg != b.neg, a.mag / b.mag)


def sqrt(a):
    """The square root of a >= 0 (or -0), correctly rounded to 64 bits."""
    if a.is_zero():
        return Value(a.neg, Fraction(0))
    x = a.mag
    # sqrt(x) = sqrt(x * 4^k) / 2^k with x * 4^k an integer of at least 140 bits.
    k = max(0, (140 - floor_log2(x)) // 2 + 1)
    scaled = x * Fraction(4) ** k
    assert scaled.denominator == 1
    root = math.isqrt(scaled.numerator)
    exact = root * root == scaled.numerator
    # root has at least 70 bits: round it to 64 with a sticky bit from the rest.
    drop = root.bit_length() - 64
    kept, rest = divmod(root, 1 << drop)
    half = 1 << (drop - 1)
    if rest > half or (rest == half and (not exact or kept % 2 == 1)):
        kept += 1
    return Value(False, Fraction(kept) * Fraction(2) ** (drop - k))


# --- Bit patterns ------------------------------------------------------------------

def extended_bits(v):
    """The 80-bit x87 encoding as 20 hexadecimal digits: sign and exponent,
    then the 64-bit significand."""
    sign = 0x8000 if v.neg else 0
    if v.is_inf():
        return f"{sign | 0x7FFF:04X}8000000000000000"
    if v.mag == 0:
        return f"{sign:04X}{0:016X}"
    e = floor_log2(v.mag)
    if e < EXT_MIN_NORMAL_EXP:
        significand = v.mag / Fraction(2) ** EXT_QUANTUM_EXP
        assert significand.denominator == 1
        return f"{sign:04X}{significand.numerator:016X}"
    significand = v.mag / Fraction(2) ** (e - 63)
    assert significand.denominator == 1 and significand.numerator >> 63 == 1
    return f"{sign | (e + 16383):04X}{significand.numerator:016X}"


def from_extended_bits(text):
    """The value of a finite extended encoding with its integer bit set or a
    zero exponent; None for the others (infinities, NaNs, unnormals)."""
    se, significand = int(text[:4], 16), int(text[4:], 16)
    neg, exponent = se >> 15 == 1, se & 0x7FFF
    if exponent == 0:
        return Value(neg, Fraction(significand) * Fraction(2) ** EXT_QUANTUM_EXP)
    if exponent == 0x7FFF or significand >> 63 == 0:
        return None
    return Value(neg, Fraction(significand) * Fraction(2) ** (exponent - 16383 - 63))


def double_bits(v):
    sign = 1 << 63 if v.neg else 0
    if v.mag == 0:
        return f"{sign:016X}"
    e = floor_log2(v.mag)
    if e < -1022:
        fraction = v.mag / Fraction(2) ** -1074
        assert fraction.denominator == 1
        return f"{sign | fraction.numerator:016X}"
    significand = v.mag / Fraction(2) ** (e - 52)
    assert significand.denominator == 1
    return f"{sign | (e + 1023) << 52 | (significand.numerator - (1 << 52)):016X}"


def from_double_bits(bits):
    neg, exponent, fraction = bits >> 63 == 1, (bits >> 52) & 0x7FF, bits & ((1 << 52) - 1)
    assert exponent != 0x7FF
    if exponent == 0:
        return Value(neg, Fraction(fraction) * Fraction(2) ** -1074)
    return Value(neg, Fraction(fraction + (1 << 52)) * Fraction(2) ** (exponent - 1075))


def hex_literal(v):
    """A C++ long double hexadecimal literal of a finite value."""
    sign = "-" if v.neg else ""
    if v.mag == 0:
        return f"{sign}0.0L"
    e = floor_log2(v.mag)
    significand = v.mag / Fraction(2) ** (e - 63)
    return f"{sign}0x{significand.numerator:016X}p{e - 63:+d}L"


# --- Scaling by powers of ten -------------------------------------------------

LOW = [round_extended(Fraction(10) ** i) for i in range(32)]
MIDDLE = [round_extended(Fraction(10) ** (32 * j)) for j in range(16)]
HIGH = [round_extended(Fraction(10) ** (512 * m)) for m in range(10)]


def scale(v, k):
    """ScaleByPowerOfTen: up to three rounded steps by table powers."""
    if k == 0:
        return v
    if k >= 5120:
        return Value(False, INF)
    if k <= -5120:
        return Value(False, Fraction(0))
    n = abs(k)
    factors = [LOW[n % 32]]
    if (n // 32) % 16:
        factors.append(MIDDLE[(n // 32) % 16])
    if n // 512:
        factors.append(HIGH[n // 512])
    mag = v.mag
    for f in factors:
        if mag == INF:
            break
        mag = round_extended(mag * f if k > 0 else mag / f)
    return Value(v.neg, mag)


# --- Reading ------------------------------------------------------------------------

class ConvertError(Exception):
    pass


def convert_message(text):
    return b"'" + text + b"' is not a valid floating point value"


def parse_syntax(text, separator):
    """Splits a text (bytes) into (negative, integer digits, fraction digits,
    exponent), or raises ConvertError."""
    i, n = 0, len(text)
    digits = b"0123456789"
    while i < n and text[i:i + 1] == b" ":
        i += 1
    negative = False
    if i < n and text[i:i + 1] in (b"+", b"-"):
        negative = text[i:i + 1] == b"-"
        i += 1
    start = i
    while i < n and text[i:i + 1] in digits and text[i:i + 1] != b"":
        i += 1
    integer = text[start:i]
    fraction = b""
    has_separator = False
    if i < n and text[i] == separator:
        has_separator = True
        i += 1
        start = i
        while i < n and text[i:i + 1] in digits:
            i += 1
        fraction = text[start:i]
    if not integer and not has_separator:
        raise ConvertError()
    exponent = 0
    if i < n and text[i:i + 1] in (b"E", b"e"):
        i += 1
        negative_exponent = False
        if i < n and text[i:i + 1] in (b"+", b"-"):
            negative_exponent = text[i:i + 1] == b"-"
            i += 1
        # Digits are read while the exponent so far is below 500.
        while i < n and text[i:i + 1] in digits and exponent < 500:
            exponent = exponent * 10 + text[i] - 48
            i += 1
        if i < n and text[i:i + 1] in digits:
            raise ConvertError()
        if negative_exponent:
            exponent = -exponent
    while i < n and text[i:i + 1] == b" ":
        i += 1
    if i != n:
        raise ConvertError()
    return negative, integer, fraction, exponent


def parse(text, separator=ord(".")):
    """ParseNumber: the extended value of a text (bytes), or ConvertError."""
    negative, integer, fraction, exponent = parse_syntax(text, separator)
    m = Fraction(0)
    for d in integer + fraction:
        m = round_extended(m * 10)
        m = round_extended(m + (d - 48))
        if m == INF:
            raise ConvertError()  # the digits alone overflowed
    v = scale(Value(False, m), exponent - len(fraction))
    if v.is_inf():
        raise ConvertError()
    return Value(negative, v.mag)


# --- Writing ------------------------------------------------------------------------

def decimal_digits(v):
    """Step 2 and 3 of the writing: (digits as a string, decimal exponent)."""
    e = floor_log2(v.mag)
    E = (e * 19728 >> 16) + 1
    while True:
        S = round_half_even(scale(Value(False, v.mag), 18 - E).mag)
        if S >= 10 ** 18:
            S = round_half_even(round_extended(Fraction(S, 10)))
            E += 1
        if S >= 10 ** 17:
            break
        E -= 1
    digits = str(S)
    assert len(digits) == 18
    kept = digits[:15]
    if digits[15] >= "5":
        kept = str(int(kept) + 1)
        if len(kept) == 16:  # the carry ran past the first digit
            kept = "1"
            E += 1
    return kept.rstrip("0"), E


def tenth_step_decides(v):
    """True when the writing of v divides S by ten and the rounding of that
    quotient decides its 15 digits: truncating it would change them."""
    e = floor_log2(v.mag)
    E = (e * 19728 >> 16) + 1
    S = round_half_even(scale(Value(False, v.mag), 18 - E).mag)
    if S < 10 ** 18:
        return False
    rounded = round_half_even(round_extended(Fraction(S, 10)))
    truncated = S // 10
    return rounded != truncated and (str(rounded)[:15] != str(truncated)[:15] or
                                     (str(rounded)[15] >= "5") != (str(truncated)[15] >= "5"))


def halfway_step_decides(v):
    """True when the scaled value of step 2 lies exactly halfway between two
    integers and the rounding of that tie decides the 15 digits: rounding it
    down instead would change them."""
    e = floor_log2(v.mag)
    E = (e * 19728 >> 16) + 1
    scaled = scale(Value(False, v.mag), 18 - E).mag
    if scaled.denominator != 2 or not 10 ** 17 <= scaled < 10 ** 18 - 1:
        return False
    rounded, down = round_half_even(scaled), scaled.numerator // 2
    return (str(rounded)[15] >= "5") != (str(down)[15] >= "5")


def layout(negative, digits, E, separator):
    sep = chr(separator)
    n = len(digits)
    text = "-" if negative else ""
    if E > 15 or E < -3:
        text += digits[0]
        if n > 1:
            text += sep + digits[1:]
        text += "E" + str(E - 1)
    elif E >= 1:
        text += digits[:E] + "0" * max(0, E - n)
        if n > E:
            text += sep + digits[E:]
    else:
        text += "0" + sep + "0" * -E + digits
    return text.encode("latin-1")


def format_bits(bits, separator=ord(".")):
    """FormatNumber of an extended encoding (20 hexadecimal digits)."""
    se, significand = int(bits[:4], 16), int(bits[4:], 16)
    neg, exponent = se >> 15 == 1, se & 0x7FFF
    if exponent == 0:
        return b"0"
    if exponent == 0x7FFF:
        if significand << 1 & ((1 << 64) - 1) == 0 or significand >> 63 == 0:
            return b"-INF" if neg else b"INF"
        return b"NAN"
    if significand >> 63 == 0:
        return b"NAN"  # an unnormal: the unit takes it as an invalid operand
    return format_value(from_extended_bits(bits), separator)


def format_value(v, separator=ord(".")):
    if v.is_inf():
        return b"-INF" if v.neg else b"INF"
    if v.mag == 0 or floor_log2(v.mag) < EXT_MIN_NORMAL_EXP:
        return b"0"
    digits, E = decimal_digits(v)
    return layout(v.neg, digits, E, separator)


# --- Keys ---------------------------------------------------------------------------

MESSAGES = {
    "EInvalidOp": b"Invalid floating point operation",
    "EZeroDivide": b"Floating point division by zero",
    "EOverflow": b"Floating point overflow",
}


class KeyError_(Exception):
    def __init__(self, cls, message):
        super().__init__(cls)
        self.cls, self.message = cls, message


KEY_NAMES = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", "=", "/", "*", "-", "+", "clear",
             "1/x", "x2", "sqrt", "%", "neg"]
ZERO = Value(False, Fraction(0))


class Calculator:
    def __init__(self, separator=ord(".")):
        self.first = self.second = self.result = ZERO
        self.pending = b""
        self.separator = separator

    def read(self, display):
        try:
            return parse(display, self.separator)
        except ConvertError:
            raise KeyError_("EConvertError", convert_message(display))

    @staticmethod
    def store(v):
        try:
            return store_double(v)
        except StoreOverflow:
            raise KeyError_("EOverflow", MESSAGES["EOverflow"])

    @staticmethod
    def divide(a, b):
        if b.is_zero():
            cls = "EInvalidOp" if a.is_zero() else "EZeroDivide"
            raise KeyError_(cls, MESSAGES[cls])
        return div(a, b)

    def press(self, key, display):
        """The display's next text, or KeyError_ with the registers as the
        steps before the failing one left them."""
        if key in "1234567890." and len(key) == 1:
            return display + key.encode()
        if key == "clear":
            return b" "
        if key in ("/", "*", "-", "+"):
            self.pending = key.encode()
            self.first = self.store(self.read(display))
            return b""
        if key == "=":
            self.second = self.store(self.read(display))
            if self.pending:
                a, b = self.first, self.second
                r = {b"+": add, b"-": sub, b"*": mul, b"/": self.divide}[self.pending](a, b)
                self.result = self.store(r)
            return format_value(self.result, self.separator)
        self.pending = b""
        self.first = self.store(self.read(display))
        x = self.first
        if key == "1/x":
            r = self.divide(Value(False, Fraction(1)), x)
        elif key == "x2":
            r = mul(x, x)
        elif key == "sqrt":
            if x.neg and not x.is_zero():
                raise KeyError_("EInvalidOp", MESSAGES["EInvalidOp"])
            r = sqrt(x)
        elif key == "%":
            r = div(x, Value(False, Fraction(100)))
        elif key == "neg":
            r = negate(x)
        else:
            raise ValueError(key)
        return format_value(r, self.separator)


# --- Text in vector files -------------------------------------------------------

def quoted(data):
    """Bytes as a quoted text: printable ASCII as it is, \\" and \\\\ for a quote
    and a backslash, \\xHH for any other byte."""
    out = ['"']
    for b in data:
        if b in (0x22, 0x5C):
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append(f"\\x{b:02X}")
    return "".join(out) + '"'


def separator_name(separator):
    return quoted(bytes([separator]))


# --- The golden vectors ---------------------------------------------------------

def rng(name):
    return random.Random("pirwen-" + name)


def digits(r, count, first_nonzero=False):
    s = "".join(r.choice("0123456789") for _ in range(count))
    if first_nonzero and s:
        s = r.choice("123456789") + s[1:]
    return s


def parse_cases():
    r = rng("parse")
    texts = [
        "", " ", "12", "  12  ", "+12", "0012", "-12", "- 12", "+-12", "12-", "12.", ".5", "-.5", ".", "+.",
        "-.", "-0", "1e3", "1E3", "1E+3", "1e0003", "1e-3", "1e", "1E+", "1e-", "e3", "E", "+e3", "1 e3",
        "1e 3", "1e3x", "1e3 ", "1e4932", "1.2e4932", "1e4999", "1e5000", "1e-5000", "1e-4999", "1e-4940",
        "1..2", "1.2.3", "1,5", "1,000", "\t12", "INF", "NAN", "0x1A", "12a", "1e499", "1e500", "1e0499",
        "1e4999999", "00000000000000000000000000001e-5", "9999999999999999999", "18446744073709551615",
        "18446744073709551616", "1.18973149535723176502e4932", "1.18973149535723176508e4932",
        "3.64519953188247460253e-4951", "1.82259976594123730126e-4951", "1e-4951", "4e-4951", "3e-4951",
        "\xa012", "1\x002", "%s%n", "1e+-3", "--1", "0.1", "0.2", "0.3", "2.5E-7",
        "1.7976931348623157E308", "1.7976931348623158E308", "1.7976931348623159E308", "4.9E-324",
    ]
    for t in texts:
        yield ord("."), t.encode("latin-1")
    for t in ["1,5", "1.5", "-2,5E1", ",5", ",", "1,2,3", "1,5 ", "0,1"]:
        yield ord(","), t.encode()
    # Long mantissas, and exponents up to +-4999.
    for _ in range(900):
        integer = digits(r, r.randint(0, 60))
        fraction = digits(r, r.randint(0, 60))
        if not integer and not fraction:
            integer = "7"
        exponent = r.choice(["", f"E{r.randint(-4999, 4999)}", f"e-{r.randint(0, 400)}", f"e{r.randint(0, 400)}",
                             f"E+{r.randint(4000, 4999)}", f"E-{r.randint(4000, 4999)}"])
        sign = r.choice(["", "", "-", "+"])
        sep = r.choice([".", ","])
        text = (sign + integer + (sep + fraction if fraction or r.random() < 0.2 else "") + exponent)
        yield ord(sep), text.encode()
    # Combined exponents (exponent less fraction digits) at the clamp, with
    # digits that make a large mantissa.
    for _ in range(500):
        fraction_count = r.randint(20, 300)
        combined = r.choice([r.randint(-5119, -4950), r.randint(4950, 4999), r.randint(-5300, -5100)])
        exponent = combined + fraction_count
        if exponent > 4999:
            fraction_count = exponent - 4999 + fraction_count
            exponent = 4999
            combined = exponent - fraction_count
        if exponent < -4999:
            continue
        integer = digits(r, r.randint(0, 5), True)
        fraction = digits(r, fraction_count)
        yield ord("."), f"{integer}.{fraction}E{exponent}".encode()
    for count in (150, 160, 200):
        for exponent in (-4900, -4950, -4960, -4999, 4999 - count):
            yield ord("."), ("0.1" + "0" * count + f"E{exponent}").encode()
            yield ord("."), ("9" * count + "." + "9" * count + f"E{exponent}").encode()
    # Texts near the top and bottom of the extended range.
    for _ in range(300):
        mantissa = digits(r, r.randint(1, 25), True)
        point = r.randint(1, len(mantissa))
        exponent = r.choice([r.randint(4925, 4940), r.randint(-4960, -4925)])
        yield ord("."), f"{mantissa[:point]}.{mantissa[point:]}E{exponent}".encode()
    # Short texts as typed and written.
    for _ in range(600):
        mantissa = digits(r, r.randint(1, 17), True)
        point = r.randint(0, len(mantissa))
        exponent = r.choice(["", "", f"E{r.randint(-330, 330)}", f"E-{r.randint(1, 20)}"])
        yield ord("."), (mantissa[:point] + "." + mantissa[point:] + exponent).encode()
    # Syntax: random strings over the characters that matter.
    alphabet = ["1", "9", "0", ".", ",", "e", "E", "+", "-", " ", "x", "\t", "\xff"]
    for _ in range(500):
        text = "".join(r.choice(alphabet) for _ in range(r.randint(0, 8)))
        yield r.choice([ord("."), ord(",")]), text.encode("latin-1")


def write_parse(out):
    out.write(HEADER["parse"])
    for separator, text in parse_cases():
        try:
            result = extended_bits(parse(text, separator))
        except ConvertError:
            result = "EConvertError"
        out.write(f"parse {separator_name(separator)} {quoted(text)} {result}\n")


def random_double(r):
    return from_double_bits(r.getrandbits(64) & ~(0x7FF << 52) | r.randint(0, 0x7FE) << 52)


def random_extended(r, low, high):
    significand = r.getrandbits(64) | 1 << 63
    return Value(r.random() < 0.5, Fraction(significand) * Fraction(2) ** (r.randint(low, high) - 63))


def format_cases():
    r = rng("format")
    values = []
    # Doubles from every part of the range, as "=" shows them.
    values += [random_double(r) for _ in range(1200)]
    # The two ranges where the first estimate is one too high.
    for low, high in ((Fraction(2) ** -877, Fraction(10) ** -264), (Fraction(2) ** -681, Fraction(10) ** -205)):
        for _ in range(200):
            x = low + (high - low) * Fraction(r.getrandbits(60), 1 << 60)
            values.append(store_double(Value(False, x)))
        values.append(store_double(Value(False, low)))
        values.append(store_double(Value(False, high)))
    # Values whose 18-digit integer reaches 10^18: just below powers of ten.
    for k in range(-330, 330, 2):
        p = Fraction(10) ** k
        for ulps in (1, 2, 3, 40):
            v = Value(False, round_extended(p))
            e = floor_log2(v.mag)
            values.append(Value(r.random() < 0.5, v.mag - ulps * Fraction(2) ** (e - 63)))
        if k <= 308:
            values.append(store_double(Value(False, p)))
    # 15-digit halfway cases, and carries past the first digit.
    for _ in range(300):
        kept = r.randint(10 ** 14, 10 ** 15 - 1)
        exponent = r.randint(-25, 25)
        exact = (Fraction(kept * 10 + 5) * Fraction(10) ** (exponent - 1))
        values.append(ext(False, exact))
        values.append(store_double(Value(False, exact)))
    # Values whose S / 10 step must round, not truncate, to give the right
    # 15 digits: S = 10 X + r with r >= 5 and X ending in 499.
    found = [from_double_bits(0x4E7B592DB349D6AA)]  # 1.179696246405185e70
    while len(found) < 160:
        X = r.randint(10 ** 14, 10 ** 15 - 1) * 1000 + 499
        exact = Fraction(10 * X + r.randint(5, 9)) * Fraction(10) ** r.randint(-320, 300)
        for v in (ext(False, exact), store_double(ext(False, exact)) if exact < DOUBLE_LIMIT else None):
            if v is not None and tenth_step_decides(v):
                found.append(Value(r.random() < 0.5, v.mag))
    values += found
    for nines in range(1, 19):
        for exponent in (-5, 0, 15, 16, 300):
            values.append(ext(False, (Fraction(10) ** nines - Fraction(1, 2)) * Fraction(10) ** (exponent - nines)))
    # Extended values with all 64 bits in use, across the whole range.
    values += [random_extended(r, -16382, 16383) for _ in range(800)]
    values += [random_extended(r, -1100, -1022) for _ in range(150)]  # below the double range
    values += [random_extended(r, 1023, 1030) for _ in range(100)]
    # Between the largest double and the overflow midpoint, and around it.
    largest = Fraction(2) ** 1024 - Fraction(2) ** 971
    for k in range(60):
        values.append(ext(False, largest + (DOUBLE_LIMIT - largest) * k / 60))
    values += halfway_cases()
    cases = [(ord("."), extended_bits(v)) for v in values]
    cases += [(ord(","), extended_bits(v)) for v in values[:300]]
    # Encodings that arithmetic never produces.
    for bits in ("7FFF8000000000000000", "FFFF8000000000000000", "7FFFC000000000000000", "FFFFC000000000000001",
                 "7FFF4000000000000000", "7FFF0000000000000000", "00000000000000000001", "80000000000000000000",
                 "00008000000000000000", "3FFF0000000000000000", "00000000000000000000"):
        cases.append((ord("."), bits))
    return cases


def halfway_cases():
    """Values whose step-2 scaled value is an exact tie X + 1/2 with X odd and
    ending in 499, so that only rounding the tie up gives the right 16th digit.
    Without scaling (K = 0) the value is the tie itself; with K > 0 the one
    exact multiplication cannot give it (2X + 1 would be a multiple of 5);
    with K < 0 the rounding of the quotient can."""
    r = rng("format-halfway")
    found = []
    for X in (144115188075854499, 999999999999998499):  # the first from "144115188075854499.5" as typed
        found.append(Value(False, Fraction(2 * X + 1, 2)))
    tries = 0
    while len(found) < 40:
        tries += 1
        assert tries < 100000, "no halfway cases found"
        X = r.randint(10 ** 14, 10 ** 15 - 1) * 1000 + 499
        k = r.randint(1, 4900)
        target = ext(False, (Fraction(X) + Fraction(1, 2)) * Fraction(10) ** k)
        for v in (target, store_double(target) if target.mag < DOUBLE_LIMIT else None):
            if v is not None and halfway_step_decides(v):
                found.append(Value(r.random() < 0.5, v.mag))
    return found


def write_format(out):
    out.write(HEADER["format"])
    for separator, bits in format_cases():
        out.write(f"format {separator_name(separator)} {bits} {quoted(format_bits(bits, separator))}\n")


def write_scale(out):
    out.write(HEADER["scale"])
    r = rng("scale")
    for _ in range(2500):
        v = random_extended(r, -200, 200) if r.random() < 0.7 else random_extended(r, -16382, 16383)
        k = r.choice([r.randint(-40, 40), r.randint(-600, 600), r.randint(-5200, 5200), r.randint(-4950, 4950)])
        if r.random() < 0.1:
            v = Value(False, Fraction(r.randint(1, 10 ** 19)))
        out.write(f"scale {extended_bits(v)} {k} {extended_bits(scale(v, k))}\n")


def write_store(out):
    out.write(HEADER["store"])
    r = rng("store")
    values = []
    for _ in range(800):
        values.append(random_extended(r, -1100, 1030))
    for _ in range(600):
        values.append(random_extended(r, -1080, -1018))  # gradual underflow
    for _ in range(200):
        values.append(random_extended(r, 1020, 1024))  # the overflow limit
    # Exact ties and their neighbours, at both ends and in the middle.
    for base in (Fraction(2) ** 1024 - Fraction(2) ** 970, Fraction(2) ** -1075, 3 * Fraction(2) ** -1075,
                 Fraction(2) ** -1022 - Fraction(2) ** -1075, 1 + Fraction(2) ** -53, 1 + 3 * Fraction(2) ** -53):
        e = floor_log2(base)
        for ulps in range(-3, 4):
            values.append(Value(r.random() < 0.5, base + ulps * Fraction(2) ** (e - 63)))
    values += [Value(True, Fraction(0)), Value(False, Fraction(0)), Value(False, INF), Value(True, INF)]
    for v in values:
        try:
            result = double_bits(store_double(v))
        except StoreOverflow:
            result = "EOverflow"
        out.write(f"store {extended_bits(v)} {result}\n")


TYPED = [b"1E300", b"1E400", b"1E-400", b"-1E-400", b"1.7976931348623157E308", b"1.7976931348623158E308",
         b"1.7976931348623159E308", b"4.9E-324", b"1E-160", b"1E-200", b"1E-300", b"1E10", b"1E308", b"-5",
         b"-0", b"0.1", b"0.2", b"1E200", b"12..", b"", b"abc", b"1,5", b"1.5", b"2.5E-7",
         b"9.99999999999999E-5", b"562949953421312.5", b"-3", b"1E4932", b"0,25"]


def key_sequences():
    r = rng("keys")
    scripted = [
        "=", "5 =", "1 2 + 3 = = =", "1 2 + =", "7 + - 2 =", "1 2 . . +", "clear 5 +", "clear =",
        "9 + clear 1 =", "1 + 2 = 4", "8 + 2 x2 =", "+ 1/x", "1 / 3 = * 3 =", "5 0 %", "3 1/x",
        "5 / 0 =", "0 / 0 =", "0 1/x", "4 neg sqrt", "0 neg", '"1E300" x2 * "1E300" =', '"1E400" +',
        '"1.7976931348623157E308" + 0 = +', '"-5" / 0 =', '5 / "-0" =', "5 / 0 = clear 2 =", '"1E-400" 1/x',
        '"-1E-400" sqrt', '"1E308" + "1E308" =', '"1E300" / "1E-300" =', '"1E308" * 1 0 =', '"1E400" =',
        '"1.7976931348623158E308" +', '"1.7976931348623159E308" +', '"1E200" x2 +', '"1E-200" * "1E-200" =',
        '"1E-160" * "1E-160" =', '"1E-300" / "1E10" =', '"4.9E-324" 1/x', '"4.9E-324" x2', '"-1E-400" neg',
        "1 . 5 +", '"0.1" + "0.2" =', "2 sqrt x2", "1 0 0 % % % %", '"-0" + "-0" =', '"-0" - 0 =',
        '"-0" * 5 =', "5 - 5 =", '"-1E-200" * "1E-200" =',
    ]
    for s in scripted:
        yield ord("."), s
    yield ord(","), "1 . 5 +"
    yield ord(","), "1 / 4 = + 1 ="
    yield ord(","), '"0,25" + 1 ='
    tokens = KEY_NAMES + ["x2", "sqrt", "1/x", "=", "=", "+", "*", "/", "-"]
    for i in range(400):
        sep = ord(",") if i % 5 == 4 else ord(".")
        seq = []
        for _ in range(r.randint(3, 14)):
            if r.random() < 0.15:
                typed = r.choice(TYPED)
                seq.append(quoted(typed))
            else:
                seq.append(r.choice(tokens))
        yield sep, " ".join(seq)
    # A square root whose scaled value in the writing is an exact tie,
    # 277515765227740499.5: rounding it up to its even neighbour decides the
    # 16th digit, and with it the 15th.
    yield ord("."), '"7.701499994993838E34" sqrt'


def tape_tokens(tape):
    """Splits a tape of key names and quoted texts (no blanks inside quotes)."""
    out = []
    for token in tape.split():
        if token.startswith('"'):
            out.append(("text", unquote(token)))
        else:
            out.append(("key", token))
    return out


def unquote(token):
    assert token[0] == '"' and token[-1] == '"'
    body, out, i = token[1:-1], bytearray(), 0
    while i < len(body):
        c = body[i]
        if c == "\\" and body[i + 1] in '"\\':
            out.append(ord(body[i + 1]))
            i += 2
        elif c == "\\" and body[i + 1] == "x":
            out.append(int(body[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(ord(c))
            i += 1
    return bytes(out)


def write_keys(out):
    out.write(HEADER["keys"])
    for number, (separator, tape) in enumerate(key_sequences(), 1):
        calc = Calculator(separator)
        display = b""
        out.write(f"tape {number} {separator_name(separator)}\n")
        for kind, token in tape_tokens(tape):
            outcome = "ok"
            if kind == "text":
                display, name = token, quoted(token)
            else:
                name = token
                try:
                    display = calc.press(token, display)
                except KeyError_ as error:
                    outcome = f"{error.cls} {quoted(error.message)}"
            pending = calc.pending.decode() if calc.pending else "none"
            out.write(f"key {name} {quoted(display)} {double_bits(calc.first)} {double_bits(calc.second)} "
                      f"{double_bits(calc.result)} {pending} {outcome}\n")


HEADER = {
    "parse": "# parse SEPARATOR TEXT RESULT\n"
             "# ParseNumber of TEXT under the decimal separator SEPARATOR: the 80-bit value as 20 hexadecimal\n"
             "# digits (sign and exponent, then the 64-bit significand), or EConvertError.\n",
    "format": "# format SEPARATOR VALUE TEXT\n"
              "# FormatNumber of the 80-bit VALUE (20 hexadecimal digits) under SEPARATOR.\n",
    "scale": "# scale VALUE K RESULT\n"
             "# ScaleByPowerOfTen(VALUE, K); VALUE and RESULT as 80-bit encodings.\n",
    "store": "# store VALUE RESULT\n"
             "# The store of the 80-bit VALUE into a double register: the double's 64 bits as 16 hexadecimal\n"
             "# digits, or EOverflow.\n",
    "keys": "# tape NUMBER SEPARATOR, then one line per token:\n"
            "# key TOKEN DISPLAY FIRST SECOND RESULT PENDING OUTCOME\n"
            "# TOKEN is a key name, or a quoted text that replaces the display. After it: the display, the\n"
            "# registers FirstOperand, SecondOperand and ResultValue as doubles (16 hexadecimal digits), the\n"
            "# pending operator (+ - * / or none), and ok or the error's class and quoted message.\n"
            "# Every tape starts on a fresh calculator with an empty display.\n",
}
COMMON = ("# Pirwen golden vectors, written by tools/reference.py; see docs/numbers.md.\n"
          "# Texts are quoted: printable ASCII as it is, \\\" and \\\\ for a quote and a backslash, \\xHH for any\n"
          "# other byte.\n")
for name in HEADER:
    HEADER[name] = COMMON + HEADER[name]

WRITERS = {"parse": write_parse, "format": write_format, "scale": write_scale, "store": write_store,
           "keys": write_keys}


def main(argv):
    if len(argv) >= 2 and argv[1] == "hex":
        for t in argv[2:]:
            print(f'{{"{t}", {hex_literal(parse(t.encode()))}}},')
        return 0
    if len(argv) == 3 and argv[1] == "vectors":
        os.makedirs(argv[2], exist_ok=True)
        for name, write in WRITERS.items():
            with open(os.path.join(argv[2], name + ".txt"), "w", newline="\n") as out:
                write(out)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
