#!/usr/bin/env python3
"""Match-quality benchmark of the offline lookup: a synthetic register and a customer list in
labelled classes of the ways lists write companies, with per row the corporation it means (truth)
and what a careful person holding the register decides with certainty (ideal: that number, or
blank); then the batch tool's offline run, scored per class.

    tests/bench/match_bench.py run BUILD_DIR [--seed N] [--corporations N] [--rows-per-class N]
                                             [--work DIR] [--show N]
    tests/bench/match_bench.py generate OUT_DIR [--seed N] [--corporations N] [--rows-per-class N]
    tests/bench/match_bench.py score OUT_DIR [--show N]

run       generates into DIR (default: a temporary folder, removed afterwards), imports the register
          with BUILD_DIR/bin/quorrel-cli --import into a db folder of its own (qrl_data.db copied
          from BUILD_DIR/bin/db), completes the list with --offline --report and scores it.
generate  writes the register ({pp}_{romaji}_all_20261130.zip, one per prefecture, 30 fields,
          CR LF, UTF-8), the list (list.csv: cp932, CR LF, header 会社名,住所,法人番号) and the side
          file (truth.tsv: line, class, truth, ideal, name, address, number).
score     reads OUT_DIR/truth.tsv, OUT_DIR/report.csv and OUT_DIR/result.csv of a run made there.

Defaults: seed 1, 150,000 corporations in six prefectures, 150 rows per class (about 4,000
rows); the same seed and sizes give the same files. Per class the table counts the rows, correct
(the ideal number written), wrong (any other number written, also where the ideal is blank), blank
(no number written) and the rows whose ideal is a number, with correct as a share of them; then
the rows per state of the report. --show N lists up to N wrong and N missed rows of each class.
The exit status is 0 whether or not the targets are met: no wrong number in any class, and every
class at >= 95 % of its ideal. Standard library only.

The classes (each row names one corporation, written as the class says; unless the class is about
namesakes, the only one of its name in its city):
  exact                 as registered
  width_space           full/half-width letters, digits and katakana, spaces in the name or address
  moved                 an older street of the same city
  closed_alone          a closed corporation
  form_abbrev_paren     (株) （株） (有) （有）
  form_abbrev_other     ㈱ ㈲ (同) (資) (名) (一社) (一財) (公社) (公財) (福) (医) (学) (宗) NPO法人 (特非) (農)
  form_dropped          the name without its legal form
  form_other_side       株式会社X for X株式会社 and the other way round
  marks                 － - ‐ ― ｰ for ー, ・ dropped or half width
  variant_kanji         髙/高, 﨑/崎, 齋/斎, 邊/辺, 濵/浜, either side holding the variant
  branch_suffix         a branch, department or honorific after the name (東京支店, 経理部 御中, 様)
  street_namesakes      one of several of the same name in the city, told apart by the street
  english_name          the register's English name, case and punctuation written otherwise
  kana_name             the reading as bank transfers write it (ｶ)ｷﾕ-ﾌﾞﾋﾞｼﾞﾖﾝ)
  former_form           有限会社X at the street of 株式会社X (a change of legal form)
  city_reading          市川市, 市原市, 余市町 without its county, 南相馬市原町区, 廿日市市, 伊達市, 府中市, a
                        designated city with or without its ward
  merged_city           a municipality merged since (田無市, 保谷市, 清水市, 浜北市): the street decides
  new_wards             浜松市中央区, 浜名区, 天竜区 (codes 22138-22140)
  no_prefecture         the address without its prefecture
  street_written        1丁目24-25, 1-24-25, 一丁目24番地25, a building, floor or room after it
  postal_code           a postal code before the address, with or without 〒 and its hyphen
  number_only           a corporate number alone (a few not registered: ideal blank)
Rows whose ideal is blank, and traps that invite a wrong number:
  not_registered        a company the register lacks, with a near namesake
  namesake_no_street    two open namesakes in the city, the address without a street
  hidden                a corporation hidden from the site's search
  trap_closed_at_street the row's street is a closed namesake's, an open one stands elsewhere (ideal:
                        the closed one)
  trap_shortened_name   the row's name is unique in the city, its street another corporation's whose
                        name the row's shortens (truth: that one; ideal blank)
  trap_postal_code      a postal code without 〒 before an address whose name has a namesake in
                        another prefecture (ideal: never that one)
"""

import argparse
import csv
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
from collections import Counter, defaultdict
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import synthetic_register as sr  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]
STATES = ("一致", "一致（閉鎖）", "複数候補", "該当なし", "番号一致", "番号なし", "対象外")

# ---------------------------------------------------------------------------------------------------
# Keys of the careful reader: what two names are when their writing is seen through

_MARKS = re.compile("[ー‐―−–—ｰ-]")
_SMALL = str.maketrans("ァィゥェォッャュョヮヵヶ", "アイウエオツヤユヨワカケ")


def plain(text):
    """NFKC, case folded, no white space: the exact name."""
    return "".join(unicodedata.normalize("NFKC", text).casefold().split())


def fold(text):
    """The plain key with marks and variant kanji folded: long-vowel marks and dashes one form,
    middle dots dropped, variant kanji standard."""
    return sr.standard_kanji(_MARKS.sub("ー", plain(text)).replace("・", ""))


