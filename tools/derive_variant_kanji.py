#!/usr/bin/env python3
"""Derives the table of variant kanji (data/VariantKanji.tsv) from the Unihan database as Debian's
unicode-data package ships it. Run by hand when the data changes; the output is committed and the
build turns it into the C++ table behind StandardKanji (offline/VariantKanji.cpp).

    tools/derive_variant_kanji.py [UNIHAN_DIR [OUT_FILE]]

UNIHAN_DIR holds Unihan_Variants.txt.bz2, Unihan_OtherMappings.txt.bz2 and Unihan_IRGSources.txt.bz2
(default /usr/share/unicode); OUT_FILE defaults to data/VariantKanji.tsv. The output is UTF-8,
tab-separated, LF line ends: a line of notice (starting with #), one header line, then one line per
variant form sorted by code point:
the variant's code point and character, its standard form's code point and character, and the
relations that tie the two. See data/README.md for the rules.

Only relations that make two code points one character for a Japanese reader are taken, never the
wider semantic or Chinese simplified ones (which would make 雲 of 云 or 埼 of 崎). The forms a
reader takes for the same character are joined into groups; every member of a group folds to the
group's standard form, so that no fold leads to another one.
"""

import bz2
import collections
import pathlib
import sys

# Old forms that the 常用漢字表 of 2010 gives in brackets beside its characters and that the Unihan
# data does not relate to them (Unihan has only those that the 人名用漢字 list admits for names):
# old form, standard form.
OLD_FORMS = """
壓圧 圍囲 醫医 壹壱 隱隠 營営 驛駅 艷艶 鹽塩 歐欧 毆殴 穩穏 假仮 畫画 會会 繪絵 擴拡 殼殻 覺覚 學学
嶽岳 罐缶 勸勧 關関 歡歓 觀観 歸帰 龜亀 犧犠 舊旧 據拠 擧挙 挾挟 區区 驅駆 徑径 莖茎 溪渓 經経 螢蛍
輕軽 繼継 缺欠 獻献 權権 效効 鑛鉱 號号 濟済 齋斎 劑剤 參参 棧桟 蠶蚕 慘惨 贊賛 殘残 絲糸 齒歯
辭辞 舍舎 寫写 釋釈 肅粛 處処 稱称 證証 壤壌 囑嘱 觸触 圖図 隨随 髓髄 樞枢 數数 聲声 竊窃 淺浅 踐践
錢銭 潛潜 雙双 總総 屬属 續続 墮堕 對対 體体 臺台 擇択 澤沢 擔担 膽胆 斷断 遲遅 癡痴 蟲虫 敕勅
遞逓 鐵鉄 點点 當当 黨党 鬭闘 獨独 讀読 屆届 貳弐 惱悩 腦脳 霸覇 廢廃 麥麦 發発 蠻蛮 濱浜 甁瓶
竝並 變変 邊辺 辨弁 瓣弁 辯弁 襃褒 寶宝 豐豊 滿満 麵麺 譯訳 豫予 餘余 譽誉 兩両 獵猟 勵励 戾戻 靈霊
齡齢 戀恋 爐炉 勞労 樓楼 灣湾 亂乱 舖舗 槪概
"""

# Other forms that names keep and a Japanese reader takes for the same character: the forms of the
# cp932 extensions (IBM and NEC) and of JIS X 0208 that names are registered with, and 𠮷.
# Variant form, standard form.
NAME_FORMS = """
髙高 﨑崎 嵜崎 濵浜 邉辺 嶌島 栁柳 桒桑 舘館 渕淵 篭籠 劔剣 剱剣 劒剣 凾函 曻昇 昻昂 羡羨 敎教 淸清
靑青 聰聡 顏顔 𠮷吉
"""

VARIANT_FIELDS = ("kZVariant",)


def fail(message):
    sys.exit(f"derive_variant_kanji: {message}")


