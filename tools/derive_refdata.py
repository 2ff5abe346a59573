#!/usr/bin/env python3
"""Derives the text tables of db/qrl_data.db from the local government code list and the postal
municipality names. Run by hand when the sources change; the output under data/ is committed and
the build turns it into the SQLite file (tools/make_refdb.cpp).

    tools/derive_refdata.py CODES_JSON POSTAL_CITY_JSON [OUT_DIR]

Writes OUT_DIR/T01_AREA.tsv (AreaKey, AreaName) and OUT_DIR/T02_CITY.tsv (AreaKey, CityCode,
CityName): UTF-8, tab-separated, one header line, LF line ends. See data/README.md for the rules.
"""

import json
import pathlib
import sys

SUFFIXES = ("都", "道", "府", "県")


def fail(message):
    sys.exit(f"derive_refdata: {message}")


def check_code(code, what):
    if not (isinstance(code, str) and len(code) == 6 and code.isascii() and code.isdigit()):
        fail(f"{what}: six-digit code expected, got {code!r}")


def check_name(name, what):
    if not isinstance(name, str) or not name or any(c in name for c in "\t\r\n"):
        fail(f"{what}: unusable name {name!r}")
    try:
        name.encode("cp932")
    except UnicodeEncodeError:
        fail(f"{what}: {name!r} has no cp932 form, the program could never look it up")


def checked_entry(entry, kind, prefecture_code):
    """The code and name of a municipality or ward of the prefecture, checked."""
    if entry.get("type") != kind:
        fail(f"{kind} expected, got {entry!r:.80}")
    code, name = entry["code"], entry["name"]
    check_code(code, name)
    check_name(name, code)
    if code[:2] != prefecture_code[:2]:
        fail(f"{code} {name} lies outside prefecture {prefecture_code}")
    return code, name


def derive(prefectures, postal):
    areas = []
    cities = []
    for prefecture in prefectures:
        if prefecture.get("type") != "prefecture":
            fail(f"prefecture expected, got {prefecture!r:.80}")
        code, name = prefecture["code"], prefecture["name"]
        check_code(code, name)
        check_name(name, code)
        if not name.endswith(SUFFIXES):
            fail(f"{code}: prefecture name {name} does not end in 都, 道, 府 or 県")
        area_key = int(code[:2])
        areas.append((area_key, name))

        for municipality in prefecture["municipalities"]:
            m_code, m_name = checked_entry(municipality, "municipality", code)
            cities.append((area_key, m_code[2:5], m_name))

            # Postal addresses often write a town with its district or an island village with its
            # island; a second row lets such an address find the same code.
            postal_entry = postal.get(m_code[:5])
            if postal_entry:
                postal_name = postal_entry[0]
                check_name(postal_name, m_code)
                if postal_name != m_name:
                    cities.append((area_key, m_code[2:5], postal_name))

            # A ward of a designated city is cut from an address together with its city.
            for ward in municipality.get("wards", []):
                w_code, w_name = checked_entry(ward, "ward", code)
                cities.append((area_key, w_code[2:5], m_name + w_name))

    keys = [key for key, _ in areas]
    if len(set(keys)) != len(keys):
        fail("two prefectures share one AreaKey")
    return areas, cities


def write_table(path, header, rows):
    lines = ["\t".join(header)] + ["\t".join(str(v) for v in row) for row in rows]
    path.write_text("\n".join(lines) + "\n", encoding="utf-8", newline="\n")


def main(argv):
    if len(argv) not in (3, 4):
        fail("usage: derive_refdata.py CODES_JSON POSTAL_CITY_JSON [OUT_DIR]")
    out_dir = pathlib.Path(argv[3]) if len(argv) == 4 else pathlib.Path(__file__).parent.parent / "data"
    prefectures = json.loads(pathlib.Path(argv[1]).read_text(encoding="utf-8"))
    postal = json.loads(pathlib.Path(argv[2]).read_text(encoding="utf-8"))["city"]
    areas, cities = derive(prefectures, postal)
    write_table(out_dir / "T01_AREA.tsv", ("AreaKey", "AreaName"), areas)
    write_table(out_dir / "T02_CITY.tsv", ("AreaKey", "CityCode", "CityName"), cities)
    print(f"{len(areas)} prefectures, {len(cities)} city rows written to {out_dir}")


if __name__ == "__main__":
    main(sys.argv)