def kana_key(text):
    """A reading compared: full-width katakana, small kana large, marks folded."""
    text = plain(text)
    text = "".join(chr(ord(ch) + 0x60) if "ぁ" <= ch <= "ゖ" else ch for ch in text)
    return _MARKS.sub("ー", text.translate(_SMALL)).replace("・", "")


_EN_FORMS = re.compile(r"[\s,.]*\b(co[.,\s]*ltd|corporation|corp|inc|k[.\s]*k|llc|g[.\s]*k|limited|ltd)[.\s]*$")


def en_key(text):
    """An English name compared: case, width, spaces and punctuation folded, the legal form off."""
    text = unicodedata.normalize("NFKC", text).casefold().replace("&", " and ")
    return re.sub(r"[^0-9a-z]", "", _EN_FORMS.sub("", text))


# ---------------------------------------------------------------------------------------------------
# How lists write names and addresses

def _half_width_kana():
    table = {}
    for code in range(0xFF66, 0xFF9E):
        table.setdefault(unicodedata.normalize("NFKC", chr(code)), chr(code))
    for code in range(0xFF66, 0xFF9E):
        for mark in "ﾞﾟ":
            full = unicodedata.normalize("NFKC", chr(code) + mark)
            if len(full) == 1:
                table.setdefault(full, chr(code) + mark)
    return table


HALF_KANA = _half_width_kana()


def half_width_kana(text):
    return "".join(HALF_KANA.get(ch, ch) for ch in text)


def bank_kana(reading):
    """A reading as bank transfers write it: half width, no small kana, - for ー."""
    return half_width_kana(reading.translate(_SMALL).replace("ー", "-"))


def half_digits(text):
    return text.translate(str.maketrans("０１２３４５６７８９－", "0123456789-"))


def building(r):
    """A building, floor or room as lists add it after the street."""
    return r.choice([" " + r.choice(sr.KATAKANA_HEADS)[0] + "ビル" + str(r.randint(2, 9)) + "F",
                     " 第" + str(r.randint(2, 5)) + r.choice(["山田", "中央", "駅前"]) + "ビル" + str(r.randint(1, 9)) +
                     "0" + str(r.randint(1, 9)) + "号室",
                     "\u3000" + r.choice(sr.KATAKANA_HEADS)[0] + "ビル" + sr.full_width(str(r.randint(2, 9))) + "階"])


def street_text(street, style, r):
    """A street as lists write it, in half-width digits: dash (1丁目24-25), all_dash (1-24-25), kanji
    (一丁目24番地25 and a building) or building (1丁目24番25号 and a building)."""
    n = street.numbers
    if street.chome:
        if style == "dash":
            body = f"{n[0]}丁目" + "-".join(map(str, n[1:]))
        elif style == "all_dash":
            body = "-".join(map(str, n))
        elif style == "kanji":
            body = f"{sr.kanji_number(n[0])}丁目{n[1]}番地" + "".join(map(str, n[2:]))
        else:
            body = f"{n[0]}丁目{n[1]}番" + "".join(f"{x}号" for x in n[2:])
    elif style in ("dash", "all_dash"):
        body = "-".join(map(str, n))
    elif style == "kanji":
        body = f"{n[0]}番地" + "".join(f"の{x}" for x in n[1:])
    else:
        body = f"{n[0]}番地" + "".join(map(str, n[1:]))
    return street.town + body + (building(r) if style in ("kanji", "building") else "")


def list_bytes(text):
    """cp932 as a Windows program writes it: 髙 and 﨑 as IBM extension characters."""
    out = bytearray()
    for ch in text:
        encoded = ch.encode("cp932")
        out += IBM_EXTENSION.get(ch, encoded) if 0xED <= encoded[0] <= 0xEE else encoded
    return bytes(out)


def _ibm_extension():
    table = {}
    for high in range(0xFA, 0xFD):
        for low in range(0x40, 0xFD):
            try:
                table.setdefault(bytes([high, low]).decode("cp932"), bytes([high, low]))
            except UnicodeDecodeError:
                pass
    return table


IBM_EXTENSION = _ibm_extension()


# ---------------------------------------------------------------------------------------------------
# Rows

@dataclass
class Row:
    label: str
    name: str = ""
    address: str = ""
    number: str = ""
    truth: str = ""
    ideal: str = ""
    # What the row says, as a careful reader takes it.
    core: str = None        # the name's core, trailing words already set aside
    form: str = None        # the legal form written (its group), None when left out
    before: bool = None
    spelled: str = None     # the name with its legal form written out, as the register would write it
    trailing: bool = False  # a branch, department or honorific followed the name
    english: str = None
    kana: str = None        # the kana name without its legal-form mark
    kana_mark: str = None   # that mark (ｶ for ｶ) or (ｶ)
    area: tuple = ()        # ((prefecture, city code or None), ...)
    street: tuple = None    # the street's key


def address_of(corporation, street=None, with_prefecture=True, city_name=None):
    return ((corporation.pref_name if with_prefecture else "") + (city_name or corporation.city.name) +
            (street if street is not None else corporation.street.text()))


def plain_row(label, corporation):
    """The corporation's row as the register writes it."""
    return Row(label, name=corporation.name, address=address_of(corporation), truth=corporation.number,
               core=corporation.core, form=corporation.form.group, before=corporation.before,
               spelled=corporation.name, area=((corporation.city.pref, corporation.city.code),),
               street=corporation.street.key())


