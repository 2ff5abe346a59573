"""A synthetic register of corporations, written as the register's bulk files: full files of 30 fields
per line, CR LF, UTF-8, zipped with a signature file, one per prefecture or one nationwide. Used by
the match benchmark (match_bench.py) and the demo's local register (tests/site/demo_register.py).

Everything is made up: names are built from common parts (surnames, place words, katakana words,
business words) and the legal forms in their usual positions; numbers are fictitious (with valid
check digits); streets are town names and block numbers. Only the prefectures and municipalities are
real, with their codes from data/T01_AREA.tsv and data/T02_CITY.tsv as the register uses them
(浜松市's wards of 2024 included). Standard library only; the same seed gives the same bytes.
"""

import io
import itertools
import random
import zipfile
from dataclasses import dataclass, field
from pathlib import Path

DATE = "20261130"

# The prefectures of the benchmark's register, with the romaji of their file names and their share.
PREFECTURES = {
    1: ("hokkaido", 0.17),
    7: ("fukushima", 0.07),
    12: ("chiba", 0.17),
    13: ("tokyo", 0.37),
    22: ("shizuoka", 0.13),
    34: ("hiroshima", 0.09),
}
PREFECTURE_ROMAJI = {1: "Hokkaido", 7: "Fukushima", 12: "Chiba", 13: "Tokyo", 22: "Shizuoka", 34: "Hiroshima"}

# 浜松市 replaced its seven wards by three on 2024-01-01; the register files its corporations there.
HAMAMATSU_OLD = range(131, 138)
HAMAMATSU_NEW = [(138, "浜松市中央区"), (139, "浜松市浜名区"), (140, "浜松市天竜区")]


# ---------------------------------------------------------------------------------------------------
# Text helpers

def full_width(text):
    """ASCII letters, digits, signs and spaces in full width, as the register writes them."""
    out = []
    for ch in text:
        if ch == " ":
            out.append("\u3000")
        elif "!" <= ch <= "~":
            out.append(chr(ord(ch) + 0xFEE0))
        else:
            out.append(ch)
    return "".join(out)


def half_width(text):
    """Full-width ASCII back to ASCII (letters, digits, signs, the ideographic space)."""
    out = []
    for ch in text:
        if ch == "\u3000":
            out.append(" ")
        elif "！" <= ch <= "～":
            out.append(chr(ord(ch) - 0xFEE0))
        else:
            out.append(ch)
    return "".join(out)


_KANJI_DIGITS = "〇一二三四五六七八九"


def kanji_number(n):
    """12 -> 十二, 23 -> 二十三, 105 -> 百五 (numbers below 1000, as streets write them)."""
    if n == 0:
        return "〇"
    text = ""
    hundreds, rest = divmod(n, 100)
    tens, ones = divmod(rest, 10)
    if hundreds:
        text += ("" if hundreds == 1 else _KANJI_DIGITS[hundreds]) + "百"
    if tens:
        text += ("" if tens == 1 else _KANJI_DIGITS[tens]) + "十"
    if ones:
        text += _KANJI_DIGITS[ones]
    return text


_ROMAJI = {
    "ア": "a", "イ": "i", "ウ": "u", "エ": "e", "オ": "o", "カ": "ka", "キ": "ki", "ク": "ku", "ケ": "ke",
    "コ": "ko", "サ": "sa", "シ": "shi", "ス": "su", "セ": "se", "ソ": "so", "タ": "ta", "チ": "chi",
    "ツ": "tsu", "テ": "te", "ト": "to", "ナ": "na", "ニ": "ni", "ヌ": "nu", "ネ": "ne", "ノ": "no",
    "ハ": "ha", "ヒ": "hi", "フ": "fu", "ヘ": "he", "ホ": "ho", "マ": "ma", "ミ": "mi", "ム": "mu",
    "メ": "me", "モ": "mo", "ヤ": "ya", "ユ": "yu", "ヨ": "yo", "ラ": "ra", "リ": "ri", "ル": "ru",
    "レ": "re", "ロ": "ro", "ワ": "wa", "ヲ": "o", "ン": "n", "ガ": "ga", "ギ": "gi", "グ": "gu",
    "ゲ": "ge", "ゴ": "go", "ザ": "za", "ジ": "ji", "ズ": "zu", "ゼ": "ze", "ゾ": "zo", "ダ": "da",
    "ヂ": "ji", "ヅ": "zu", "デ": "de", "ド": "do", "バ": "ba", "ビ": "bi", "ブ": "bu", "ベ": "be",
    "ボ": "bo", "パ": "pa", "ピ": "pi", "プ": "pu", "ペ": "pe", "ポ": "po", "ヴ": "vu",
}
_YOUON = {"ャ": "ya", "ュ": "yu", "ョ": "yo"}


def romaji(katakana):
    """A plain Hepburn reading of katakana, long vowels shortened (タカハシ -> Takahashi)."""
    out = ""
    i = 0
    double = False
    while i < len(katakana):
        ch = katakana[i]
        if ch == "ッ":
            double = True
            i += 1
            continue
        if ch == "ー":
            i += 1
            continue
        syllable = _ROMAJI.get(ch, "")
        if i + 1 < len(katakana) and katakana[i + 1] in _YOUON and syllable.endswith("i"):
            stem = syllable[:-1]
            syllable = (stem if stem in ("sh", "ch", "j") else stem + "y") + _YOUON[katakana[i + 1]][1:]
            i += 1
        elif i + 1 < len(katakana) and katakana[i + 1] in "ァィェォ":
            syllable = syllable[:-1] + {"ァ": "a", "ィ": "i", "ェ": "e", "ォ": "o"}[katakana[i + 1]]
            i += 1
        if double and syllable:
            syllable = ("t" if syllable.startswith("ch") else syllable[0]) + syllable
        double = False
        out += syllable
        i += 1
    for long, short in (("ou", "o"), ("oo", "o"), ("uu", "u")):
        out = out.replace(long, short)
    return out[:1].upper() + out[1:]


# ---------------------------------------------------------------------------------------------------
# Name parts: (text, reading, English)

