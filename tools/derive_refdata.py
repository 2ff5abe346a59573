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


# The six villages of the Northern Territories have no postal service, so the postal names lack them.
NO_POSTAL_SERVICE = {"01695", "01696", "01697", "01698", "01699", "01700"}


def current_wards(municipality, prefecture_code, postal):
    """The wards of a designated city as they are now: those of codes.json that the postal names
    still list, and those the postal names list under the city's name that codes.json lacks (formed
    since). Each as (five-digit code, full name: city and ward), in the order of the codes."""
    city_name = municipality["name"]
    wards = {}
    for ward in municipality["wards"]:
        w_code, w_name = checked_entry(ward, "ward", prefecture_code)
        if w_code[:5] in postal:
            wards[w_code[:5]] = city_name + w_name
        else:
            print(f"abolished since codes.json: {w_code[:5]} {city_name}{w_name}")
    known = {ward["code"][:5] for ward in municipality["wards"]}
    for code, (name, *_) in postal.items():
        if code[:2] == prefecture_code[:2] and code not in known and name.startswith(city_name) and name.endswith("区"):
            check_name(name, code)
            wards[code] = name
            print(f"formed since codes.json: {code} {name}")
    return [(code, wards[code]) for code in sorted(wards)]


def names_of(m_name, postal_name):
    """The names a municipality is written with: its own, the postal one (with its district or
    island: 石狩郡当別町, 三宅島三宅村), and where the postal name also writes the town otherwise
    (高岡郡檮原町 for 梼原町), the district with the town's own name and the town's postal name alone."""
    names = [m_name]
    if postal_name and postal_name != m_name:
        names.append(postal_name)
        district_end = postal_name.find("郡") + 1
        if district_end and not postal_name.endswith(m_name):
            names += [postal_name[:district_end] + m_name, postal_name[district_end:]]
    return list(dict.fromkeys(names))


def derive(prefectures, postal):
    """codes.json gives the prefectures, municipalities and wards; the postal names are newer and say
    which wards exist now. See data/README.md for the rules."""
    areas = []
    cities = []
    listed = set()  # the five-digit codes of the postal names that have their rows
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
            designated = "wards" in municipality
            postal_entry = postal.get(m_code[:5])
            if postal_entry:
                listed.add(m_code[:5])
            elif not designated and m_code[:5] not in NO_POSTAL_SERVICE:
                # The postal names list every municipality but the designated cities themselves and
                # the Northern Territories: one missing was merged or renamed since codes.json.
                fail(f"{m_code} {m_name} is no longer in the postal names: take a newer codes.json")

            # Postal addresses often write a town with its district or an island village with its
            # island; more rows let such an address find the same code.
            postal_name = postal_entry[0] if postal_entry else None
            if postal_name:
                check_name(postal_name, m_code)
            for city_name in names_of(m_name, postal_name):
                check_name(city_name, m_code)
                cities.append((area_key, m_code[2:5], city_name))

            # A ward of a designated city is cut from an address together with its city.
            if designated:
                for w_code, w_name in current_wards(municipality, code, postal):
                    listed.add(w_code)
                    cities.append((area_key, w_code[2:5], w_name))

    unknown = sorted(set(postal) - listed)
    if unknown:
        fail("the postal names list municipalities that codes.json lacks: " +
             ", ".join(f"{c} {postal[c][0]}" for c in unknown) + "; take a newer codes.json")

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