# ---------------------------------------------------------------------------------------------------
# The careful reader

class Reader:
    """What a careful person holding the register decides for a row: candidates are the corporations
    (not hidden) in the row's area whose name matches at some level (0 exact; 1 marks or variant
    kanji; 2 the legal form on the other side or left out; 3 trailing words set aside; the English
    or the kana name); a former legal form counts only at the row's street when nothing else is a
    candidate. With a street, one candidate of the best level at that street is the corporation,
    open or closed; a looser one there, or another corporation there whose name the row's shortens,
    leaves the row undecided. Otherwise the one open candidate of the best level, or the one closed
    one when none is open."""

    def __init__(self, corporations):
        self.by_core = defaultdict(list)
        self.by_english = defaultdict(list)
        self.by_kana = defaultdict(list)
        self.by_block = defaultdict(list)
        self.by_number = {}
        for c in corporations:
            c.key_core = fold(c.core)
            c.key_plain = plain(c.name)
            self.by_core[c.key_core].append(c)
            if c.english:
                self.by_english[en_key(c.english)].append(c)
            if c.furigana:
                self.by_kana[kana_key(c.furigana)].append(c)
            self.by_block[(c.city.pref,) + c.street.key()].append(c)
            self.by_number[c.number] = c

    @staticmethod
    def in_area(c, area):
        return (c.city.pref, c.city.code) in area or (c.city.pref, None) in area

    def level(self, row, c):
        if row.english is not None:
            return 4
        if row.kana is not None:
            return 4 if c.form.kana == row.kana_mark else None
        if row.form is None:
            return 2
        if row.form != c.form.group:
            return "former" if (row.form, c.form.group) == ("有限会社", "株式会社") else None
        if row.before != c.before:
            return 2
        if row.trailing:
            return 3
        return 0 if plain(row.spelled) == c.key_plain else 1

    def at_street(self, row, c):
        return row.street is not None and c.street.key() == row.street

    def shortened_at_street(self, row):
        """Another corporation at the row's street whose name the row's name shortens (or lengthens)."""
        if row.core is None or row.street is None:
            return False
        core = fold(row.core)
        prefectures = {pref for pref, _ in row.area}
        for pref in prefectures:
            for c in self.by_block.get((pref,) + row.street, []):
                if not c.hidden and self.in_area(c, row.area) and \
                        (c.key_core.startswith(core) or core.startswith(c.key_core)):
                    return True
        return False

    def decide(self, row):
        if row.number:
            return row.number if row.number in self.by_number else ""
        area = set(row.area)
        if row.english is not None:
            namesakes = self.by_english.get(en_key(row.english), [])
        elif row.kana is not None:
            namesakes = self.by_kana.get(kana_key(row.kana), [])
        else:
            namesakes = self.by_core.get(fold(row.core), [])
        candidates, former = [], []
        for c in namesakes:
            if c.hidden or not self.in_area(c, area):
                continue
            level = self.level(row, c)
            if level == "former":
                former.append(c)
            elif level is not None:
                candidates.append((level, c))
        if not candidates:
            at = [c for c in former if self.at_street(row, c)]
            return at[0].number if len(at) == 1 else ""
        best = min(level for level, _ in candidates)
        if row.street is not None:
            at = [(level, c) for level, c in candidates if self.at_street(row, c)]
            if at:
                at_best = [c for level, c in at if level == best]
                return at_best[0].number if len(at_best) == 1 else ""
            if self.shortened_at_street(row):
                return ""
        chosen = [c for level, c in candidates if level == best]
        open_ones = [c for c in chosen if not c.closed]
        if len(open_ones) == 1:
            return open_ones[0].number
        if not open_ones and len(chosen) == 1:
            return chosen[0].number
        return ""


# ---------------------------------------------------------------------------------------------------
# The classes of the list

ABBREVIATED_PAREN = {"株式会社": ["(株)", "（株）"], "有限会社": ["(有)", "（有）"]}
ABBREVIATED_OTHER = {"株式会社": ["㈱"], "有限会社": ["㈲"], "合同会社": ["(同)"], "合資会社": ["(資)"],
                     "合名会社": ["(名)"], "一般社団法人": ["(一社)"], "一般財団法人": ["(一財)"],
                     "公益社団法人": ["(公社)"], "公益財団法人": ["(公財)"], "社会福祉法人": ["(福)"],
                     "医療法人": ["(医)"], "学校法人": ["(学)"], "宗教法人": ["(宗)"],
                     "特定非営利活動法人": ["NPO法人", "(特非)"], "農事組合法人": ["(農)"]}
COMPANIES = ("株式会社", "有限会社", "合同会社", "合資会社", "合名会社")
TRAILING = ["{place}支店", "本社", "本店", "本社営業部", "経理部 御中", "御中", "様", "総務部", "{place}営業所",
            "第二工場", "{place}事業所", "{place}支店 営業課", "営業部 御中"]
BRANCH_PLACES = ["東京", "大阪", "名古屋", "札幌", "横浜", "福岡", "仙台", "千葉", "静岡", "広島", "浜松", "関西"]
MERGED = {(13, 229): ["田無市", "保谷市"], (22, 103): ["清水市"], (22, 139): ["浜北市"]}
TRICKY_CITIES = {(12, 203), (12, 219), (1, 408), (7, 212), (34, 213), (1, 233), (7, 213), (13, 206), (34, 208)}