SURNAMES = [
    ("佐藤", "サトウ"), ("鈴木", "スズキ"), ("高橋", "タカハシ"), ("田中", "タナカ"), ("伊藤", "イトウ"),
    ("渡辺", "ワタナベ"), ("山本", "ヤマモト"), ("中村", "ナカムラ"), ("小林", "コバヤシ"), ("加藤", "カトウ"),
    ("吉田", "ヨシダ"), ("山田", "ヤマダ"), ("佐々木", "ササキ"), ("山口", "ヤマグチ"), ("松本", "マツモト"),
    ("井上", "イノウエ"), ("木村", "キムラ"), ("林", "ハヤシ"), ("斎藤", "サイトウ"), ("清水", "シミズ"),
    ("山崎", "ヤマザキ"), ("森", "モリ"), ("池田", "イケダ"), ("橋本", "ハシモト"), ("阿部", "アベ"),
    ("石川", "イシカワ"), ("山下", "ヤマシタ"), ("中島", "ナカジマ"), ("石井", "イシイ"), ("小川", "オガワ"),
    ("前田", "マエダ"), ("岡田", "オカダ"), ("長谷川", "ハセガワ"), ("藤田", "フジタ"), ("後藤", "ゴトウ"),
    ("近藤", "コンドウ"), ("村上", "ムラカミ"), ("遠藤", "エンドウ"), ("青木", "アオキ"), ("坂本", "サカモト"),
    ("福田", "フクダ"), ("太田", "オオタ"), ("西村", "ニシムラ"), ("藤井", "フジイ"), ("金子", "カネコ"),
    ("岡本", "オカモト"), ("藤原", "フジワラ"), ("中野", "ナカノ"), ("三浦", "ミウラ"), ("原田", "ハラダ"),
    ("中川", "ナカガワ"), ("松田", "マツダ"), ("竹内", "タケウチ"), ("小野", "オノ"), ("田村", "タムラ"),
    ("中山", "ナカヤマ"), ("和田", "ワダ"), ("石田", "イシダ"), ("森田", "モリタ"), ("上田", "ウエダ"),
    ("原", "ハラ"), ("内田", "ウチダ"), ("柴田", "シバタ"), ("酒井", "サカイ"), ("宮崎", "ミヤザキ"),
    ("横山", "ヨコヤマ"), ("高木", "タカギ"), ("安藤", "アンドウ"), ("宮本", "ミヤモト"), ("大野", "オオノ"),
    ("小島", "コジマ"), ("工藤", "クドウ"), ("谷口", "タニグチ"), ("今井", "イマイ"), ("高田", "タカダ"),
    ("丸山", "マルヤマ"), ("増田", "マスダ"), ("杉山", "スギヤマ"), ("村田", "ムラタ"), ("大塚", "オオツカ"),
    ("小山", "コヤマ"), ("平野", "ヒラノ"), ("藤本", "フジモト"), ("久保", "クボ"), ("松井", "マツイ"),
    ("千葉", "チバ"), ("岩崎", "イワサキ"), ("桜井", "サクライ"), ("野口", "ノグチ"), ("松尾", "マツオ"),
    ("菅原", "スガワラ"), ("木下", "キノシタ"), ("野村", "ノムラ"), ("新井", "アライ"), ("佐野", "サノ"),
    ("大西", "オオニシ"), ("杉本", "スギモト"), ("浜田", "ハマダ"), ("高野", "タカノ"), ("川崎", "カワサキ"),
    ("尾崎", "オザキ"), ("岡崎", "オカザキ"), ("田辺", "タナベ"), ("高山", "タカヤマ"), ("浜口", "ハマグチ"),
    ("長浜", "ナガハマ"), ("高島", "タカシマ"), ("黒崎", "クロサキ"), ("島崎", "シマザキ"), ("川辺", "カワベ"),
    ("武田", "タケダ"), ("市川", "イチカワ"), ("五十嵐", "イガラシ"), ("菊地", "キクチ"), ("熊谷", "クマガイ"),
    ("荒木", "アラキ"), ("望月", "モチヅキ"), ("片山", "カタヤマ"), ("北村", "キタムラ"), ("平田", "ヒラタ"),
    ("河野", "コウノ"), ("星野", "ホシノ"), ("服部", "ハットリ"), ("安田", "ヤスダ"), ("土屋", "ツチヤ"),
    ("永井", "ナガイ"), ("関", "セキ"), ("秋山", "アキヤマ"), ("大久保", "オオクボ"), ("松岡", "マツオカ"),
    ("吉川", "ヨシカワ"), ("山内", "ヤマウチ"), ("西田", "ニシダ"), ("渡部", "ワタナベ"), ("田島", "タジマ"),
]

_SURNAME_SET = set(SURNAMES)

# Variant forms as names are registered with them; the standard form is the key.
VARIANTS = {"高": "髙", "崎": "﨑", "斎": "齋", "辺": "邊", "浜": "濵"}
STANDARD = {"髙": "高", "﨑": "崎", "齋": "斎", "齊": "斎", "邊": "辺", "邉": "辺", "濵": "浜", "濱": "浜", "德": "徳"}