def read_unihan(directory):
    """{code point: {field: value}} of the three files, and the Unicode version they state."""
    fields = collections.defaultdict(dict)
    version = None
    for name in ("Unihan_Variants.txt.bz2", "Unihan_OtherMappings.txt.bz2", "Unihan_IRGSources.txt.bz2"):
        path = directory / name
        if not path.exists():
            fail(f"{path} is missing (Debian package unicode-data)")
        with bz2.open(path, "rt", encoding="utf-8") as lines:
            for line in lines:
                if line.startswith("# Unicode version:"):
                    version = line.split(":", 1)[1].strip()
                if line.startswith("#") or not line.strip():
                    continue
                code, field, value = line.rstrip("\n").split("\t")
                fields[int(code[2:], 16)][field] = value
    return fields, version


def code_points(value):
    """The code points of a Unihan value (U+XXXX tokens, with or without a <source)."""
    return [int(token.split("<")[0][2:], 16) for token in value.split() if token.startswith("U+")]


def cp932_characters():
    """Every code point that cp932 can hold in two bytes."""
    found = set()
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                text = bytes((lead, trail)).decode("cp932")
            except UnicodeDecodeError:
                continue
            if len(text) == 1:
                found.add(ord(text))
    return found


def pairs_of(text, what):
    pairs = []
    for token in text.split():
        characters = list(token)
        if len(characters) != 2 or characters[0] == characters[1]:
            fail(f"{what}: {token!r} is not a pair of two characters")
        pairs.append((ord(characters[0]), ord(characters[1])))
    return pairs


class Table:
    def __init__(self, fields):
        self.fields = fields
        self.cp932 = cp932_characters()
        self.edges = collections.defaultdict(dict)  # code point -> {code point: relation}
        self.joyo_pairs = set()  # the 常用漢字 that the list allows one beside the other

    def has(self, code, field):
        return field in self.fields.get(code, {})

    def joyo(self, code):
        return self.has(code, "kJoyoKanji")

    def japanese(self, code):
        """A character that the Japanese character sets encode: cp932 or JIS X 0213."""
        return code in self.cp932 or self.has(code, "kJIS0213")

    def join(self, a, b, relation):
        if a == b:
            return
        self.edges[a].setdefault(b, relation)
        self.edges[b].setdefault(a, relation)

    def take_unihan(self):
        for code, entry in self.fields.items():
            # The 人名用漢字 list: the old forms of 常用漢字 admitted for names (德 for 徳), and the
            # pairs of forms it admits side by side (亘 and 亙).
            for value in entry.get("kJinmeiyoKanji", "").split():
                if ":" in value:
                    self.join(code, int(value.split(":U+")[1], 16), "kJinmeiyoKanji")
            # The 常用漢字 list's forms allowed beside its own (叱 beside 𠮟).
            for value in entry.get("kJoyoKanji", "").split():
                if value.startswith("U+"):
                    other = int(value[2:], 16)
                    self.joyo_pairs |= {(code, other), (other, code)}
                    self.join(code, other, "kJoyoKanji")
            # Forms that differ only in the shape of the glyph, both of Japanese character sets.
            for field in VARIANT_FIELDS:
                for other in code_points(entry.get(field, "")):
                    if self.japanese(code) and self.japanese(other):
                        self.join(code, other, field)
            # The compatibility ideographs of the Japanese character sets are their unified
            # character (canonically; NFKC already folds them, the table does it on its own too).
            if "kCompatibilityVariant" in entry and self.japanese(code):
                for other in code_points(entry["kCompatibilityVariant"]):
                    self.join(code, other, "kCompatibilityVariant")

    def take_reviewed(self, pairs, relation):
        for variant, standard in pairs:
            what = f"{relation} {chr(variant)}{chr(standard)}"
            if self.joyo(variant):
                fail(f"{what}: the variant is itself a 常用漢字")
            if standard not in self.cp932:
                fail(f"{what}: the standard form is not a character of cp932")
            if variant in self.edges and standard in self.edges[variant]:
                fail(f"{what}: the Unihan data has this pair already; take it out of the list")
            self.join(variant, standard, relation)

    def rank(self, code):
        """Lowest is the standard form of a group: the 常用漢字 of JIS X 0208, then the earlier row
        of JIS X 0208 (first level before second, the additions of 1990 last), then cp932, then
        JIS X 0213; between two forms of one row the one that the 人名用漢字 list names first."""
        jis = self.fields.get(code, {}).get("kJis0")
        row = int(jis[:2]) if jis else (85 if code in self.cp932 else 86 if self.has(code, "kJIS0213") else 87)
        named_first = ":" in self.fields.get(code, {}).get("kJinmeiyoKanji", "")
        return (0 if self.joyo(code) else 1, row, 0 if named_first else 1, code)

    def groups(self):
        seen = set()
        for start in sorted(self.edges):
            if start in seen:
                continue
            group, queue = [], [start]
            seen.add(start)
            while queue:
                code = queue.pop()
                group.append(code)
                for other in self.edges[code]:
                    if other not in seen:
                        seen.add(other)
                        queue.append(other)
            yield sorted(group)

    def relations(self, start, goal):
        """The relations along the shortest path from start to goal."""
        previous = {start: None}
        queue = collections.deque([start])
        while queue:
            code = queue.popleft()
            if code == goal:
                break
            for other in self.edges[code]:
                if other not in previous:
                    previous[other] = code
                    queue.append(other)
        path = []
        code = goal
        while previous[code] is not None:
            path.append(self.edges[previous[code]][code])
            code = previous[code]
        return " > ".join(reversed(path))

    def folds(self):
        rows = []
        for group in self.groups():
            standard = min(group, key=self.rank)
            joyo = [code for code in group if self.joyo(code)]
            # Two 常用漢字 in one group are two everyday characters, unless the 常用漢字 list itself
            # allows the one beside the other.
            if any(a != b and (a, b) not in self.joyo_pairs for a in joyo for b in joyo):
                fail("one group holds the distinct characters " + " ".join(chr(c) for c in joyo) +
                     " (" + "".join(chr(c) for c in group) + ")")
            for code in group:
                if code != standard:
                    rows.append((code, standard, self.relations(code, standard)))
        return sorted(rows)