class ListMaker:
    def __init__(self, register, seed, rows_per_class):
        self.register = register
        self.random = random.Random(f"list-{seed}")
        self.rows_per_class = rows_per_class
        self.corporations = register.corporations

    # -- fixtures: constellations that the register holds for the classes that need them -----------

    def add_fixtures(self):
        """Adds the corporations that a few classes need beyond the register's own namesakes."""
        reg, r = self.register, self.random
        n = self.rows_per_class + self.rows_per_class // 4  # some turn out to have namesakes of their own
        cities = {pref: reg.geography[pref].cities for pref in reg.prefectures}
        weights = {pref: reg.city_weights(pref) for pref in reg.prefectures}

        def some_city(pref=None):
            pref = pref or r.choice(reg.prefectures)
            return r.choices(cities[pref], cum_weights=weights[pref])[0]

        self.closed_at_street = []
        for _ in range(n):
            opened = reg.add(some_city(), closed=False, hidden=False)
            self.closed_at_street.append((opened, reg.namesake(opened, closed=True)))
        self.shortened = []
        for _ in range(2 * n):  # short names often have namesakes in the city already
            form = sr.FORM_BY_TEXT[r.choice(["株式会社", "株式会社", "有限会社", "合同会社"])]
            city = some_city()
            if r.random() < 0.5:
                word, english = r.choice(sr.KATAKANA_HEADS)
                part = (word, word, english)
            else:
                surname, reading = r.choice(sr.SURNAMES)
                part = (surname, reading, sr.romaji(reading))
            short = reg.add(city, form=form, parts=(part,), closed=False, hidden=False)
            word = r.choice([("ホールディングス", "ホールディングス", "Holdings"), ("販売", "ハンバイ", "Sales"),
                             ("サービス", "サービス", "Service")] + sr.BUSINESS)
            longer = reg.add(city, form=form, parts=short.parts + (word,), before=short.before,
                             street=reg.street(city, avoid=short.street), closed=False, hidden=False)
            self.shortened.append((short, longer))
        self.postal_traps = []
        for i in range(n):
            pref, other = r.sample(reg.prefectures, 2)
            kind = ("closed here", "only elsewhere", "open in both")[i % 3]
            here = reg.add(some_city(pref), closed=kind == "closed here", hidden=False)
            elsewhere = reg.namesake(here, city=some_city(other))
            self.postal_traps.append((kind, here, elsewhere))
            if kind == "only elsewhere":
                reg.corporations.remove(here)
        reg.finish()

    # -- helpers -----------------------------------------------------------------------------------

    def pool(self, predicate):
        chosen = [c for c in self.corporations if predicate(c)]
        self.random.shuffle(chosen)
        return chosen

    def visible_open(self, c):
        """Open, not hidden, and the only corporation of its name in its city (classes other than the
        namesakes' own measure one difference at a time)."""
        return not c.hidden and not c.closed and self.alone(c)

    def alone(self, c):
        return self.city_names[(c.city.pref, c.city.code, c.key_core)] <= (0 if c.hidden else 1)

    def namesake_groups(self):
        """Corporations of one exact name in one city."""
        groups = defaultdict(list)
        for c in self.corporations:
            if not c.hidden:
                groups[self.group_key(c)].append(c)
        return groups

    def take(self, label, corporations, make):
        """Up to rows_per_class rows of label, one per corporation that make() turns into a row."""
        rows = []
        for c in corporations:
            if len(rows) >= self.rows_per_class:
                break
            row = make(c)
            if row is not None:
                row.label = label
                rows.append(row)
        return rows

    # -- the classes -------------------------------------------------------------------------------

    def rows(self):
        r = self.random
        groups = self.namesake_groups()
        with_namesakes = [c for group in groups.values() if len(group) > 1 for c in group]
        r.shuffle(with_namesakes)
        open_namesakes = [c for c in with_namesakes if not c.closed and
                          sum(not o.closed for o in groups[self.group_key(c)]) > 1]
        rows = []

        rows += self.take("exact", self.pool(self.visible_open), lambda c: plain_row("", c))
        rows += self.take("width_space", self.pool(self.visible_open), self.width_space)
        rows += self.take("moved", self.pool(self.visible_open), self.moved)
        rows += self.take("closed_alone", self.pool(lambda c: c.closed and not c.hidden and self.alone(c)),
                          lambda c: plain_row("", c))
        rows += self.take("form_abbrev_paren", self.pool(
            lambda c: self.visible_open(c) and c.form.group in ABBREVIATED_PAREN),
            lambda c: self.abbreviated(c, ABBREVIATED_PAREN))
        rows += self.take("form_abbrev_other", self.spread_forms(ABBREVIATED_OTHER),
                          lambda c: self.abbreviated(c, ABBREVIATED_OTHER))
        rows += self.take("form_dropped", self.pool(
            lambda c: self.visible_open(c) and c.form.group != "協同組合"), self.form_dropped)
        rows += self.take("form_other_side", self.pool(
            lambda c: self.visible_open(c) and c.form.group in COMPANIES), self.other_side)
        rows += self.take("marks", self.pool(
            lambda c: self.visible_open(c) and ("ー" in c.core or "・" in c.core)), self.marks)
        rows += self.take("variant_kanji", self.pool(
            lambda c: self.visible_open(c) and any(ch in sr.VARIANTS or ch in sr.STANDARD for ch in c.core)),
            self.variant_kanji)
        rows += self.take("branch_suffix", self.pool(self.visible_open), self.branch)
        rows += self.take("street_namesakes", with_namesakes, self.street_namesake)
        rows += self.take("english_name", self.pool(lambda c: self.visible_open(c) and c.english), self.english)
        rows += self.take("kana_name", self.pool(
            lambda c: self.visible_open(c) and c.furigana and c.form.kana), self.kana)
        rows += self.take("former_form", self.pool(
            lambda c: self.visible_open(c) and c.form.group == "株式会社" and c.before), self.former_form)
        rows += self.take("city_reading", interleave(
            self.pool(lambda c: self.visible_open(c) and (c.city.pref, c.city.code) in TRICKY_CITIES),
            self.pool(lambda c: self.visible_open(c) and c.city.whole),
            self.pool(lambda c: self.visible_open(c) and "郡" in c.city.name)), self.city_reading)
        rows += self.take("merged_city", self.pool(
            lambda c: self.visible_open(c) and (c.city.pref, c.city.code) in MERGED), self.merged_city)
        rows += self.take("new_wards", self.pool(
            lambda c: self.visible_open(c) and c.city.pref == 22 and 138 <= c.city.code <= 140),
            lambda c: plain_row("", c))
        rows += self.take("no_prefecture", self.pool(self.visible_open), self.no_prefecture)
        half = self.rows_per_class // 2
        street_pool = open_namesakes[:half] + self.pool(self.visible_open)
        rows += self.take("street_written", street_pool, self.street_written)
        rows += self.take("postal_code", self.pool(self.visible_open), self.postal_code)
        rows += self.take("number_only", self.pool(lambda c: r.random() < 0.5), self.number_only)
        rows += self.take("not_registered", self.pool(self.visible_open), self.not_registered)
        rows += self.take("namesake_no_street", open_namesakes, self.no_street)
        rows += self.take("hidden", self.pool(lambda c: c.hidden and self.alone(c)), lambda c: plain_row("", c))
        rows += self.take("trap_closed_at_street", self.closed_at_street, self.trap_closed)
        rows += self.take("trap_shortened_name", self.shortened, self.trap_shortened)
        rows += self.take("trap_postal_code", self.postal_traps, self.trap_postal)
        return rows

    @staticmethod
    def group_key(c):
        return (c.city.pref, c.city.code, c.key_plain)

    def spread_forms(self, abbreviations):
        """Corporations of every form that has an abbreviation, taken in turn."""
        by_form = defaultdict(list)
        for c in self.pool(self.visible_open):
            if c.form.group in abbreviations:
                by_form[c.form.group].append(c)
        return interleave(*(by_form[group] for group in abbreviations))

    def width_space(self, c):
        """One or two of: Latin letters and digits in half width, katakana in half width, a space
        between the legal form and the core, the address in half width with spaces."""
        r = self.random
        row = plain_row("", c)
        space = r.choice([" ", "\u3000"])
        ways = [lambda name, address: (name, half_digits(address).replace(c.city.name, space + c.city.name + " ")),
                lambda name, address: (name.replace(c.form.text, c.form.text + space if c.before else space + c.form.text),
                                       address)]
        if sr.half_width(c.name) != c.name:
            ways.append(lambda name, address: (sr.half_width(name), address))
        if half_width_kana(c.core) != c.core:
            ways.append(lambda name, address: (name.replace(c.core, half_width_kana(c.core)), address))
        name, address = c.name, row.address
        for way in r.sample(ways, r.randint(1, 2)):
            name, address = way(name, address)
        row.name, row.address = name, address
        return row

    def moved(self, c):
        old = self.register.street(c.city, avoid=c.street)
        row = plain_row("", c)
        row.address, row.street = address_of(c, old.text()), old.key()
        return row

    def abbreviated(self, c, table):
        if c.form.group not in table:
            return None
        abbreviation = self.random.choice(table[c.form.group])
        row = plain_row("", c)
        row.name = abbreviation + c.core if c.before else c.core + abbreviation
        return row

    def form_dropped(self, c):
        row = plain_row("", c)
        row.name, row.form, row.before = c.core, None, None
        return row

    def other_side(self, c):
        row = plain_row("", c)
        row.before = not c.before
        row.name = row.spelled = c.form.text + c.core if row.before else c.core + c.form.text
        return row

    def marks(self, c):
        r = self.random
        dash = r.choice(["－", "-", "‐", "―", "ｰ"])
        core = c.core.replace("ー", dash)
        core = core.replace("・", r.choice(["", "", "･"]))
        if core == c.core:
            return None
        row = plain_row("", c)
        row.name = c.name.replace(c.core, core)
        row.core, row.spelled = core, row.name
        return row

    def variant_kanji(self, c):
        if any(ch in sr.STANDARD for ch in c.core):
            core = sr.standard_kanji(c.core)
        else:
            at = [i for i, ch in enumerate(c.core) if ch in sr.VARIANTS]
            i = self.random.choice(at)
            core = c.core[:i] + sr.VARIANTS[c.core[i]] + c.core[i + 1:]
        row = plain_row("", c)
        row.name = c.name.replace(c.core, core)
        row.core, row.spelled = core, row.name
        return row

    def branch(self, c):
        r = self.random
        words = r.choice(TRAILING).format(place=r.choice(BRANCH_PLACES))
        separator = "" if words in ("様", "御中") and r.random() < 0.5 else r.choice([" ", "　", ""])
        row = plain_row("", c)
        row.name = c.name + separator + words
        row.trailing = True
        return row

    def street_namesake(self, c):
        row = plain_row("", c)
        if self.random.random() < 0.4:
            row.address = half_digits(row.address)
        return row

    def english(self, c):
        r = self.random
        text = c.english
        for _ in range(4):
            way = r.choice(["lower", "title", "upper", "dots", "comma", "width"])
            if way == "lower":
                text = text.lower()
            elif way == "title":
                text = text.title()
            elif way == "upper":
                text = text.upper()
            elif way == "dots":
                text = text.replace(".", "")
            elif way == "comma":
                text = re.sub(r"(?i)co\.,\s*ltd\.", r.choice(["Co.,Ltd.", "Co., Ltd.", "CO., LTD.", "Co.Ltd."]), text)
            elif way == "width":
                text = sr.full_width(text)
            if text != c.english and r.random() < 0.6:
                break
        if text == c.english:
            return None
        row = plain_row("", c)
        row.name, row.english = text, text
        row.core = row.form = row.spelled = None
        return row

    def kana(self, c):
        kana = bank_kana(c.furigana)
        mark = c.form.kana
        row = plain_row("", c)
        row.name = f"{mark}){kana}" if c.before else f"{kana}({mark}"
        row.kana, row.kana_mark, row.core, row.form = kana, mark, None, None
        return row

    def former_form(self, c):
        row = plain_row("", c)
        row.name = row.spelled = "有限会社" + c.core
        row.form = "有限会社"
        return row

    def city_reading(self, c):
        r = self.random
        row = plain_row("", c)
        if c.city.whole and r.random() < 0.4:
            # The designated city without its ward: any of its wards.
            row.address = address_of(c, city_name=c.city.whole)
            row.area = tuple((c.city.pref, o.code) for o in self.register.geography[c.city.pref].cities
                             if o.whole == c.city.whole)
        elif "郡" in c.city.name:
            row.address = address_of(c, city_name=c.city.short)
        elif (c.city.pref, c.city.code) not in TRICKY_CITIES and not c.city.whole:
            return None
        if r.random() < 0.3:
            row.address = half_digits(row.address)
        return row

    def merged_city(self, c):
        old = self.random.choice(MERGED[(c.city.pref, c.city.code)])
        row = plain_row("", c)
        row.address = address_of(c, street=street_text(c.street, self.random.choice(["go", "dash", "all_dash"]),
                                                        self.random), city_name=old)
        row.area = ((c.city.pref, None),)
        return row

    def no_prefecture(self, c):
        row = plain_row("", c)
        row.address = address_of(c, with_prefecture=False)
        row.area = tuple(self.register.written.get(c.city.name, [(c.city.pref, c.city.code)]))
        if c.city.whole:
            row.area = ((c.city.pref, c.city.code),)
        return row

    def street_written(self, c):
        r = self.random
        style = r.choice(["dash", "all_dash", "kanji", "building"])
        row = plain_row("", c)
        row.address = address_of(c, street=street_text(c.street, style, r))
        return row

    def postal_code(self, c):
        r = self.random
        code = c.post[:3] + "-" + c.post[3:]
        prefix = r.choice([f"〒{code} ", f"〒{code}", f"〒{c.post} ", f"〒{code}　", f"{code} ", f"{c.post} "])
        row = plain_row("", c)
        if not prefix.startswith("〒") and any(o is not c and o.city.pref != c.city.pref
                                               for o in self.reader_namesakes(c)):
            return None  # a namesake elsewhere: that is the trap's class
        row.address = prefix + row.address
        return row

    def reader_namesakes(self, c):
        return self.by_core.get(c.key_core, [])

    def number_only(self, c):
        r = self.random
        if r.random() < 0.06:
            number = sr.corporate_number(f"{r.randint(1, 9):04d}99{r.randint(0, 999999):06d}")
            return Row("", number=number)
        return Row("", number=c.number, truth=c.number)

    def not_registered(self, c):
        """A company the register lacks, with a near namesake: another business word, a longer name,
        another legal form at another street, or the name registered in another prefecture only."""
        r = self.random
        row = plain_row("", c)
        row.truth = ""
        way = r.choice(["word", "longer", "form", "elsewhere"])
        if way == "word" and len(c.parts) > 1:
            core = c.core[:len(c.core) - len(c.parts[-1][0])] + r.choice(sr.BUSINESS)[0]
        elif way == "longer":
            core = c.core + r.choice(["販売", "サービス", "工業", "企画", "ホールディングス"])
        elif way == "form" and c.form.group in COMPANIES:
            other = sr.FORM_BY_TEXT[r.choice([f for f in ("株式会社", "合同会社", "有限会社") if f != c.form.group])]
            street = self.register.street(c.city, avoid=c.street)
            row.name = row.spelled = other.text + c.core if c.before else c.core + other.text
            row.form, row.address, row.street = other.group, address_of(c, street.text()), street.key()
            return row if not self.registered_in_area(row) else None
        elif way == "elsewhere":
            pref = r.choice([p for p in self.register.prefectures if p != c.city.pref])
            city = r.choices(self.register.geography[pref].cities, cum_weights=self.register.city_weights(pref))[0]
            street = self.register.street(city)
            row.address = self.register.geography[pref].name + city.name + street.text()
            row.area, row.street = ((pref, city.code),), street.key()
            return row if not self.registered_in_area(row) else None
        else:
            return None
        row.name = row.spelled = c.form.text + core if c.before else core + c.form.text
        row.core = core
        return row if not self.registered_in_area(row) else None

    def registered_in_area(self, row):
        return any(Reader.in_area(o, set(row.area)) and o.form.group == row.form
                   for o in self.by_core.get(fold(row.core), []))

    def no_street(self, c):
        row = plain_row("", c)
        row.address = c.pref_name + c.city.name
        row.street = None
        return row

    def names_in_city(self, c):
        return self.city_names[(c.city.pref, c.city.code, fold(c.core))]

    def trap_closed(self, pair):
        opened, closed = pair
        return plain_row("", closed) if self.names_in_city(closed) == 2 else None

    def trap_shortened(self, pair):
        short, longer = pair
        if self.names_in_city(short) != 1:
            return None
        row = plain_row("", short)
        row.address, row.street, row.truth = address_of(short, longer.street.text()), longer.street.key(), longer.number
        return row

    def trap_postal(self, trap):
        kind, here, elsewhere = trap
        if self.names_in_city(here) != (0 if kind == "only elsewhere" else 1):
            return None
        row = plain_row("", here)
        if kind == "only elsewhere":
            row.truth = ""
        code = here.post[:3] + "-" + here.post[3:]
        row.address = f"{code} " + row.address
        return row

    # -- the list ----------------------------------------------------------------------------------

    def make(self):
        self.add_fixtures()
        self.by_core = defaultdict(list)
        self.city_names = Counter()
        for c in self.corporations:
            c.key_core, c.key_plain = fold(c.core), plain(c.name)
            self.by_core[c.key_core].append(c)
            if not c.hidden:
                self.city_names[(c.city.pref, c.city.code, c.key_core)] += 1
        rows = self.rows()
        reader = Reader(self.corporations)
        for row in rows:
            row.ideal = reader.decide(row)
        self.random.shuffle(rows)
        # The start check wants a number among the first lines when the number column is assigned.
        first_number = next(i for i, row in enumerate(rows) if row.number)
        rows.insert(2, rows.pop(first_number))
        return rows