PLACES = {
    1: [("北海道", "ホッカイドウ"), ("道央", "ドウオウ"), ("道南", "ドウナン"), ("札幌", "サッポロ"),
        ("北斗", "ホクト"), ("十勝", "トカチ"), ("石狩", "イシカリ"), ("小樽", "オタル"), ("函館", "ハコダテ"),
        ("旭川", "アサヒカワ"), ("北見", "キタミ"), ("釧路", "クシロ"), ("北洋", "ホクヨウ"), ("大雪", "タイセツ")],
    7: [("福島", "フクシマ"), ("会津", "アイヅ"), ("磐梯", "バンダイ"), ("相馬", "ソウマ"), ("奥州", "オウシュウ"),
        ("東北", "トウホク"), ("郡山", "コオリヤマ"), ("白河", "シラカワ"), ("阿武隈", "アブクマ"), ("安達", "アダチ")],
    12: [("千葉", "チバ"), ("房総", "ボウソウ"), ("京葉", "ケイヨウ"), ("下総", "シモウサ"), ("上総", "カズサ"),
         ("成田", "ナリタ"), ("船橋", "フナバシ"), ("柏", "カシワ"), ("銚子", "チョウシ"), ("湾岸", "ワンガン")],
    13: [("東京", "トウキョウ"), ("江戸", "エド"), ("武蔵", "ムサシ"), ("城南", "ジョウナン"), ("城北", "ジョウホク"),
         ("多摩", "タマ"), ("隅田", "スミダ"), ("品川", "シナガワ"), ("銀座", "ギンザ"), ("日本橋", "ニホンバシ"),
         ("神田", "カンダ"), ("青山", "アオヤマ"), ("首都", "シュト"), ("八王子", "ハチオウジ")],
    22: [("静岡", "シズオカ"), ("駿河", "スルガ"), ("遠州", "エンシュウ"), ("富士", "フジ"), ("伊豆", "イズ"),
         ("浜松", "ハママツ"), ("東海", "トウカイ"), ("駿遠", "スンエン"), ("天竜", "テンリュウ"), ("浜名", "ハマナ")],
    34: [("広島", "ヒロシマ"), ("安芸", "アキ"), ("備後", "ビンゴ"), ("瀬戸内", "セトウチ"), ("中国", "チュウゴク"),
         ("芸州", "ゲイシュウ"), ("福山", "フクヤマ"), ("尾道", "オノミチ"), ("宮島", "ミヤジマ"), ("芸備", "ゲイビ")],
}
PLACES_ANYWHERE = [
    ("日本", "ニホン"), ("東洋", "トウヨウ"), ("大和", "ヤマト"), ("第一", "ダイイチ"), ("三和", "サンワ"),
    ("平和", "ヘイワ"), ("協和", "キョウワ"), ("共栄", "キョウエイ"), ("昭和", "ショウワ"), ("光洋", "コウヨウ"),
    ("明和", "メイワ"), ("栄光", "エイコウ"), ("誠和", "セイワ"), ("富士見", "フジミ"), ("旭", "アサヒ"),
    ("丸和", "マルワ"), ("太陽", "タイヨウ"), ("白鳥", "シラトリ"), ("新栄", "シンエイ"), ("大栄", "ダイエイ"),
]
HIRAGANA = [
    ("さくら", "サクラ"), ("あおば", "アオバ"), ("ひまわり", "ヒマワリ"), ("みどり", "ミドリ"), ("こだま", "コダマ"),
    ("かえで", "カエデ"), ("ひかり", "ヒカリ"), ("つばさ", "ツバサ"), ("あさひ", "アサヒ"), ("すみれ", "スミレ"),
    ("わかば", "ワカバ"), ("やまびこ", "ヤマビコ"), ("なごみ", "ナゴミ"), ("ことぶき", "コトブキ"), ("のぞみ", "ノゾミ"),
    ("ほほえみ", "ホホエミ"), ("たんぽぽ", "タンポポ"), ("めぐみ", "メグミ"), ("いずみ", "イズミ"), ("しらかば", "シラカバ"),
]
KATAKANA_HEADS = [
    ("エコ", "Eco"), ("アクア", "Aqua"), ("グリーン", "Green"), ("ライフ", "Life"), ("サン", "Sun"),
    ("スター", "Star"), ("ネクスト", "Next"), ("フューチャー", "Future"), ("パワー", "Power"), ("ブルー", "Blue"),
    ("フォレスト", "Forest"), ("ドリーム", "Dream"), ("ハーモニー", "Harmony"), ("ソーラー", "Solar"),
    ("テクノ", "Techno"), ("キューブ", "Cube"), ("ウェーブ", "Wave"), ("アーク", "Arc"), ("プライム", "Prime"),
    ("ユニオン", "Union"), ("フロンティア", "Frontier"), ("クレスト", "Crest"), ("オーシャン", "Ocean"),
    ("スカイ", "Sky"), ("リーフ", "Leaf"), ("アドバンス", "Advance"), ("コスモ", "Cosmo"), ("ノース", "North"),
    ("イースト", "East"), ("スマイル", "Smile"), ("ハート", "Heart"), ("ピース", "Peace"), ("ワールド", "World"),
    ("グローバル", "Global"), ("ユニバーサル", "Universal"), ("ルミナス", "Luminous"), ("トラスト", "Trust"),
    ("ケア", "Care"), ("ビジョン", "Vision"), ("リンク", "Link"), ("ゲート", "Gate"), ("ブリッジ", "Bridge"),
]
KATAKANA_TAILS = [
    ("ビジョン", "Vision"), ("テック", "Tech"), ("ネットワーク", "Network"), ("クリエイト", "Create"),
    ("データ", "Data"), ("リサーチ", "Research"), ("センター", "Center"), ("ステーション", "Station"),
    ("ホーム", "Home"), ("メディア", "Media"), ("デザイン", "Design"), ("プランニング", "Planning"),
    ("マネジメント", "Management"), ("ソリューション", "Solution"), ("システム", "System"), ("サービス", "Service"),
    ("プロダクト", "Product"), ("ファクトリー", "Factory"), ("ラボ", "Lab"), ("スタジオ", "Studio"),
    ("ワークス", "Works"), ("パートナーズ", "Partners"), ("ホールディングス", "Holdings"),
    ("エンタープライズ", "Enterprise"), ("トレーディング", "Trading"), ("ロジスティクス", "Logistics"),
    ("メディカル", "Medical"), ("フーズ", "Foods"), ("キッチン", "Kitchen"), ("ベーカリー", "Bakery"),
    ("モータース", "Motors"), ("エステート", "Estate"), ("リビング", "Living"), ("ハウジング", "Housing"),
    ("コンサルティング", "Consulting"), ("エンジニアリング", "Engineering"), ("ケア", "Care"), ("ライフ", "Life"),
]
LATIN = [
    ("ABC", "エービーシー"), ("BM", "ビーエム"), ("JP", "ジェーピー"), ("KS", "ケーエス"), ("TMS", "ティーエムエス"),
    ("NEXT", "ネクスト"), ("BLUE", "ブルー"), ("SQUARE", "スクエア"), ("LINK", "リンク"), ("ONE", "ワン"),
    ("WING", "ウイング"), ("ARC", "アーク"), ("NOVA", "ノバ"), ("PRIME", "プライム"), ("GREEN", "グリーン"),
    ("Nexus", "ネクサス"), ("Lumen", "ルーメン"), ("Orbit", "オービット"), ("Field", "フィールド"), ("Craft", "クラフト"),
]
BUSINESS = [
    ("商事", "ショウジ", "Trading"), ("物産", "ブッサン", "Bussan"), ("工業", "コウギョウ", "Industry"),
    ("建設", "ケンセツ", "Construction"), ("工務店", "コウムテン", "Komuten"), ("電機", "デンキ", "Electric"),
    ("電気", "デンキ", "Denki"), ("不動産", "フドウサン", "Real Estate"), ("運輸", "ウンユ", "Transport"),
    ("運送", "ウンソウ", "Unso"), ("食品", "ショクヒン", "Foods"), ("印刷", "インサツ", "Printing"),
    ("設計", "セッケイ", "Sekkei"), ("技研", "ギケン", "Giken"), ("製作所", "セイサクショ", "Manufacturing"),
    ("興業", "コウギョウ", "Kogyo"), ("産業", "サンギョウ", "Industries"), ("企画", "キカク", "Planning"),
    ("開発", "カイハツ", "Development"), ("商店", "ショウテン", "Shoten"), ("商会", "ショウカイ", "Shokai"),
    ("化学", "カガク", "Chemical"), ("精機", "セイキ", "Seiki"), ("機械", "キカイ", "Machinery"),
    ("通信", "ツウシン", "Communications"), ("電子", "デンシ", "Electronics"), ("水産", "スイサン", "Suisan"),
    ("鉄工", "テッコウ", "Tekko"), ("金属", "キンゾク", "Metal"), ("塗装", "トソウ", "Tosou"),
    ("土木", "ドボク", "Doboku"), ("住建", "ジュウケン", "Juken"), ("観光", "カンコウ", "Kanko"),
    ("交通", "コウツウ", "Kotsu"), ("物流", "ブツリュウ", "Logistics"), ("倉庫", "ソウコ", "Soko"),
    ("薬局", "ヤッキョク", "Pharmacy"), ("介護", "カイゴ", "Kaigo"), ("出版", "シュッパン", "Publishing"),
    ("貿易", "ボウエキ", "Boeki"), ("繊維", "センイ", "Seni"), ("酒造", "シュゾウ", "Shuzo"),
    ("製菓", "セイカ", "Seika"), ("石油", "セキユ", "Sekiyu"), ("燃料", "ネンリョウ", "Nenryo"),
    ("自動車", "ジドウシャ", "Jidosha"), ("整備", "セイビ", "Seibi"), ("電設", "デンセツ", "Densetsu"),
    ("設備", "セツビ", "Setsubi"), ("空調", "クウチョウ", "Kucho"), ("造園", "ゾウエン", "Zoen"),
    ("警備", "ケイビ", "Security"), ("広告", "コウコク", "Kokoku"), ("旅館", "リョカン", "Ryokan"),
    ("建材", "ケンザイ", "Kenzai"), ("木材", "モクザイ", "Mokuzai"), ("石材", "セキザイ", "Sekizai"),
    ("包装", "ホウソウ", "Hoso"), ("化成", "カセイ", "Kasei"), ("工芸", "コウゲイ", "Kogei"),
    ("総業", "ソウギョウ", "Sogyo"), ("実業", "ジツギョウ", "Jitsugyo"), ("工房", "コウボウ", "Kobo"),
    ("研究所", "ケンキュウジョ", "Laboratory"), ("技術", "ギジュツ", "Gijutsu"), ("農園", "ノウエン", "Farm"),
    ("畜産", "チクサン", "Chikusan"), ("製麺", "セイメン", "Seimen"), ("青果", "セイカ", "Seika"),
    ("米穀", "ベイコク", "Beikoku"), ("紙業", "シギョウ", "Shigyo"), ("窯業", "ヨウギョウ", "Yogyo"),
    ("造船", "ゾウセン", "Zosen"), ("海運", "カイウン", "Kaiun"), ("測量", "ソクリョウ", "Sokuryo"),
    ("システム", "システム", "System"), ("サービス", "サービス", "Service"), ("ホーム", "ホーム", "Home"),
    ("エンジニアリング", "エンジニアリング", "Engineering"), ("ホールディングス", "ホールディングス", "Holdings"),
]
# Business words that are sold or serviced: 電機販売, 自動車サービス.
TRADED = {"電機", "食品", "自動車", "住建", "建材", "石油", "燃料", "設備", "機械", "化学", "木材", "米穀", "青果"}
# Real, well-known trade names that the parts could spell; they are never generated.
WELL_KNOWN = {"清水建設", "前田建設", "吉田工業", "鈴木自動車", "藤田観光", "小松製作所", "大塚商会", "石川島",
              "武田薬品", "高島屋", "日本通信", "日本電気", "東洋工業", "三和銀行", "昭和電工"}