def main(argv):
    if len(argv) > 3:
        fail("usage: derive_variant_kanji.py [UNIHAN_DIR [OUT_FILE]]")
    directory = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path("/usr/share/unicode")
    out_file = pathlib.Path(argv[2]) if len(argv) > 2 else pathlib.Path(__file__).parent.parent / "data" / "VariantKanji.tsv"
    fields, version = read_unihan(directory)
    table = Table(fields)
    table.take_unihan()
    table.take_reviewed(pairs_of(OLD_FORMS, "old form"), "old form")
    table.take_reviewed(pairs_of(NAME_FORMS, "name form"), "name form")
    rows = table.folds()

    def cell(code):
        return f"U+{code:04X}\t{chr(code)}"

    # The licence of the data asks for a notice in every file modified from it.
    lines = [
        f"# Modified from the Unihan data of Unicode {version} (© Unicode, Inc., licence in LICENSE.unicode-data)"
        " by tools/derive_variant_kanji.py: see README.md",
        "Variant\tVariantChar\tStandard\tStandardChar\tRelation",
    ]
    lines += [f"{cell(variant)}\t{cell(standard)}\t{relation}" for variant, standard, relation in rows]
    out_file.write_text("\n".join(lines) + "\n", encoding="utf-8", newline="\n")
    counts = collections.Counter(relation.split(" > ")[0] for _, _, relation in rows)
    print(f"Unicode {version}: {len(rows)} variant forms written to {out_file}")
    for relation, count in sorted(counts.items()):
        print(f"  {count:4} first by {relation}")


if __name__ == "__main__":
    main(sys.argv)