def interleave(*lists):
    """The lists' items taken in turn."""
    out = []
    for i in range(max(len(items) for items in lists)):
        out += [items[i] for items in lists if i < len(items)]
    return out


def write_list(rows, out_dir):
    out_dir = Path(out_dir)
    lines = ["会社名,住所,法人番号"]
    for row in rows:
        fields = [row.name, row.address, row.number]
        lines.append(",".join('"' + f.replace('"', '""') + '"' if ("," in f or '"' in f) else f for f in fields))
    (out_dir / "list.csv").write_bytes(list_bytes("\r\n".join(lines) + "\r\n"))
    with open(out_dir / "truth.tsv", "w", encoding="utf-8", newline="\n") as f:
        f.write("line\tclass\ttruth\tideal\tname\taddress\tnumber\n")
        for line, row in enumerate(rows, start=2):
            f.write(f"{line}\t{row.label}\t{row.truth}\t{row.ideal}\t{row.name}\t{row.address}\t{row.number}\n")


def generate(out_dir, seed, corporations, rows_per_class):
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    register = sr.Register(SOURCE / "data", seed)
    register.build(corporations)
    rows = ListMaker(register, seed, rows_per_class).make()
    files = register.write(out_dir)
    write_list(rows, out_dir)
    return files, len(register.corporations), len(rows)