TEMPLES = [("光明寺", "コウミョウジ"), ("正覚寺", "ショウガクジ"), ("浄土寺", "ジョウドジ"), ("西光寺", "サイコウジ"),
           ("長福寺", "チョウフクジ"), ("龍泉寺", "リュウセンジ"), ("福寿院", "フクジュイン"), ("観音寺", "カンノンジ"),
           ("宝泉寺", "ホウセンジ"), ("正福寺", "ショウフクジ"), ("善光寺", "ゼンコウジ"), ("常楽寺", "ジョウラクジ"),
           ("円福寺", "エンプクジ"), ("法華寺", "ホッケジ"), ("妙法寺", "ミョウホウジ"), ("東光寺", "トウコウジ"),
           ("大円寺", "ダイエンジ"), ("延命寺", "エンメイジ"), ("金剛寺", "コンゴウジ"), ("安楽寺", "アンラクジ")]
SHRINES = [("八幡神社", "ハチマンジンジャ"), ("稲荷神社", "イナリジンジャ"), ("熊野神社", "クマノジンジャ"),
           ("天満宮", "テンマングウ"), ("日枝神社", "ヒエジンジャ"), ("白山神社", "ハクサンジンジャ"),
           ("諏訪神社", "スワジンジャ"), ("神明社", "シンメイシャ"), ("鹿島神社", "カシマジンジャ"), ("春日神社", "カスガジンジャ")]
CHURCHES = [("キリスト教会", "キリストキョウカイ"), ("福音教会", "フクインキョウカイ"), ("聖書教会", "セイショキョウカイ")]


@dataclass(frozen=True)
class LegalForm:
    text: str            # as registered: 株式会社
    kind: str            # the register's kind code
    group: str           # what is compared: 医療法人社団 and 医療法人 are one
    reading: str
    weight: float        # share of the register
    before: float        # share of names that carry it before the core
    abbreviations: tuple = ()  # as lists write it: ㈱ (株) （株）
    kana: str = ""       # as bank transfers write it: ｶ for ｶ) / (ｶ
    english: tuple = ()  # as English names write it


