#!/usr/bin/env python3
"""The demo's local register: a small, made-up full file of the register's bulk data, so that
./run.sh --demo can show a run against the local data without downloading anything.

    tests/site/demo_register.py OUT_DIR

Writes OUT_DIR/00_zenkoku_all_20261130.zip (one nationwide full file, 30 fields, CR LF, UTF-8) and
prints its path. It holds the stand-in's corporations (corpus.json: the same numbers, names and
addresses, so that the site and the local data agree), the companies that the demo list's later rows
write in other ways (a variant kanji, namesakes at two streets of one city, a closed one), namesakes
of the demo list's companies elsewhere, and a few hundred other corporations in the same cities.
Standard library only; always the same bytes.
"""

import json
import re
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "bench"))
import synthetic_register as sr  # noqa: E402

FILLERS = 300


def parse_street(text):
    """A street of the corpus (丸の内１丁目１番１号) as its parts."""
    match = re.fullmatch(r"(.+?)([０-９]+)丁目([０-９]+)番([０-９]+)号", text)
    numbers = tuple(int(sr.half_width(n)) for n in match.groups()[1:])
    return sr.Street(match.group(1), numbers, True)


def form_of(name):
    for form in sorted(sr.FORMS, key=lambda f: -len(f.text)):
        if name.startswith(form.text):
            return form, True, name[len(form.text):]
        if name.endswith(form.text):
            return form, False, name[:-len(form.text)]
    raise ValueError(f"no legal form in {name}")


def city_of(register, prefecture, code):
    return next(c for c in register.geography[prefecture].cities if c.code == code)


def build():
    register = sr.Register(SOURCE / "data", "demo", prefectures=())
    corpus = json.loads((SOURCE / "tests" / "site" / "corpus.json").read_text(encoding="utf-8"))
    known = {}
    for entry in corpus:
        city = city_of(register, int(entry["prefectureCode"]), int(entry["cityCode"]))
        form, before, core = form_of(entry["name"])
        street = parse_street(entry["address"][len(register.geography[city.pref].name) + len(city.name):])
        c = register.add(city, form=form, parts=((core, entry.get("reading", ""), ""),), before=before,
                         street=street, core=core, closed=False, furigana=bool(entry.get("reading")),
                         english=False)
        c.number = entry["number"]
        c.furigana = entry.get("reading", "")
        known[entry["name"]] = c

    # The companies of the demo list's later rows, with numbers of their own beside the corpus's.
    tokyo = city_of(register, 13, 101)
    yokohama = city_of(register, 14, 103)
    kabushiki = sr.FORM_BY_TEXT["株式会社"]
    # The list writes 株式会社高野設計; the register holds the variant 髙.
    takano = register.add(tokyo, form=kabushiki, parts=(("高野", "タカノ", ""), ("設計", "セッケイ", "")),
                          before=True, street=sr.Street("神田神保町", (2, 5, 3), True), variant=True, closed=False,
                          furigana=True, english=False)
    # Two of one name in one city: the street tells them apart.
    minato = [register.add(yokohama, form=kabushiki, parts=(("みなと", "ミナト", ""), ("運送", "ウンソウ", "")),
                           before=True, street=street, closed=False, furigana=False, english=False)
              for street in (sr.Street("北幸", (1, 4, 1), True), sr.Street("みなとみらい", (5, 2, 8), True))]
    # A closed one, which the list gives by its number.
    closed = register.add(tokyo, form=sr.FORM_BY_TEXT["有限会社"], parts=(("神田", "カンダ", ""), ("製本", "セイホン", "")),
                          before=True, street=sr.Street("神田錦町", (2, 3, 4), True), closed=True, english=False)
    closed.close_cause, closed.process, closed.successor = "01", "21", ""
    for c, number in zip([takano] + minato + [closed],
                         ["3100000004013", "7100000004026", "2100000004039", "7100000004042"]):
        c.number = number

    # Namesakes of the list's companies: elsewhere, and a closed one in the same city.
    others = [city_of(register, 27, 127), city_of(register, 40, 133), city_of(register, 1, 101)]
    for name, city in (("株式会社あおば商事", others[0]), ("株式会社ひかり電機", others[1]),
                       ("合同会社ミナト製作所", others[2])):
        register.namesake(known[name], city=city)
    register.namesake(known["株式会社ひかり電機"], closed=True)

    cities = sorted({(c.city.pref, c.city.code): c.city for c in register.corporations}.values(),
                    key=lambda c: (c.pref, c.code))
    for i in range(FILLERS):
        register.add(cities[i % len(cities)], hidden=register.random.random() < 0.01)
    register.finish()
    return register


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    files = build().write(sys.argv[1], nationwide=True)
    print(files[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