# ---------------------------------------------------------------------------------------------------
# Scoring

CLASS_ORDER = [
    "exact", "width_space", "moved", "closed_alone", "form_abbrev_paren", "form_abbrev_other", "form_dropped",
    "form_other_side", "marks", "variant_kanji", "branch_suffix", "street_namesakes", "english_name",
    "kana_name", "former_form", "city_reading", "merged_city", "new_wards", "no_prefecture", "street_written",
    "postal_code", "number_only", "not_registered", "namesake_no_street", "hidden", "trap_closed_at_street",
    "trap_shortened_name", "trap_postal_code",
]


def read_cp932_csv(path):
    with open(path, encoding="cp932", newline="") as f:
        return list(csv.reader(f))


def score(out_dir, show=0):
    out_dir = Path(out_dir)
    with open(out_dir / "truth.tsv", encoding="utf-8", newline="") as f:
        truth = list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    report = {int(r[0]): r for r in read_cp932_csv(out_dir / "report.csv")[1:]}
    result = read_cp932_csv(out_dir / "result.csv")[1:]

    table = defaultdict(Counter)
    states = Counter()
    wrong_rows, missed_rows = defaultdict(list), defaultdict(list)
    for index, row in enumerate(truth):
        line = int(row["line"])
        state, note = (report[line][1], report[line][4]) if line in report else ("(no report line)", "")
        states[state] += 1
        if row["number"]:
            written = result[index][0] if state == "番号一致" and index < len(result) else ""
        else:
            written = result[index][0] if index < len(result) else ""
        counts = table[row["class"]]
        counts["rows"] += 1
        counts["ideal"] += bool(row["ideal"])
        if not written:
            counts["blank"] += 1
            if row["ideal"]:
                missed_rows[row["class"]].append((row, state, note))
        elif written == row["ideal"]:
            counts["correct"] += 1
        else:
            counts["wrong"] += 1
            wrong_rows[row["class"]].append((row, state, note, written))

    print(f"{'class':<22}{'rows':>6}{'correct':>9}{'wrong':>7}{'blank':>7}{'ideal':>7}{'% of ideal':>12}")
    total = Counter()
    missed_targets = []
    for label in CLASS_ORDER + sorted(set(table) - set(CLASS_ORDER)):
        c = table.get(label)
        if not c:
            continue
        total.update(c)
        share = f"{100 * c['correct'] / c['ideal']:.1f} %" if c["ideal"] else "-"
        print(f"{label:<22}{c['rows']:>6}{c['correct']:>9}{c['wrong']:>7}{c['blank']:>7}{c['ideal']:>7}{share:>12}")
        if c["wrong"] or (c["ideal"] and c["correct"] < 0.95 * c["ideal"]):
            missed_targets.append(label)
    share = f"{100 * total['correct'] / total['ideal']:.1f} %" if total["ideal"] else "-"
    print(f"{'total':<22}{total['rows']:>6}{total['correct']:>9}{total['wrong']:>7}{total['blank']:>7}"
          f"{total['ideal']:>7}{share:>12}")
    print()
    print("states:  " + ", ".join(f"{s} {states[s]}" for s in STATES if states[s]) +
          "".join(f", {s} {n}" for s, n in states.items() if s not in STATES))
    print("targets: no wrong number in any class: " + ("met" if total["wrong"] == 0 else
                                                        f"missed ({total['wrong']} wrong)"))
    print("         every class at >= 95 % of its ideal: " +
          ("met" if not [m for m in missed_targets if table[m]["ideal"] and
                         table[m]["correct"] < 0.95 * table[m]["ideal"]] else "missed"))
    if missed_targets:
        print("         classes that miss a target: " + ", ".join(missed_targets))
    if show:
        for label in CLASS_ORDER:
            for row, state, note, written in wrong_rows[label][:show]:
                print(f"wrong  {label}: line {row['line']} {row['name']} | {row['address']} -> {written} "
                      f"({state} {note}); ideal {row['ideal'] or 'blank'}")
            for row, state, note in missed_rows[label][:show]:
                print(f"missed {label}: line {row['line']} {row['name']} | {row['address']} ({state} {note}); "
                      f"ideal {row['ideal']}")