FORMS = [
    LegalForm("株式会社", "301", "株式会社", "カブシキガイシャ", 55, 0.62, ("㈱", "(株)", "（株）"), "ｶ",
              ("Co., Ltd.", "CO.,LTD.", "Corporation", "Inc.", "K.K.")),
    LegalForm("有限会社", "302", "有限会社", "ユウゲンガイシャ", 16, 0.9, ("㈲", "(有)", "（有）"), "ﾕ",
              ("Co., Ltd.", "Ltd.", "Limited")),
    LegalForm("合同会社", "305", "合同会社", "ゴウドウガイシャ", 8, 0.88, ("(同)",), "ﾄﾞ", ("LLC", "G.K.")),
    LegalForm("合資会社", "304", "合資会社", "ゴウシガイシャ", 1, 0.55, ("(資)",), "ｼ"),
    LegalForm("合名会社", "303", "合名会社", "ゴウメイガイシャ", 0.4, 0.55, ("(名)",), "ﾒ"),
    LegalForm("一般社団法人", "399", "一般社団法人", "イッパンシャダンホウジン", 3, 1, ("(一社)",), "ｼﾔ"),
    LegalForm("一般財団法人", "399", "一般財団法人", "イッパンザイダンホウジン", 0.7, 1, ("(一財)",), "ｻﾞｲ"),
    LegalForm("公益社団法人", "399", "公益社団法人", "コウエキシャダンホウジン", 0.3, 1, ("(公社)",), "ｼﾔ"),
    LegalForm("公益財団法人", "399", "公益財団法人", "コウエキザイダンホウジン", 0.3, 1, ("(公財)",), "ｻﾞｲ"),
    LegalForm("社会福祉法人", "399", "社会福祉法人", "シャカイフクシホウジン", 1.5, 1, ("(福)",), "ﾌｸ"),
    LegalForm("医療法人社団", "399", "医療法人", "イリョウホウジンシャダン", 2.2, 1, ("(医)",), "ｲ"),
    LegalForm("医療法人財団", "399", "医療法人", "イリョウホウジンザイダン", 0.1, 1, ("(医)",), "ｲ"),
    LegalForm("医療法人", "399", "医療法人", "イリョウホウジン", 0.7, 1, ("(医)",), "ｲ"),
    LegalForm("学校法人", "399", "学校法人", "ガッコウホウジン", 0.5, 1, ("(学)",), "ｶﾞｸ"),
    LegalForm("宗教法人", "399", "宗教法人", "シュウキョウホウジン", 3.5, 1, ("(宗)",), "ｼﾕｳ"),
    LegalForm("特定非営利活動法人", "399", "特定非営利活動法人", "トクテイヒエイリカツドウホウジン", 3, 1,
              ("NPO法人", "(特非)"), "ﾄｸﾋ"),
    LegalForm("税理士法人", "399", "税理士法人", "ゼイリシホウジン", 0.3, 1, (), "ｾﾞｲ"),
    LegalForm("弁護士法人", "399", "弁護士法人", "ベンゴシホウジン", 0.2, 1, (), "ﾍﾞﾝ"),
    LegalForm("司法書士法人", "399", "司法書士法人", "シホウショシホウジン", 0.1, 1),
    LegalForm("行政書士法人", "399", "行政書士法人", "ギョウセイショシホウジン", 0.1, 1),
    LegalForm("監査法人", "399", "監査法人", "カンサホウジン", 0.05, 0.7),
    LegalForm("社会保険労務士法人", "399", "社会保険労務士法人", "シャカイホケンロウムシホウジン", 0.1, 1),
    LegalForm("農事組合法人", "399", "農事組合法人", "ノウジクミアイホウジン", 0.5, 1, ("(農)",), "ﾉｳ"),
    LegalForm("協同組合", "399", "協同組合", "キョウドウクミアイ", 1, 0),
]
FORM_BY_TEXT = {form.text: form for form in FORMS}
_FORM_WEIGHTS = list(itertools.accumulate(form.weight for form in FORMS))


# ---------------------------------------------------------------------------------------------------
# Places

@dataclass(frozen=True)
class City:
    pref: int
    code: int        # 3 digits
    name: str        # as the register writes it: 余市郡余市町, 札幌市中央区
    short: str       # without its county: 余市町
    whole: str       # the designated city of a ward (札幌市), else ""
    kind: str        # ward (of Tokyo or of a designated city), city, town, village
    postal: str      # first three digits of its postal codes


@dataclass(frozen=True)
class Prefecture:
    code: int
    name: str
    cities: tuple


def _read_tsv(path):
    lines = Path(path).read_text(encoding="utf-8").splitlines()
    return [line.split("\t") for line in lines[1:] if line]


def _city_kind(name, whole):
    if whole or name.endswith("区"):
        return "ward"
    return {"市": "city", "町": "town", "村": "village"}.get(name[-1], "town")


def read_geography(data_dir):
    """Prefectures by code and, for every prefecture, its municipalities as the register names them:
    a town with its county, a designated city by its wards (浜松市's of 2024), never a designated city as
    a whole. Also the names a municipality is written by, nationwide: {name: [(pref, code), ...]}."""
    prefectures = {int(row[0]): row[1] for row in _read_tsv(Path(data_dir) / "T01_AREA.tsv")}
    rows = [(int(row[0]), int(row[1]), row[2]) for row in _read_tsv(Path(data_dir) / "T02_CITY.tsv")]
    rows = [r for r in rows if not (r[0] == 22 and r[1] in HAMAMATSU_OLD)]
    for code, name in HAMAMATSU_NEW:
        if (22, code, name) not in rows:
            rows.append((22, code, name))
    designated = {(p, n) for p, c, n in rows for q, d, w in rows
                  if q == p and n.endswith("市") and w.startswith(n) and w.endswith("区") and w != n}

    written = {}
    for p, c, n in rows:
        written.setdefault(n, [])
        if (p, c) not in written[n]:
            written[n].append((p, c))
        if "郡" in n:
            short = n.split("郡", 1)[1]
            written.setdefault(short, [])
            if (p, c) not in written[short]:
                written[short].append((p, c))

    geography = {}
    for pref, pref_name in prefectures.items():
        by_code = {}
        for p, c, n in rows:
            if p != pref or (p, n) in designated:
                continue
            if pref == 13 and c >= 360:  # the islands
                continue
            if pref == 1 and 695 <= c <= 700:  # the villages of the Northern Territories
                continue
            if c not in by_code or len(n) > len(by_code[c]):
                by_code[c] = n
        cities = []
        for c, n in sorted(by_code.items()):
            whole = next((d for q, d in designated if q == pref and n.startswith(d) and n != d), "")
            short = n.split("郡", 1)[1] if "郡" in n else n
            postal = f"{_POSTAL_BASE.get(pref, pref * 20) + c % 40:03d}"
            cities.append(City(pref, c, n, short, whole, _city_kind(n, whole), postal))
        geography[pref] = Prefecture(pref, pref_name, tuple(cities))
    return geography, written


_POSTAL_BASE = {1: 40, 7: 960, 12: 260, 13: 100, 22: 410, 34: 720}

# Town names: of the built-up areas (with 丁目), of the countryside (大字, with 番地), and the ones a
# few cities are known by, whose streets survived their merger.
TOWNS = [
    "本町", "栄町", "中央", "緑町", "旭町", "幸町", "大手町", "駅前", "港町", "元町", "新町", "南町", "北町", "東町",
    "西町", "桜木町", "宮前", "山手町", "松原", "若葉", "日吉", "朝日町", "錦町", "春日", "大通", "八幡", "平和台",
    "富士見", "柳町", "天神", "城山", "花園", "住吉", "弥生町", "千歳", "昭和町", "末広町", "寿町", "高砂", "曙町",
    "青葉台", "緑が丘", "美原", "神明町", "桜町", "宮下", "仲町", "田町", "上町", "中町", "浜町", "川岸", "新田",
    "東雲", "日の出町", "白山", "本郷", "岩井", "小松", "若松町", "御幸町", "入船", "泉町", "清水町", "常盤町",
]
RURAL_TOWNS = ["黒川", "上野", "中島", "大原", "宮田", "柏木", "新田", "本郷", "小谷", "川口", "西原", "東山", "北野",
               "南平", "長沢", "高畑", "大久保", "上原", "下田", "中村", "荒井", "三ツ木", "平塚", "金井"]
KNOWN_TOWNS = {
    (13, 229): ["南町", "田無町", "東町", "保谷町", "向台町", "芝久保町", "谷戸町", "住吉町", "泉町", "北原町"],
    (22, 103): ["辻", "江尻町", "入船町", "巴町", "港町", "真砂町", "銀座", "相生町", "清開", "草薙"],
    (22, 139): ["小松", "貴布祢", "平口", "西美薗", "中瀬", "都田町", "細江町気賀", "引佐町井伊谷", "新原", "沼"],
    (7, 212): ["原町区本町", "原町区旭町", "原町区大町", "原町区錦町", "鹿島区西町", "鹿島区鹿島", "小高区本町"],
}


@dataclass(frozen=True)
class Street:
    """The rest of an address after the municipality, as parts: the town and its numbers (丁目, 番, 号;
    or 番地 and its branch number)."""
    town: str
    numbers: tuple
    chome: bool
    style: str = "go"     # go: １丁目２番３号, dash: １丁目２－３, banchi: １２３番地４
    building: str = ""

    def text(self):
        """As the register writes it, in full-width digits."""
        n = [full_width(str(x)) for x in self.numbers]
        if self.chome:
            if self.style == "dash":
                body = f"{n[0]}丁目" + "－".join(n[1:])
            else:
                body = f"{n[0]}丁目{n[1]}番" + (f"{n[2]}号" if len(n) > 2 else "")
        else:
            body = f"{n[0]}番地" + (n[1] if len(n) > 1 else "")
        return self.town + body + (("\u3000" + self.building) if self.building else "")

    def key(self):
        """What two streets are compared by: the town and the first two numbers (丁目 and 番, or 番地
        and its branch number)."""
        return (self.town, self.numbers[0], self.numbers[1] if len(self.numbers) > 1 else None)


# ---------------------------------------------------------------------------------------------------
# Corporations

@dataclass
class Corporation:
    number: str
    form: LegalForm
    before: bool
    core: str                # the name without its legal form, as registered
    reading: str             # of the core, full-width katakana
    city: City
    pref_name: str
    street: Street
    post: str
    furigana: str = ""       # the register's furigana column (empty for about half)
    english: str = ""        # the register's English name
    close_date: str = ""
    close_cause: str = ""
    successor: str = ""
    hidden: bool = False
    process: str = "01"
    assigned: str = "2015-10-05"
    changed: str = "2015-10-05"
    parts: tuple = field(default=(), repr=False)

    @property
    def name(self):
        return self.form.text + self.core if self.before else self.core + self.form.text

    @property
    def closed(self):
        return bool(self.close_date)

    def line(self, sequence):
        """The corporation as a line of a full file (UTF-8, CR LF)."""
        def quoted(text):
            return '"' + text.replace('"', '""') + '"' if text else ""

        fields = [
            str(sequence), self.number, self.process, "0", "2026-11-30", self.changed, quoted(self.name), "",
            self.form.kind, quoted(self.pref_name), quoted(self.city.name), quoted(self.street.text()), "",
            f"{self.city.pref:02d}", f"{self.city.code:03d}", self.post, "", "", self.close_date,
            self.close_cause, self.successor, "", self.assigned, "1", quoted(self.english),
            quoted(PREFECTURE_ROMAJI.get(self.city.pref, "") if self.english else ""), "", "",
            quoted(self.furigana), "1" if self.hidden else "0",
        ]
        return ",".join(fields) + "\r\n"


def corporate_number(base):
    """The check digit put in front of twelve digits."""
    total = sum(int(d) * (1 if i % 2 == 0 else 2) for i, d in enumerate(reversed(base)))
    return str(9 - total % 9) + base


def standard_kanji(text):
    return "".join(STANDARD.get(ch, ch) for ch in text)


# ---------------------------------------------------------------------------------------------------
# The register