# ---------------------------------------------------------------------------------------------------

def run(args):
    build = Path(args.build).resolve()
    cli = build / "bin" / "quorrel-cli"
    reference = build / "bin" / "db" / "qrl_data.db"
    for needed in (cli, reference):
        if not needed.exists():
            print(f"missing {needed} (build the targets quorrel-cli and quorrel_refdata)")
            return 2
    work = Path(args.work).resolve() if args.work else Path(tempfile.mkdtemp(prefix="quorrel-match-bench-"))
    try:
        started = time.monotonic()
        files, corporations, rows = generate(work, args.seed, args.corporations, args.rows_per_class)
        print(f"generated {corporations} corporations in {len(files)} files and a list of {rows} rows "
              f"(seed {args.seed}) in {time.monotonic() - started:.0f} s")
        db = work / "db"
        shutil.rmtree(db, ignore_errors=True)
        db.mkdir()
        shutil.copy(reference, db)
        env = dict(os.environ, QUORREL_DB_DIR=str(db))
        started = time.monotonic()
        done = subprocess.run([str(cli), "--import"] + [str(f) for f in files], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            print("the import failed:\n" + done.stdout.decode("utf-8", "replace")[-2000:])
            return 1
        print(f"imported in {time.monotonic() - started:.1f} s")
        started = time.monotonic()
        done = subprocess.run([str(cli), "--offline", "--name-col", "0", "--address-col", "1", "--number-col", "2",
                               "--report", str(work / "report.csv"), str(work / "list.csv"), str(work / "result.csv")],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            print("the offline run failed:\n" + done.stdout.decode("utf-8", "replace")[-2000:])
            return 1
        print(f"looked up in {time.monotonic() - started:.1f} s")
        print()
        score(work, args.show)
        return 0
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("run", "generate"):
        command = commands.add_parser(name)
        command.add_argument("build" if name == "run" else "out_dir")
        command.add_argument("--seed", type=int, default=1)
        command.add_argument("--corporations", type=int, default=150_000)
        command.add_argument("--rows-per-class", type=int, default=150)
        if name == "run":
            command.add_argument("--work", help="keep the files here")
            command.add_argument("--show", type=int, default=0, help="list up to N wrong and N missed rows a class")
    command = commands.add_parser("score")
    command.add_argument("out_dir")
    command.add_argument("--show", type=int, default=0)
    args = parser.parse_args()
    if args.command == "run":
        return run(args)
    if args.command == "generate":
        files, corporations, rows = generate(args.out_dir, args.seed, args.corporations, args.rows_per_class)
        print(f"{corporations} corporations in {', '.join(f.name for f in files)}; list.csv of {rows} rows; truth.tsv")
        return 0
    score(args.out_dir, args.show)
    return 0


if __name__ == "__main__":
    sys.exit(main())