class Register:
    """Corporations of a few prefectures, with namesakes; build() makes them, add() one more of given
    parts (the fixtures of the benchmark's classes and the demo's companies)."""

    def __init__(self, data_dir, seed, prefectures=PREFECTURES):
        self.geography, self.written = read_geography(data_dir)
        self.random = random.Random(seed)
        self.prefectures = [p for p in prefectures if p in self.geography]
        self.corporations = []
        self._serials = {}
        self._towns = {}
        self._posts = {}
        self._weights = {}

    # -- parts -------------------------------------------------------------------------------------

    def towns(self, city):
        """The towns of a city, the same on every call."""
        key = (city.pref, city.code)
        if key not in self._towns:
            r = random.Random(f"{city.pref}-{city.code}")
            if key in KNOWN_TOWNS:
                towns = [(t, True) for t in KNOWN_TOWNS[key]]
            elif city.kind in ("town", "village"):
                towns = [("大字" + t, False) for t in r.sample(RURAL_TOWNS, 8)]
                towns += [(t, True) for t in r.sample(TOWNS, 3)]
            else:
                towns = [(t, True) for t in r.sample(TOWNS, r.randint(12, 20))]
                if city.kind == "city":
                    towns += [(t, False) for t in r.sample(RURAL_TOWNS, 3)]
            self._towns[key] = towns
        return self._towns[key]

    def street(self, city, avoid=None):
        """A street of the city, on another block than avoid's."""
        r = self.random
        towns = self.towns(city)
        while True:
            town, chome = r.choice(towns)
            if chome:
                numbers = (r.randint(1, 5), r.randint(1, 40), r.randint(1, 30))
                style = "dash" if r.random() < 0.3 else "go"
            else:
                numbers = (r.randint(1, 3200),) + ((r.randint(1, 12),) if r.random() < 0.6 else ())
                style = "banchi"
            building = ""
            if r.random() < 0.04:
                building = r.choice(KATAKANA_HEADS)[0] + "ビル" + full_width(str(r.randint(2, 9))) + "階"
            street = Street(town, numbers, chome, style, building)
            if avoid is None or street.key() != avoid.key():
                return street

    def post_code(self, city, street):
        """The same code for every corporation of a town."""
        key = (city.pref, city.code, street.town)
        if key not in self._posts:
            self._posts[key] = city.postal + f"{random.Random(str(key)).randint(0, 9999):04d}"
        return self._posts[key]

    def number(self, pref, form):
        office = pref * 100 + 1 + self.random.randrange(9)
        kind = "01" if form.kind in ("301", "302", "305") else "03" if form.kind in ("303", "304") else "05"
        serial = self._serials.get((office, kind), self.random.randint(1, 9000))
        self._serials[(office, kind)] = serial + 1 + self.random.randrange(3)
        return corporate_number(f"{office:04d}{kind}{serial:06d}")

    def pick_form(self):
        return self.random.choices(FORMS, cum_weights=_FORM_WEIGHTS)[0]

    def core_parts(self, form, pref):
        """The core of a name as parts (text, reading, English), fitting its legal form."""
        r = self.random
        place = r.choice(PLACES.get(pref, PLACES_ANYWHERE) + PLACES_ANYWHERE)
        surname = r.choice(SURNAMES)
        if form.group in ("株式会社", "有限会社", "合同会社", "合資会社", "合名会社"):
            business = r.choice(BUSINESS)
            roll = r.random()
            if roll < 0.42:
                return (surname + (romaji(surname[1]),), business)
            if roll < 0.55:
                return (place + (romaji(place[1]),), business)
            if roll < 0.72:
                head = r.choice(KATAKANA_HEADS)
                tail = r.choice([t for t in KATAKANA_TAILS if t[0] != head[0]])
                return ((head[0], head[0], head[1]), (tail[0], tail[0], tail[1]))
            if roll < 0.78:
                trade = r.choice([b for b in BUSINESS if b[0] in TRADED])
                return (surname + (romaji(surname[1]),), trade,
                        r.choice([("サービス", "サービス", "Service"), ("販売", "ハンバイ", "Sales")]))
            if roll < 0.86:
                latin = r.choice(LATIN)
                second = r.choice([(t, t, e) for t, e in KATAKANA_TAILS] + [(full_width(w), k, w) for w, k in LATIN
                                                                          if w != latin[0]] + BUSINESS)
                return ((full_width(latin[0]), latin[1], latin[0]), second)
            if roll < 0.93:
                word = r.choice(HIRAGANA)
                return ((word[0], word[1], romaji(word[1])), business)
            head = r.choice(KATAKANA_HEADS)
            return ((head[0], head[0], head[1]),)
        trade = r.choice([b for b in BUSINESS if b[0] != b[1]])  # a word in kanji: 印刷, 建設
        if form.group in ("一般社団法人", "公益社団法人"):
            return (place + (romaji(place[1]),), trade, ("協会", "キョウカイ", "Association"))
        if form.group in ("一般財団法人", "公益財団法人"):
            return r.choice([(surname + (romaji(surname[1]),), ("記念財団", "キネンザイダン", "Memorial Foundation")),
                             (place + (romaji(place[1]),), ("文化振興財団", "ブンカシンコウザイダン", "Foundation"))])
        if form.group == "社会福祉法人":
            word = r.choice(HIRAGANA + PLACES_ANYWHERE + [("緑風", "リョクフウ"), ("清風", "セイフウ"), ("慈光", "ジコウ")])
            return ((word[0], word[1], romaji(word[1])), r.choice([("会", "カイ", ""), ("福祉会", "フクシカイ", "")]))
        if form.group == "医療法人":
            if r.random() < 0.5:
                return (surname + (romaji(surname[1]),), r.choice([("会", "カイ", ""), ("医院", "イイン", ""),
                                                                   ("クリニック", "クリニック", "")]))
            word = r.choice(HIRAGANA + PLACES_ANYWHERE + [("健和", "ケンワ"), ("慈光", "ジコウ"), ("清風", "セイフウ")])
            return ((word[0], word[1], romaji(word[1])), ("会", "カイ", ""))
        if form.group == "学校法人":
            return (surname + (romaji(surname[1]),), ("学園", "ガクエン", "Gakuen"))
        if form.group == "宗教法人":
            temple = r.choice(r.choice([TEMPLES, TEMPLES, SHRINES, CHURCHES]))
            if temple in CHURCHES:
                return (place + (romaji(place[1]),), (temple[0], temple[1], romaji(temple[1])))
            return ((temple[0], temple[1], romaji(temple[1])),)
        if form.group == "特定非営利活動法人":
            head = r.choice(KATAKANA_HEADS)
            return r.choice([(place + (romaji(place[1]),), ("子育て支援ネットワーク", "コソダテシエンネットワーク", "")),
                             ((head[0], head[0], head[1]), ("の会", "ノカイ", "")),
                             (place + (romaji(place[1]),), ("まちづくりセンター", "マチヅクリセンター", ""))])
        if form.group == "税理士法人":
            return (surname + (romaji(surname[1]),), ("会計", "カイケイ", "Accounting"))
        if form.group == "弁護士法人":
            return (surname + (romaji(surname[1]),), ("法律事務所", "ホウリツジムショ", "Law Office"))
        if form.group == "協同組合":
            return (place + (romaji(place[1]),), trade, ("事業", "ジギョウ", ""))
        if form.group == "農事組合法人":
            return (place + (romaji(place[1]),), ("農園", "ノウエン", "Farm"))
        return (surname + (romaji(surname[1]),), ("事務所", "ジムショ", "Office"))

    @staticmethod
    def join(parts, dotted=False):
        """The core's text: katakana words joined by a middle dot when dotted, Latin words by a space."""
        def latin(text):
            return all("Ａ" <= ch <= "ｚ" for ch in text)

        text = parts[0][0]
        for before, part in zip(parts, parts[1:]):
            text += ("・" if dotted else "\u3000" if latin(before[0]) and latin(part[0]) else "") + part[0]
        return text

    def english_name(self, parts, form):
        r = self.random
        words = " ".join(p[2] for p in parts if p[2])
        english = f"{words} {r.choice(form.english)}"
        roll = r.random()
        return english.upper() if roll < 0.4 else english

    # -- making corporations ---------------------------------------------------------------------

    def add(self, city, form=None, parts=None, before=None, street=None, closed=None, hidden=False,
            furigana=None, english=None, core=None, variant=None):
        """A corporation in city; what is not given is drawn."""
        r = self.random
        form = form or self.pick_form()
        parts = parts or self.core_parts(form, city.pref)
        if before is None:
            before = r.random() < form.before
        if core is None:
            dotted = len(parts) == 2 and all(p[0] == p[1] for p in parts) and r.random() < 0.15
            core = self.join(parts, dotted)
            if variant is None:
                # A surname registered with a variant form of its kanji (髙橋, 山﨑).
                surname = (parts[0][0], parts[0][1]) in _SURNAME_SET
                variant = surname and any(ch in VARIANTS for ch in parts[0][0]) and r.random() < 0.25
            if variant:
                core = "".join(VARIANTS.get(ch, ch) for ch in parts[0][0]) + core[len(parts[0][0]):]
        street = street or self.street(city)
        reading = "".join(p[1] for p in parts)
        corporation = Corporation(
            number=self.number(city.pref, form), form=form, before=before, core=core, reading=reading,
            city=city, pref_name=self.geography[city.pref].name, street=street,
            post=self.post_code(city, street), parts=tuple(parts), hidden=hidden)
        if furigana is None:
            furigana = r.random() < 0.5
        if furigana:
            corporation.furigana = reading
        if english is None:
            english = bool(form.english) and r.random() < (0.35 if parts[0][0] == parts[0][1] else 0.06)
        if english and form.english:
            corporation.english = self.english_name(parts, form)
        corporation.assigned = "2015-10-05" if r.random() < 0.7 else self.date(2016, 2026)
        corporation.changed = corporation.assigned
        if r.random() < 0.2:
            corporation.process = r.choice(["11", "12"])
            corporation.changed = self.date(2016, 2026)
        if closed is None:
            closed = r.random() < 0.12
        if closed:
            self.close(corporation)
        self.corporations.append(corporation)
        return corporation

    def date(self, first_year, last_year):
        r = self.random
        return f"{r.randint(first_year, last_year)}-{r.randint(1, 12):02d}-{r.randint(1, 28):02d}"

    def close(self, corporation):
        r = self.random
        corporation.close_date = max(self.date(2016, 2026), corporation.assigned)
        corporation.changed = corporation.close_date
        corporation.close_cause = r.choices(["01", "11", "21", "31"], weights=[60, 25, 10, 5])[0]
        corporation.process = "71" if corporation.close_cause == "11" else "21"
        if corporation.close_cause == "11":
            # The successor is filled in when the register is complete (a number of the same prefecture).
            corporation.successor = "?"

    def namesake(self, original, city=None, closed=False, street=None):
        """A corporation of the same name: in the same city at another street, or elsewhere."""
        city = city or original.city
        return self.add(city, form=original.form, parts=original.parts, before=original.before,
                        street=street or self.street(city, avoid=original.street), closed=closed,
                        core=original.core)

    def city_weights(self, pref):
        """Cumulative weights of the prefecture's cities: Tokyo's central wards hold the most head
        offices, then wards, cities, towns and villages."""
        if pref in self._weights:
            return self._weights[pref]
        weights = []
        for city in self.geography[pref].cities:
            if pref == 13 and city.code in (101, 102, 103, 104, 113):
                weight = 20
            else:
                weight = {"ward": 6, "city": 3, "town": 1, "village": 0.3}[city.kind]
            weights.append(weight)
        self._weights[pref] = list(itertools.accumulate(weights))
        return self._weights[pref]

    def build(self, size):
        """size corporations over the prefectures, with namesakes: some in the same city at another
        street (open, or closed), some in another prefecture; about 12 % closed, 1 % hidden."""
        r = self.random
        for pref in self.prefectures:
            share = PREFECTURES[pref][1] / sum(PREFECTURES[p][1] for p in self.prefectures)
            cities = self.geography[pref].cities
            weights = self.city_weights(pref)
            target = len(self.corporations) + round(size * share)
            while len(self.corporations) < target:
                city = r.choices(cities, cum_weights=weights)[0]
                corporation = self.add(city, hidden=r.random() < 0.01)
                if corporation.core in WELL_KNOWN:
                    self.corporations.pop()
                    continue
                roll = r.random()
                if roll < 0.03:
                    self.namesake(corporation)
                elif roll < 0.05:
                    self.namesake(corporation, closed=True)
                elif roll < 0.09:
                    other = r.choice([p for p in self.prefectures if p != pref])
                    self.namesake(corporation, city=r.choices(self.geography[other].cities,
                                                              cum_weights=self.city_weights(other))[0])
        self.finish()

    def finish(self):
        """Fills in the successors of the corporations closed by a merger."""
        open_by_pref = {}
        for c in self.corporations:
            if not c.closed:
                open_by_pref.setdefault(c.city.pref, []).append(c.number)
        for c in self.corporations:
            if c.successor == "?":
                choices = open_by_pref.get(c.city.pref)
                c.successor = self.random.choice(choices) if choices else ""

    # -- writing ---------------------------------------------------------------------------------

    def write(self, out_dir, nationwide=False, date=DATE):
        """The full files: one zip per prefecture ({pp}_{romaji}_all_{date}.zip) or one nationwide
        (00_zenkoku_all_{date}.zip), each with its .csv and a .asc signature, lines sorted by number."""
        out_dir = Path(out_dir)
        out_dir.mkdir(parents=True, exist_ok=True)
        groups = {}
        for c in self.corporations:
            key = (0, "zenkoku") if nationwide else (c.city.pref, PREFECTURES[c.city.pref][0])
            groups.setdefault(key, []).append(c)
        written = []
        for (code, romaji_name), corporations in sorted(groups.items()):
            stem = f"{code:02d}_{romaji_name}_all_{date}"
            corporations.sort(key=lambda c: c.number[1:])
            text = "".join(c.line(i + 1) for i, c in enumerate(corporations))
            path = out_dir / f"{stem}.zip"
            write_zip(path, {f"{stem}.csv": text.encode("utf-8"),
                             f"{stem}.asc": b"-----BEGIN PGP SIGNATURE-----\n\n-----END PGP SIGNATURE-----\n"})
            written.append(path)
        return written


def write_zip(path, entries):
    """A deflated zip of the entries, with a fixed time so that the bytes depend on the content only."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries.items():
            info = zipfile.ZipInfo(name, date_time=(2026, 11, 30, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)
    Path(path).write_bytes(buffer.getvalue())
